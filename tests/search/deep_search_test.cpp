// The deep search: its root value against a plain minimax over the same rules, the ends of the
// game it knows (mate, stalemate, repetition, the fifty-move rule), and its limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "ostrel/board/PositionKey.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/rules/FullRules.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "ostrel/search/DeepSearch.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

// A plain minimax over the deep search's rules, written from them and nothing else: every
// legal move to the full depth, the evaluator at depth 0, a mate n plies from the root worth
// MATE - n to the mating side, and a draw (0) for stalemate, for fifty moves without capture
// or pawn move, and for a position that repeats one before it on the line.
class Minimax {
  public:
    double value(const Board& root, int depth) {
        line.clear();
        clocks.clear();
        return visit(root, depth, 0, 0);
    }

  private:
    double visit(const Board& board, int depth, int ply, int clock) {
        const std::uint64_t key = PositionKey::of(board);
        if (ply > 0) {
            for (std::size_t back = 2;
                 back <= static_cast<std::size_t>(clock) && back <= line.size(); back += 2) {
                if (line[line.size() - back] == key) {
                    return 0;
                }
            }
        }
        const bool inCheck = FullRules::inCheck(board);
        if (clock >= 100 && !(inCheck && !rules.hasLegalMove(board))) {
            return 0;
        }
        if (depth == 0) {
            return evaluator.evaluate(board);
        }
        line.push_back(key);
        double best = -1e300;
        bool any = false;
        auto visitMove = [&](const Move& m) {
            const Board child = board.applyMove(m);
            if (!FullRules::isLegalAfter(child)) {
                return true;
            }
            any = true;
            const bool reset = board.figureAt(m.getTo()) != Figure::NONE ||
                               board.takesEnPassant(m) ||
                               board.figureAt(m.getFrom()) == Figure::WP ||
                               board.figureAt(m.getFrom()) == Figure::BP;
            best = std::max(best, -visit(child, depth - 1, ply + 1, reset ? 0 : clock + 1));
            return true;
        };
        rules.visitMoves(board, visitMove);
        line.pop_back();
        if (!any) {
            return inCheck ? -(DeepSearch::MATE - ply) : 0;
        }
        return best;
    }

    FullRules rules;
    AdvancedEvaluator evaluator;
    std::vector<std::uint64_t> line;
    std::vector<int> clocks;
};

DeepSearch::Limits toDepth(int depth) {
    DeepSearch::Limits limits;
    limits.depth = depth;
    return limits;
}

TEST(DeepSearch, RootValueEqualsPlainMinimaxWithoutPruningTableOrQuiescence) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
        // Mate in one, and a stalemate trap beside it.
        {"k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 3},
        // En passant right after a double step.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 4},
        // A king and two knights against a king: repetitions on the line.
        {"8/8/4k3/8/8/2NN4/8/4K3 w - - 0 1", 5},
        // Black in check.
        {"4k3/8/8/8/8/8/4Q3/4K3 b - - 0 1", 4},
    };
    DeepSearch deep(1);
    deep.setSwitches({false, false, false});
    Minimax minimax;
    for (const Case& c : cases) {
        const Board board = fenBoard(c.fen);
        const DeepSearch::Result result = deep.search(board, {}, 0, toDepth(c.depth));
        EXPECT_EQ(result.value, minimax.value(board, c.depth)) << c.fen;
    }
}

TEST(DeepSearch, FiftyMoveRuleAgainstPlainMinimax) {
    // The clock stands at 98: every line of two quiet moves is a draw.
    const Board board = fenBoard("8/8/4k3/8/8/2QN4/8/4K3 w - - 98 80");
    DeepSearch deep(1);
    deep.setSwitches({false, false, false});
    const DeepSearch::Result result = deep.search(board, {}, 98, toDepth(3));
    EXPECT_EQ(result.value, 0);
    EXPECT_GT(deep.search(board, {}, 0, toDepth(3)).value, 5);
}

// The four-ply search counts a stalemate as won and takes the first such move; the deep search
// mates.
TEST(DeepSearch, MatesWhereTheFourPlySearchStalemates) {
    const Board board = fenBoard("8/8/8/8/8/8/2Q5/k1K5 w - - 0 1");
    BacktrackStrategy classic{MoveGenerator(), AdvancedEvaluator()};
    const std::optional<Move> stalemating = classic.makeMove(board);
    ASSERT_TRUE(stalemating);
    const Board afterClassic = board.applyMove(*stalemating);
    const FullRules rules;
    EXPECT_FALSE(rules.hasLegalMove(afterClassic));
    EXPECT_FALSE(FullRules::inCheck(afterClassic)) << stalemating->toString();

    DeepSearch deep;
    const DeepSearch::Result result = deep.search(board, {}, 0, toDepth(4));
    ASSERT_TRUE(result.move);
    const Board afterDeep = board.applyMove(*result.move);
    EXPECT_FALSE(rules.hasLegalMove(afterDeep));
    EXPECT_TRUE(FullRules::inCheck(afterDeep)) << result.move->toString();
    EXPECT_EQ(DeepSearch::mateMoves(result.value), 1);
}

// A king and queen against a king, both sides played by the deep search at a small depth: the
// game ends in mate, not in stalemate or a draw by the rules.
TEST(DeepSearch, WinsTheQueenEndgame) {
    Board board = fenBoard("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1");
    std::vector<Board> game;
    DeepSearch deep;
    const FullRules rules;
    for (int ply = 0; ply < 60 && rules.hasLegalMove(board); ++ply) {
        const DeepSearch::Result result = deep.search(board, game, 0, toDepth(6));
        ASSERT_TRUE(result.move);
        game.push_back(board);
        board = board.applyMove(*result.move);
    }
    EXPECT_FALSE(rules.hasLegalMove(board));
    EXPECT_TRUE(FullRules::inCheck(board));
    EXPECT_FALSE(board.getWhiteToMove());
}

TEST(DeepSearch, FindsTheBackRankMate) {
    // The rook mates on the back row, behind the king's own pawns.
    const Board board = fenBoard("6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1");
    DeepSearch deep;
    const DeepSearch::Result result = deep.search(board, {}, 0, toDepth(5));
    ASSERT_TRUE(result.move);
    EXPECT_EQ(result.move->toString(), "a1a8");
    EXPECT_EQ(DeepSearch::mateMoves(result.value), 1);
}

// The side that is ahead plays on rather than repeat a position of the game; the side that is
// behind repeats one, which draws.
TEST(DeepSearch, RepetitionAvoidedWhenAheadAndSoughtWhenBehind) {
    DeepSearch deep;
    {
        const Board ahead = fenBoard("k7/8/8/8/8/8/8/3QK3 w - - 10 30");
        const DeepSearch::Result free = deep.search(ahead, {}, 0, toDepth(4));
        ASSERT_TRUE(free.move);
        EXPECT_GT(free.value, 5);
        // The same position with the game having passed through the position that move leads to.
        const std::vector<Board> game{ahead.applyMove(*free.move)};
        deep.clear();
        const DeepSearch::Result result = deep.search(ahead, game, 0, toDepth(4));
        ASSERT_TRUE(result.move);
        EXPECT_FALSE(result.move->equals(*free.move)) << result.move->toString();
        EXPECT_GT(result.value, 5);
    }
    {
        const Board behind = fenBoard("k7/8/8/8/8/8/8/3QK3 b - - 10 30");
        const DeepSearch::Result free = deep.search(behind, {}, 0, toDepth(4));
        EXPECT_LT(free.value, -5);
        // Any king move: the game has seen the position it leads to.
        const Move repeat(Position::getPosition("a8"), Position::getPosition("b8"));
        const std::vector<Board> game{behind.applyMove(repeat)};
        deep.clear();
        const DeepSearch::Result result = deep.search(behind, game, 0, toDepth(4));
        ASSERT_TRUE(result.move);
        EXPECT_TRUE(result.move->equals(repeat)) << result.move->toString();
        EXPECT_EQ(result.value, 0);
    }
}

TEST(DeepSearch, StopsAtItsLimitsWithAMove) {
    DeepSearch deep;
    const Board board;
    {
        DeepSearch::Limits limits;
        limits.nodes = 5000;
        const DeepSearch::Result result = deep.search(board, {}, 0, limits);
        ASSERT_TRUE(result.move);
        EXPECT_GE(result.depth, 1);
        EXPECT_LT(result.nodes, 5000U + 2000U);
    }
    {
        // Stopped before it began: depth 1 is still finished, so there is a move to play.
        std::atomic<bool> stop = true;
        DeepSearch::Limits limits;
        limits.stop = &stop;
        const DeepSearch::Result result = deep.search(board, {}, 0, limits);
        ASSERT_TRUE(result.move);
        EXPECT_EQ(result.depth, 1);
    }
    {
        DeepSearch::Limits limits;
        limits.hard = std::chrono::milliseconds(50);
        limits.soft = std::chrono::milliseconds(50);
        const auto start = std::chrono::steady_clock::now();
        const DeepSearch::Result result = deep.search(board, {}, 0, limits);
        ASSERT_TRUE(result.move);
        // Generous: the limit is kept to the poll interval, the bound only catches a search
        // that ignores it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    }
    {
        const Board mated = fenBoard("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1");
        const DeepSearch::Result result = deep.search(mated, {}, 0, toDepth(5));
        EXPECT_FALSE(result.move);
        EXPECT_EQ(result.value, -DeepSearch::MATE);
    }
}

TEST(DeepSearch, MoveCodesKeepCastlingAndPromotion) {
    const Board board = fenBoard("r3k3/1P6/8/8/8/8/8/4K2R w K - 0 1");
    const FullRules rules;
    int moves = 0;
    auto check = [&](const Move& m) {
        const Move back = DeepSearch::decode(DeepSearch::code(m));
        EXPECT_TRUE(back.equals(m)) << m.toText(board);
        EXPECT_EQ(back.toText(board), m.toText(board));
        ++moves;
        return true;
    };
    rules.visitMoves(board, check);
    EXPECT_GT(moves, 20);
}

}  // namespace
}  // namespace ostrel::test
