// The bound with which the node above the horizon passes over a piece's moves unscored, against
// the value of each of those moves: its horizon node made on a board and scored afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/Attacks.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

// What the bound was compared with over a run of boards.
struct Tally {
    std::uint64_t boards = 0;
    // Moves whose value was compared with their piece's bound.
    std::uint64_t moves = 0;
    // Of those, moves that take a piece, moves of a king, and moves whose value equals the bound.
    std::uint64_t captures = 0;
    std::uint64_t kingMoves = 0;
    std::uint64_t tight = 0;
    int failures = 0;
};

// The value for its mover of a generated move's horizon node, as the search scores it: -INF when
// it leaves the mover's king attacked, else the evaluation of the board after it, negated.
double horizonValue(const Board& board, const Move& move) {
    const Board after = board.applyGenerated(move);
    if (Attacks::isCheckTo(after.getSets(), board.sideToMove())) {
        return -AdvancedEvaluator::INF;
    }
    return -AdvancedEvaluator::score(after.getSets(), after.getHistoryBits(),
                                     after.getWhiteToMove());
}

// Compares, for every piece of the side to move that the node may pass over, the bound on its
// moves (castlings left out, as the node passes over none) with each move's value.
void checkBoard(BacktrackStrategy& strategy, const Board& board, const std::string& origin,
                Tally& tally) {
    ++tally.boards;
    const MoveList moves = MoveGenerator().generateMoves(board);
    std::vector<Move> pieceMoves;
    std::size_t i = 0;
    while (i < moves.size()) {
        const int from = moves[i].getFrom();
        pieceMoves.clear();
        Bitboard targets = 0;
        for (; i < moves.size() && moves[i].getFrom() == from; ++i) {
            if (moves[i].getCastling() == Move::NO_CASTLING) {
                pieceMoves.push_back(moves[i]);
                targets |= squareBit(moves[i].getTo());
            }
        }
        const std::optional<double> bound = strategy.frontierBound(board, from, targets);
        if (!bound) {
            continue;
        }
        for (const Move& move : pieceMoves) {
            const double value = horizonValue(board, move);
            // Both totals 0: a NaN, which never beats the best, as the search compares with >.
            if (std::isnan(value)) {
                continue;
            }
            ++tally.moves;
            tally.captures += board.figureAt(move.getTo()) != Figure::NONE ? 1 : 0;
            const int figure = board.figureAt(from);
            tally.kingMoves += figure == Figure::WK || figure == Figure::BK ? 1 : 0;
            tally.tight += value == *bound ? 1 : 0;
            if (!(value <= *bound) && ++tally.failures <= 5) {
                ADD_FAILURE() << origin << "\n"
                              << board.toString() << "\n"
                              << move.toString() << ": value " << value << " above the bound "
                              << *bound;
            }
        }
    }
}

// A board of the given letters, each square filled with the chance given, with a random side to
// move and castling history.
Board filled(RandomBoards& random, double density, const std::string& letters) {
    std::string text(64, '.');
    for (char& c : text) {
        if (static_cast<double>(random.below(1000)) < density * 1000) {
            c = letters[random.below(letters.size())];
        }
    }
    return Board(text, random.below(2) == 0, random.history(3));
}

// Over a million boards of every kind: along random games (checks, captures, castling rights
// spent), and placements no game reaches, with few pieces, no king or two, many queens, pawns on
// their last rows and crowded boards, each with either side to move.
TEST(FrontierBound, IsNeverBelowTheValueOfAMovePassedOver) {
    BacktrackStrategy strategy(MoveGenerator{}, AdvancedEvaluator{});
    RandomBoards random(20251226);
    Tally tally;
    // Boards along random games of generated moves, legal or not.
    for (const Sample& s : random.games(2000, 100)) {
        checkBoard(strategy, s.board, s.origin, tally);
    }
    const std::vector<std::pair<double, std::string>> kinds = {
        {0.05, "KQBNRPkqbnrp"},   // sparse
        {0.25, "KQBNRPkqbnrp"},   // mixed
        {0.6, "KQBNRPkqbnrp"},    // crowded
        {0.3, "QQQQqqqqKkNn"},    // many queens
        {0.3, "QRBNqrbn"},        // no kings
        {0.2, "KKkkQRBNPqrbnp"},  // several kings
        {0.3, "RBQrbqKkPp"},      // sliders and pawns
        {0.15, "NNnnKkPpBb"},     // knights, bishops and pawns
        {0.1, "QqKk"},            // queens and kings alone
    };
    while (tally.boards < 1'000'000) {
        for (const auto& [density, letters] : kinds) {
            checkBoard(strategy, filled(random, density, letters), letters, tally);
        }
        for (Sample& s : random.placements(1)) {
            checkBoard(strategy, s.board, s.origin, tally);
        }
    }
    EXPECT_EQ(tally.failures, 0);
    // The run compared many moves of each sort, and the bound is reached, not just kept above.
    EXPECT_GT(tally.moves, 1'000'000U);
    EXPECT_GT(tally.captures, 10'000U);
    EXPECT_GT(tally.kingMoves, 10'000U);
    EXPECT_GT(tally.tight, 0U);
}

}  // namespace
}  // namespace ostrel::test
