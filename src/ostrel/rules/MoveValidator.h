#pragma once

#include <optional>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"

namespace ostrel {

// Judges whether a proposed move may be played on a board.
class MoveValidator {
  public:
    virtual ~MoveValidator();
    // True when the move may be played; no move at all is never valid. The board is unchanged.
    virtual bool isValid(const Board& board, const std::optional<Move>& move) = 0;
};

}  // namespace ostrel
