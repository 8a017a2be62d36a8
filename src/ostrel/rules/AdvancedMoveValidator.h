#pragma once

#include <optional>
#include <string_view>

#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/rules/MoveValidator.h"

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
    // The move that long algebraic text names on the board, if the text reads as one and the
    // move is legal there: two squares ("e2e4", castling as the king's move "e1g1"), and a
    // fifth letter q, r, b or n only for a pawn that reaches its last row ("e7e8n").
    std::optional<Move> readLegal(const Board& board, std::string_view text);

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
