#pragma once

// Set-up positions for the evaluator and search tests.

#include <string_view>

#include "ostrel/board/Board.h"
#include "support/Boards.h"

namespace ostrel::test {

// A set-up position (64 letters, rank 8 first) whose kings and rooks have all moved and where
// nobody has castled: no castling is listed for a king standing away from its home square, and
// the castling terms cancel.
inline Board setUp(std::string_view placement, bool whiteToMove) {
    return Board(placement, whiteToMove,
                 historyOf("rooka1Moved rooka8Moved rookh1Moved rookh8Moved whiteKingMoved "
                           "blackKingMoved"));
}

}  // namespace ostrel::test
