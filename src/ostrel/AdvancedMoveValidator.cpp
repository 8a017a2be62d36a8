/*
 * Judges a move by playing it on a new board and asking whether the mover's king is attacked
 * there, so the given board stays as it was. isLegal tries isValid first and then the en passant
 * case.
 */
#include "ostrel/AdvancedMoveValidator.h"

namespace ostrel {

bool AdvancedMoveValidator::isValid(const Board& board, const std::optional<Move>& move) {
    if (!move) {
        return false;
    }
    bool listed = false;
    for (const Move m : moveGenerator.generateMoves(board)) {
        if (m.equals(*move)) {
            listed = true;
            break;
        }
    }
    return listed && !checkMove(board, *move);
}

bool AdvancedMoveValidator::isLegal(const Board& board, const Move& move) {
    if (isValid(board, move)) {
        return true;
    }
    const bool ownPawn =
        board.figureAt(move.getFrom()) == Figure::code(board.sideToMove(), PieceKind::PAWN);
    return ownPawn && board.takesEnPassant(move) && !checkMove(board, move);
}

bool AdvancedMoveValidator::checkMove(const Board& board, const Move& move) const {
    const Board after = board.applyMove(move);
    return checkMove(after, diagramBuilder.buildAttackDiagram(after));
}

// applyMove has already passed the turn, so the side not to move is the one that just moved.
bool AdvancedMoveValidator::checkMove(const Board& board, const AttackDiagram& diagram) {
    return diagram.isCheckTo(~board.sideToMove());
}

}  // namespace ostrel
