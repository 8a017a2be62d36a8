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

bool AdvancedMoveValidator::checkMove(const Board& board, const Move& move) const {
    const Board after = board.applyMove(move);
    return checkMove(after, diagramBuilder.buildAttackDiagram(after));
}

bool AdvancedMoveValidator::checkMove(const Board& board, const AttackDiagram& diagram) {
    const int king = board.getWhiteToMove() ? Figure::BK : Figure::WK;
    int kingSquare = 0;
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        if (board.figureAt(sq) == king) {
            kingSquare = sq;
        }
    }
    return diagram.attackedBy(board.getWhiteToMove() ? 1 : -1, kingSquare);
}

}  // namespace ostrel
