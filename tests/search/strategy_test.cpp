// The backtracking search: its choice of move, its node count and what it keeps from one search
// to the next, checked on hand-made positions and against the reference search.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "search/Positions.h"
#include "search/Reference.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

std::string text(const std::optional<Move>& move) {
    return move ? move->toString() + "/" + std::to_string(move->getCastling()) : "none";
}

// One strategy as the engine assembles it, with the node count a driver writes after every
// search: the nodes of all the searches so far.
class Engine {
  public:
    struct Result {
        std::optional<Move> move;
        std::uint64_t printedCount = 0;
        SearchResult search;
    };

    Result search(const Board& board, const SearchRequest& request = {}) {
        Result result;
        result.search = strategy.search(board, request);
        result.move = result.search.move;
        if (request.forGame) {
            total += result.search.nodes;
        }
        result.printedCount = total;
        return result;
    }

    std::uint64_t total = 0;
    BacktrackStrategy strategy{MoveGenerator(), AdvancedEvaluator()};
};

TEST(BacktrackStrategy, PlaysTheWorkedGames) {
    struct Case {
        Board board;
        const char* expected;
    };
    const Case cases[] = {
        {Board(), "e2e4"},
        {afterMoves({"e2e4"}), "e7e5"},
        {afterMoves({"e2e4", "e7e5", "d2d4"}), "d8h4"},
    };
    for (const Case& c : cases) {
        Engine engine;
        const Engine::Result result = engine.search(c.board);
        EXPECT_EQ(text(result.move), std::string(c.expected) + "/0") << c.board.toString();
    }
    // The root value of the first search is not written anywhere; the reference search, which
    // agrees with the engine move for move and node for node, shows it.
    ReferenceSearch reference;
    EXPECT_EQ(text(reference.makeMove(Board())), "e2e4/0");
    EXPECT_NEAR(reference.rootValue, -0.2, 1e-9);
}

TEST(BacktrackStrategy, KingCaptureAtTheRootCountsOneNodeAndRecordsNoMove) {
    const Board board = setUp(BLACK_KING_EN_PRISE, true);
    Engine fresh;
    const Engine::Result first = fresh.search(board);
    EXPECT_FALSE(first.move.has_value()) << text(first.move);
    EXPECT_EQ(first.printedCount, 1U);

    // After an earlier search the count grows by exactly one as well.
    Engine used;
    const std::uint64_t before = used.search(Board()).printedCount;
    EXPECT_EQ(used.search(board).printedCount, before + 1);
}

// Boards where every move loses the king at once: the root and one node per listed move.
TEST(BacktrackStrategy, ResignsWhenEveryMoveLosesTheKing) {
    const MoveGenerator generator;
    for (const char* placement : {WHITE_CHECKMATED, WHITE_STALEMATED}) {
        const Board board = setUp(placement, true);
        const std::size_t moves = generator.generateMoves(board).size();
        ASSERT_GT(moves, 0U);
        Engine engine;
        const Engine::Result result = engine.search(board);
        EXPECT_FALSE(result.move.has_value()) << placement << ": " << text(result.move);
        EXPECT_EQ(result.printedCount, 1 + moves) << placement;
    }
}

TEST(BacktrackStrategy, ResignsWithNoMoveAtAll) {
    // White has no piece left to move.
    const Board board = setUp(
        "........ ........ ........ ....k... ........ ........ ........ "
        "........",
        true);
    Engine engine;
    const Engine::Result result = engine.search(board);
    EXPECT_FALSE(result.move.has_value()) << text(result.move);
    EXPECT_EQ(result.printedCount, 1U);
}

// When a search records no root move, the move of the previous search is checked against the
// new board and played again only if it is valid there.
TEST(BacktrackStrategy, KeptMoveIsPlayedAgainOnlyWhenValid) {
    const Board mated = setUp(MATED_NEXT_MOVE, true);

    Engine fresh;
    const Engine::Result none = fresh.search(mated);
    EXPECT_FALSE(none.move.has_value()) << "a lost position with legal moves: " << text(none.move);

    Engine pawnFirst;
    const std::optional<Move> pawnMove = pawnFirst.search(setUp(PAWN_MOVES_ONLY, true)).move;
    ASSERT_TRUE(pawnMove.has_value());
    ASSERT_TRUE(pawnMove->toString() == "h2h3" || pawnMove->toString() == "h2h4") << text(pawnMove);
    EXPECT_EQ(text(pawnFirst.search(mated).move), text(pawnMove));

    Engine openingFirst;
    ASSERT_EQ(text(openingFirst.search(Board()).move), "e2e4/0");
    EXPECT_FALSE(openingFirst.search(mated).move.has_value());
    // Nor is a kept move played on a mated board where it does not parry the check.
    Engine rookFirst;
    const std::optional<Move> kingMove =
        rookFirst
            .search(setUp("k....... ........ ........ ........ ........ ........ ......PP "
                          "......rK",
                          true))
            .move;
    ASSERT_EQ(text(kingMove), "h1g1/0");
    EXPECT_FALSE(rookFirst.search(setUp(WHITE_CHECKMATED, true)).move.has_value());
}

TEST(BacktrackStrategy, FirstOfEquallyValuedMovesWins) {
    const Board board =
        afterMoves({"e2e3", "f7f6", "h2h4", "a7a5", "e3e4", "c7c6", "g1e2", "b8a6"});
    ReferenceSearch reference;
    const std::vector<double> values = reference.rootMoveValues(board);
    const MoveList moves = MoveGenerator().generateMoves(board);
    ASSERT_EQ(values.size(), moves.size());
    const double best = *std::max_element(values.begin(), values.end());
    ASSERT_GE(std::count(values.begin(), values.end(), best), 2) << "no tie on this board";
    const auto first =
        static_cast<std::size_t>(std::find(values.begin(), values.end(), best) - values.begin());

    Engine engine;
    EXPECT_EQ(text(engine.search(board).move), text(moves[first]));
}

TEST(BacktrackStrategy, MatingRootMoveEndsTheRootLoop) {
    const Board board = setUp(TWO_MATES_IN_ONE, true);
    Engine engine;
    const Engine::Result result = engine.search(board);
    EXPECT_EQ(text(result.move), "a1a8/0");

    ReferenceSearch cut;
    cut.makeMove(board);
    ReferenceSearch fullLoop(SearchRules{.kingCaptureFirst = true, .cutAtRoot = false});
    EXPECT_EQ(text(fullLoop.makeMove(board)), "a1a8/0");
    EXPECT_EQ(result.printedCount, cut.nodes);
    EXPECT_LT(result.printedCount, fullLoop.nodes);
}

TEST(BacktrackStrategy, HorizonPositionWithKingEnPriseScoresInfinity) {
    // On this board scoring the horizon before the king-capture test changes the move.
    const Board board =
        afterMoves({"d2d3", "h7h6", "a2a3", "h6h5", "h2h4", "f7f6", "c1h6", "b8a6", "f2f4", "g7h6",
                    "h1h2", "a6b8", "b1d2", "e8f7", "d3d4", "b7b5", "c2c3", "c8b7"});
    ReferenceSearch right;
    ReferenceSearch horizonFirst(SearchRules{.kingCaptureFirst = false, .cutAtRoot = true});
    const std::string expected = text(right.makeMove(board));
    ASSERT_NE(expected, text(horizonFirst.makeMove(board)));

    Engine engine;
    const Engine::Result result = engine.search(board);
    EXPECT_EQ(text(result.move), expected);
    EXPECT_EQ(result.printedCount, right.nodes);
}

TEST(BacktrackStrategy, NeverPlaysAMoveThatLeavesItsKingAttacked) {
    const Board board = setUp(PINNED_ROOK, true);
    Engine engine;
    const std::optional<Move> move = engine.search(board).move;
    ASSERT_TRUE(move.has_value());
    EXPECT_NE(move->toString(), "e2a2");
    AdvancedMoveValidator validator;
    EXPECT_TRUE(validator.isValid(board, move)) << text(move);
}

// Each search counts its own nodes, whatever searches came before it.
TEST(BacktrackStrategy, EachSearchCountsItsOwnNodes) {
    const Board first = afterMoves({"e2e4"});
    const Board second = afterMoves({"d2d4", "d7d5"});
    Engine alone;
    const std::uint64_t secondAlone = alone.search(second).search.nodes;
    Engine engine;
    EXPECT_GT(engine.search(first).search.nodes, 0U);
    EXPECT_EQ(engine.search(second).search.nodes, secondAlone);
}

// A rook taken on its corner square takes that side's castling right with it, even when
// another rook later stands on the corner. The engine castles in the same opening when the rook
// is still there, so it would here too if the right had stayed.
TEST(BacktrackStrategy, NoCastlingWithARookTakenOnItsCorner) {
    struct Case {
        Board kept;
        Board captured;
        const char* castling;
    };
    const Case cases[] = {
        // Black, short: a white bishop takes on h8, the a8 rook retakes there.
        {afterMoves({"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "d2d3"}),
         afterMoves({"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "c1h8", "a8h8", "d2d3"}),
         "e8g8"},
        // White, long: a black bishop takes on a1, the h1 rook retakes there.
        {afterMoves({"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7"}),
         afterMoves(
             {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "f5a1", "h1a1", "d8d7"}),
         "e1c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.castling);
        // Each the first search of an engine, as after "new", the moves in force mode and "go".
        const std::optional<Move> kept = Engine().search(c.kept).move;
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->toString(), c.castling);
        const std::optional<Move> captured = Engine().search(c.captured).move;
        ASSERT_TRUE(captured.has_value());
        EXPECT_NE(captured->toString(), c.castling);
    }
}

// One engine and one reference search side by side over a run of boards: hand-made ones, the
// worked games and random ones, so that the kept move and the count carry over as in a session.
TEST(BacktrackStrategy, MatchesTheReferenceSearchMoveForMoveAndNodeForNode) {
    const std::vector<Sample> samples = searchSamples();
    Engine engine;
    ReferenceSearch reference;
    AdvancedMoveValidator validator;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.origin + "\n" + s.board.toString());
        const Engine::Result result = engine.search(s.board);
        const std::optional<Move> expected = reference.makeMove(s.board);
        ASSERT_EQ(text(result.move), text(expected));
        ASSERT_EQ(result.printedCount, reference.nodes);
        // The value to the last bit: every horizon score on the way agrees.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(result.search.value),
                  std::bit_cast<std::uint64_t>(reference.rootValue))
            << result.search.value << " against " << reference.rootValue;
        if (result.move) {
            EXPECT_TRUE(validator.isValid(s.board, result.move));
        }
    }
}

}  // namespace
}  // namespace ostrel::test
