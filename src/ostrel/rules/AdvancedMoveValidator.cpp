/*
 * Judges one move by finding it in the generator's list, then playing it and testing the mover's
 * king on the resulting board. Text takes a longer path: readLegal parses it and hands the move to
 * isLegal, which tries isValid first and the en passant rule second.
 */
#include "ostrel/rules/AdvancedMoveValidator.h"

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

std::optional<Move> AdvancedMoveValidator::readLegal(const Board& board, std::string_view text) {
    if ((text.size() != 4 && text.size() != 5) || !Position::fromName(text.substr(0, 2)) ||
        !Position::fromName(text.substr(2, 2))) {
        return std::nullopt;
    }
    // The generator's entries are matched on castling kind too, which text such as "e1g1" does not
    // spell out, so it is taken from the board before isLegal runs.
    const Move move = Move::read(text)->withCastlingFrom(board);
    if (text.size() == 5 && (move.getPromotion() == 0 || !board.promotes(move))) {
        return std::nullopt;
    }
    if (!isLegal(board, move)) {
        return std::nullopt;
    }
    return move;
}

bool AdvancedMoveValidator::checkMove(const Board& board, const Move& move) const {
    const Board after = board.applyMove(move);
    return checkMove(after, diagramBuilder.buildAttackDiagram(after));
}

bool AdvancedMoveValidator::checkMove(const Board& board, const AttackDiagram& diagram) {
    // The move has already passed the turn, so the mover is now the side not to move.
    return diagram.isCheckTo(~board.sideToMove());
}

}  // namespace ostrel
