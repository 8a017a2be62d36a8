#include "ostrel/rules/FullRules.h"

namespace ostrel {

bool FullRules::hasLegalMove(const Board& board) const {
    bool found = false;
    auto legal = [&](const Move& move) {
        found = isLegalAfter(board.applyMove(move));
        return !found;
    };
    visitMoves(board, legal);
    return found;
}

std::optional<Move> FullRules::onlyEnPassant(const Board& board) const {
    std::optional<Move> capture;
    bool other = false;
    auto legal = [&](const Move& move) {
        if (isLegalAfter(board.applyMove(move))) {
            if (!board.takesEnPassant(move)) {
                other = true;
            } else if (!capture) {
                capture = move;
            }
        }
        return !other;
    };
    visitMoves(board, legal);
    return other ? std::nullopt : capture;
}

std::uint64_t FullRules::perft(const Board& board, int depth) const {
    std::uint64_t leaves = 0;
    auto count = [&](const Move& move) {
        const Board child = board.applyMove(move);
        if (isLegalAfter(child)) {
            leaves += depth <= 1 ? 1 : perft(child, depth - 1);
        }
        return true;
    };
    visitMoves(board, count);
    return leaves;
}

}  // namespace ostrel
