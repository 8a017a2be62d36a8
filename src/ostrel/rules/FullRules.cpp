/*
 * Answers questions about a whole position by walking its moves with a visitor. Each walk works
 * out the board's safety once beforehand and reuses it for each move, so a move is played only
 * where that leaves its legality open or its replies are to be counted.
 */
#include "ostrel/rules/FullRules.h"

namespace ostrel {

bool FullRules::hasLegalMove(const Board& board) const {
    const Safety safety = FullRules::safety(board, inCheck(board));
    bool found = false;
    auto legal = [&](const Move& move) {
        found = isLegal(board, move, safety);
        // Returning false ends the walk at the first legal move.
        return !found;
    };
    visitMoves(board, legal);
    return found;
}

std::optional<Move> FullRules::onlyEnPassant(const Board& board) const {
    const Safety safety = FullRules::safety(board, inCheck(board));
    std::optional<Move> capture;
    bool other = false;
    auto legal = [&](const Move& move) {
        if (isLegal(board, move, safety)) {
            if (!isEnPassant(board, move)) {
                other = true;
            } else if (!capture) {
                // Two pawns may both be able to capture; the first one found is kept.
                capture = move;
            }
        }
        return !other;
    };
    visitMoves(board, legal);
    return other ? std::nullopt : capture;
}

std::uint64_t FullRules::perft(const Board& board, int depth) const {
    const Safety safety = FullRules::safety(board, inCheck(board));
    std::uint64_t leaves = 0;
    auto count = [&](const Move& move) {
        // The last ply is counted without its moves being made where their safety is known.
        if (depth <= 1) {
            leaves += isLegal(board, move, safety) ? 1 : 0;
        } else if (!isKnownIllegal(board, move, safety)) {
            const Board child = apply(board, move);
            // From the starting position, depth 2 adds 20 replies under each of 20 moves, 400 in
            // all.
            leaves += isLegal(board, move, child, safety.unsafe) ? perft(child, depth - 1) : 0;
        }
        return true;
    };
    visitMoves(board, count);
    return leaves;
}

}  // namespace ostrel
