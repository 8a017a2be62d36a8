#pragma once

#include "ostrel/AttackDiagram.h"
#include "ostrel/AttackDiagramBuilder.h"
#include "ostrel/Board.h"
#include "ostrel/MoveList.h"

namespace ostrel {

// Lists the moves of the side to move in a fixed order: by ascending from-square, each piece's
// directions in the generator's own order, nearest square first. The order decides which of
// equally scored moves the engine plays. The list is pseudo-legal, except that castling is
// tested against the attack diagram; en passant is never listed, and a pawn reaching the last
// row is listed once (it becomes a queen when applied).
class MoveGenerator final {
  public:
    // Builds the board's diagram with the generator's own builder first.
    MoveList generateMoves(const Board& board) const;
    // `diagram` must be the board's own; only the castling tests read it.
    MoveList generateMoves(const Board& board, const AttackDiagram& diagram) const;

  private:
    struct Generation;

    static void addSlidingMoves(Generation& g, int start, int firstDirection, int lastDirection);
    static void addKnightMoves(Generation& g, int start);
    static void addKingMoves(Generation& g, int start);
    static void addPawnMoves(Generation& g, int start);
    static bool canCastleShort(const Generation& g, int start);
    static bool canCastleLong(const Generation& g, int start);

    AttackDiagramBuilder attackDiagramBuilder;
};

}  // namespace ostrel
