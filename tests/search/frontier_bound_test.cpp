// The bounds with which the node above the horizon passes over or sets aside a piece's moves
// unscored, against the value of each of those moves: its horizon node made on a board and
// scored afresh.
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

// What the bounds were compared with over a run of boards.
struct Tally {
    std::uint64_t boards = 0;
    // Moves whose value was compared with a bound on a set of moves that holds them.
    std::uint64_t moves = 0;
    // Of those, moves that take a piece, moves of a king, pawns' pushes, and moves whose value
    // equals the bound with the losses looked up.
    std::uint64_t captures = 0;
    std::uint64_t kingMoves = 0;
    std::uint64_t pushes = 0;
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

void fail(Tally& tally, const std::string& origin, const Board& board, const std::string& what) {
    if (++tally.failures <= 5) {
        ADD_FAILURE() << origin << "\n" << board.toString() << "\n" << what;
    }
}

// Compares the bounds on one piece's moves with each move's value: on the moves the node bounds
// together (each of which has a bound of its own), on their quiet moves alone and on their
// captures alone, as the node bounds them.
void checkPiece(BacktrackStrategy& strategy, const Board& board, const std::string& origin,
                const std::vector<Move>& pieceMoves, Tally& tally) {
    const int from = pieceMoves.front().getFrom();
    Bitboard shared = 0;
    for (const Move& move : pieceMoves) {
        if (strategy.frontierBound(board, from, squareBit(move.getTo()))) {
            shared |= squareBit(move.getTo());
        }
    }
    const Bitboard occupied = board.getSets().occupied();
    for (const Bitboard group : {shared, shared & ~occupied, shared & occupied}) {
        if (group == 0) {
            continue;
        }
        const auto bound = strategy.frontierBound(board, from, group);
        if (!bound) {
            fail(tally, origin, board, "no bound on moves bounded one by one");
            continue;
        }
        if (!(bound->lookedUp <= bound->byLines)) {
            fail(tally, origin, board, "the bound by the lines is below the one looked up");
        }
        for (const Move& move : pieceMoves) {
            if ((group & squareBit(move.getTo())) == 0) {
                continue;
            }
            const double value = horizonValue(board, move);
            // Both totals 0: a NaN, which never beats the best, as the search compares with >.
            if (std::isnan(value)) {
                continue;
            }
            ++tally.moves;
            const bool capture = (occupied & squareBit(move.getTo())) != 0;
            const int figure = board.figureAt(from);
            tally.captures += capture ? 1 : 0;
            tally.kingMoves += figure == Figure::WK || figure == Figure::BK ? 1 : 0;
            tally.pushes += (figure == Figure::WP || figure == Figure::BP) && !capture ? 1 : 0;
            tally.tight += value == bound->lookedUp ? 1 : 0;
            if (!(value <= bound->lookedUp)) {
                fail(tally, origin, board,
                     move.toString() + ": value " + std::to_string(value) + " above the bound " +
                         std::to_string(bound->lookedUp));
            }
        }
    }
}

// Compares, for every piece of the side to move, the bounds on its moves (castlings left out,
// as the node bounds none) with each move's value.
void checkBoard(BacktrackStrategy& strategy, const Board& board, const std::string& origin,
                Tally& tally) {
    ++tally.boards;
    const MoveList moves = MoveGenerator().generateMoves(board);
    std::vector<Move> pieceMoves;
    std::size_t i = 0;
    while (i < moves.size()) {
        const int from = moves[i].getFrom();
        pieceMoves.clear();
        for (; i < moves.size() && moves[i].getFrom() == from; ++i) {
            if (moves[i].getCastling() == Move::NO_CASTLING) {
                pieceMoves.push_back(moves[i]);
            }
        }
        if (!pieceMoves.empty()) {
            checkPiece(strategy, board, origin, pieceMoves, tally);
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
    EXPECT_GT(tally.pushes, 100'000U);
    EXPECT_GT(tally.tight, 0U);
}

}  // namespace
}  // namespace ostrel::test
