#pragma once

#include "ostrel/AttackDiagramBuilder.h"
#include "ostrel/MoveGenerator.h"
#include "ostrel/MoveValidator.h"

namespace ostrel {

// A move is valid when the generator lists it (same from, to and castling kind) and it does not
// leave the mover's own king attacked. That is the chess notion of a legal move, without en
// passant, which the generator never lists.
class AdvancedMoveValidator final : public MoveValidator {
  public:
    bool isValid(const Board& board, const std::optional<Move>& move) override;
    // Whether the side to move may play the move in a game: a valid move, or an en passant
    // capture by one of its pawns that does not leave its king attacked. This is how the
    // opponent's moves are judged where they are checked at all.
    bool isLegal(const Board& board, const Move& move);

  private:
    // Whether playing the move leaves the mover's king attacked.
    bool checkMove(const Board& board, const Move& move) const;
    // Whether the king of the side not to move on `board` is attacked. The king is the
    // highest-numbered square holding it, a1 when there is none.
    static bool checkMove(const Board& board, const AttackDiagram& diagram);

    MoveGenerator moveGenerator;
    AttackDiagramBuilder diagramBuilder;
};

}  // namespace ostrel
