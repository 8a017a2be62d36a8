#pragma once

// Set-up positions for the evaluator and search tests.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/board/Board.h"
#include "support/Boards.h"
#include "support/RandomBoards.h"

namespace ostrel::test {

// A set-up position (64 letters, rank 8 first) whose kings and rooks have all moved and where
// nobody has castled: no castling is listed for a king standing away from its home square, and
// the castling terms cancel.
inline Board setUp(std::string_view placement, bool whiteToMove) {
    return Board(placement, whiteToMove,
                 historyOf("rooka1Moved rooka8Moved rookh1Moved rookh8Moved whiteKingMoved "
                           "blackKingMoved"));
}

// Rank 8 first. White: Ka1, Ph2. Black: Kc2, Nc1. White's king is boxed in; only the pawn moves.
inline constexpr const char* PAWN_MOVES_ONLY =
    "........ ........ ........ ........ ........ ........ ..k....P K.n.....";
// The same with a black queen on b3 instead of the knight: every white move is met by mate.
inline constexpr const char* MATED_NEXT_MOVE =
    "........ ........ ........ ........ ........ .q...... ..k....P K.......";
// White to move is checkmated by the rook on a1.
inline constexpr const char* WHITE_CHECKMATED =
    "k....... ........ ........ ........ ........ ........ ......PP r......K";
// White to move is stalemated.
inline constexpr const char* WHITE_STALEMATED =
    "........ ........ ........ ........ ........ .q...... ..k..... K.......";
// White to move can take the black king with the rook on h8.
inline constexpr const char* BLACK_KING_EN_PRISE =
    "k......R ........ ........ ........ ........ ........ ........ .......K";
// White mates with a1a8 or b1b8; the a1 rook's moves are listed first.
inline constexpr const char* TWO_MATES_IN_ONE =
    ".......k ......pp ........ ........ ........ ........ .....PPP RR....K.";
// The white rook on e2 may take the queen on a2 only by leaving its king to the rook on e8.
inline constexpr const char* PINNED_ROOK =
    "....r..k ......pp ........ ........ ........ ........ q...R.PP ....K...";

// The boards the search is checked on against the reference: hand-made ones, the worked games
// and random ones, in an order that lets the kept move and the count carry over as in a
// session.
inline std::vector<Sample> searchSamples() {
    std::vector<Sample> samples = {
        {"initial", Board()},
        {"after e2e4", afterMoves({"e2e4"})},
        {"after e2e4 e7e5 d2d4", afterMoves({"e2e4", "e7e5", "d2d4"})},
        {"castling ready", afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "d2d3",
                                       "g8f6", "c1g5", "d7d6", "b1c3", "c8g4", "d1d2", "d8d7"})},
    };
    for (const char* placement :
         {PAWN_MOVES_ONLY, MATED_NEXT_MOVE, WHITE_CHECKMATED, WHITE_STALEMATED, BLACK_KING_EN_PRISE,
          TWO_MATES_IN_ONE, PINNED_ROOK}) {
        samples.push_back({placement, setUp(placement, true)});
        samples.push_back({std::string(placement) + ", black to move", setUp(placement, false)});
    }
    RandomBoards random(20240611);
    for (int i = 0; i < 16; ++i) {
        samples.push_back({"random game " + std::to_string(i),
                           random.validGame(static_cast<int>(4 + random.below(60)))});
    }
    for (int i = 0; i < 6; ++i) {
        samples.push_back({"random generated moves " + std::to_string(i),
                           random.generatedGame(static_cast<int>(4 + random.below(40)))});
    }
    for (int i = 0; i < 6; ++i) {
        samples.push_back({"random placement " + std::to_string(i), random.placement(10)});
    }
    // Boards no game reaches, where the king tests read the higher of two kings, or a1 when
    // there is none, and a king may take a piece that attacks its other king.
    for (Sample& s : random.placements(1)) {
        samples.push_back(std::move(s));
    }

    return samples;
}

}  // namespace ostrel::test
