// What a search is asked and what it reports: its principal variation, the depths below four,
// the restriction of the root moves, the searches that leave the game alone, and the progress
// reports while it runs. Checked against the reference search, which keeps its lines on whole
// boards.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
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

std::string text(const MoveLine& line) {
    std::string out;
    for (const Move& move : line) {
        out += text(move) + " ";
    }
    return out;
}

std::string text(const std::vector<Move>& line) {
    std::string out;
    for (const Move& move : line) {
        out += text(move) + " ";
    }
    return out;
}

// Keeps every progress report.
class Reports final : public ThinkingOutput {
  public:
    void bestMoveChanged(const SearchResult& sofar) override { seen.push_back(sofar); }
    std::vector<SearchResult> seen;
};

// Rank 8 first. The white queen on b7, guarded by its king, mates on b8 or a8.
constexpr const char* MATE_IN_ONE =
    "k....... .Q...... .K...... ........ ........ ........ ........ ........";
// The search's boards, and one where the engine mates with either of two moves.
std::vector<Sample> samples() {
    std::vector<Sample> all = searchSamples();
    all.push_back({MATE_IN_ONE, setUp(MATE_IN_ONE, true)});
    all.push_back({std::string(MATE_IN_ONE) + ", black to move", setUp(MATE_IN_ONE, false)});
    return all;
}

// At every depth from 1 to 4, the engine and the reference find the same move, value, nodes
// and line, search after search, so that the kept move carries over as in a session.
TEST(SearchRequest, EveryDepthMatchesTheReferenceWithItsLine) {
    const std::vector<Sample> boards = samples();
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
        ReferenceSearch reference({}, depth);
        for (const Sample& s : boards) {
            SCOPED_TRACE(s.origin + "\n" + s.board.toString());
            SearchRequest request;
            request.depth = depth;
            const std::uint64_t before = reference.nodes;
            const SearchResult result = engine.search(s.board, request);
            const std::optional<Move> expected = reference.makeMove(s.board);
            ASSERT_EQ(text(result.move), text(expected));
            EXPECT_EQ(result.nodes, reference.nodes - before);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(result.value),
                      std::bit_cast<std::uint64_t>(reference.rootValue));
            EXPECT_EQ(text(result.pv), text(reference.line));
            EXPECT_EQ(result.depth, depth);
        }
    }
}

// The line is the one the value came from: every move valid where it is played, and as long as
// the depth, with the root value the static score at its end, unless it ends on a board that
// its side to move loses whatever it plays: mated, stalemated, or mated after any reply.
TEST(SearchRequest, TheLineLeadsToTheRootValue) {
    AdvancedMoveValidator validator;
    AdvancedEvaluator evaluator;
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.origin + "\n" + s.board.toString());
        BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
        const SearchResult result = engine.search(s.board, {});
        ASSERT_EQ(result.move.has_value(), !result.pv.empty());
        if (!result.move) {
            continue;
        }
        EXPECT_TRUE(result.pv[0].equals(*result.move));
        EXPECT_LE(result.pv.size(), 4U);
        Board node = s.board;
        for (const Move& move : result.pv) {
            ASSERT_TRUE(validator.isValid(node, move)) << text(move) << "\n" << node.toString();
            node = node.applyMove(move);
        }
        if (result.pv.size() == 4) {
            // The horizon scores for its own side to move: after four plies, the root's.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(evaluator.evaluate(node)),
                      std::bit_cast<std::uint64_t>(result.value));
        } else {
            EXPECT_EQ(std::abs(result.value), AdvancedEvaluator::INF) << text(result.pv);
            // The board at the end is lost for its side to move, by the search's own rules.
            SearchRequest rest;
            rest.depth = 4 - static_cast<int>(result.pv.size());
            rest.forGame = false;
            EXPECT_EQ(engine.search(node, rest).value, -AdvancedEvaluator::INF)
                << text(result.pv) << "\n"
                << node.toString();
        }
    }
}

TEST(SearchRequest, DepthsOutsideOneToFourSearchTheNearest) {
    const Board board = afterMoves({"e2e4", "e7e5"});
    BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
    struct Case {
        int asked;
        int searched;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{5, 4}, Case{99, 4}}) {
        SearchRequest request;
        request.depth = c.asked;
        SearchRequest nearest;
        nearest.depth = c.searched;
        const SearchResult result = engine.search(board, request);
        const SearchResult expected = engine.search(board, nearest);
        EXPECT_EQ(result.depth, c.searched) << c.asked;
        EXPECT_EQ(result.nodes, expected.nodes) << c.asked;
        EXPECT_EQ(text(result.pv), text(expected.pv)) << c.asked;
    }
}

// Only the listed root moves are searched, and the move found is the reference's among them;
// the kept move of an earlier search is played again only when the list holds it.
TEST(SearchRequest, SearchesOnlyTheRootMovesAsked) {
    struct Case {
        const char* name;
        Board board;
        std::vector<Move> only;
    };
    const Board opening = afterMoves({"e2e4", "e7e5"});
    const Case cases[] = {
        {"one move", opening, {Move("a2a3", opening)}},
        {"two moves", opening, {Move("h2h4", opening), Move("b1c3", opening)}},
        {"a move twice", opening, {Move("g1f3", opening), Move("g1f3", opening)}},
        {"castling",
         afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}),
         {Move("e1g1", afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}))}},
        {"no such move", opening, {Move("a1a8", opening)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRequest request;
        request.rootMoves.emplace();
        for (const Move& move : c.only) {
            request.rootMoves->add(move);
        }
        BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
        ReferenceSearch reference;
        const SearchResult result = engine.search(c.board, request);
        const std::optional<Move> expected = reference.makeMove(c.board, c.only);
        EXPECT_EQ(text(result.move), text(expected));
        EXPECT_EQ(result.nodes, reference.nodes);
        EXPECT_EQ(text(result.pv), text(reference.line));
        if (result.move) {
            EXPECT_TRUE(request.rootMoves->contains(*result.move));
        }
    }

    // The kept move, h2h3 or h2h4, would be played on the mated board; outside the list it is
    // not.
    BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
    const std::optional<Move> kept = engine.search(setUp(PAWN_MOVES_ONLY, true), {}).move;
    ASSERT_TRUE(kept.has_value());
    const Board mated = setUp(MATED_NEXT_MOVE, true);
    SearchRequest other;
    other.rootMoves.emplace();
    other.rootMoves->add(Move(kept->getTo() == 23 ? "h2h4" : "h2h3", mated));
    EXPECT_FALSE(engine.search(mated, other).move.has_value());
    SearchRequest same;
    same.rootMoves.emplace();
    same.rootMoves->add(*kept);
    EXPECT_EQ(text(engine.search(mated, same).move), text(kept));
}

// An analysis or hint search leaves the kept move as it was: the game's next search plays as
// if it had not run.
TEST(SearchRequest, ASearchNotForTheGameKeepsTheGamesMove) {
    const Board pawn = setUp(PAWN_MOVES_ONLY, true);
    const Board mated = setUp(MATED_NEXT_MOVE, true);
    BacktrackStrategy plain{MoveGenerator(), AdvancedEvaluator()};
    plain.search(pawn, {});
    const SearchResult expected = plain.search(mated, {});
    ASSERT_TRUE(expected.move.has_value());

    BacktrackStrategy analysed{MoveGenerator(), AdvancedEvaluator()};
    analysed.search(pawn, {});
    SearchRequest analysis;
    analysis.forGame = false;
    // Its own move, e2e4, would no longer be valid on the mated board.
    EXPECT_EQ(text(analysed.search(Board(), analysis).move), "e2e4/0");
    // It plays the kept move itself where its search finds none.
    EXPECT_EQ(text(analysed.search(mated, analysis).move), text(expected.move));
    const SearchResult game = analysed.search(mated, {});
    EXPECT_EQ(text(game.move), text(expected.move));
    EXPECT_EQ(game.nodes, expected.nodes);
}

// Each report is the search so far at a change of the root's best move: a new move with a
// higher value, its line starting with it, the nodes growing; the last report is the move
// played with its value and line. Without thinking output on, none is made.
TEST(SearchRequest, ReportsEachChangeOfTheBestMove) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.origin + "\n" + s.board.toString());
        for (int depth = 1; depth <= 4; ++depth) {
            BacktrackStrategy engine{MoveGenerator(), AdvancedEvaluator()};
            Reports reports;
            engine.setThinkingOutput(&reports);
            engine.setThinkingOutputOn(true);
            SearchRequest request;
            request.depth = depth;
            const SearchResult result = engine.search(s.board, request);
            if (reports.seen.empty()) {
                EXPECT_TRUE(!result.move.has_value() || result.value <= -AdvancedEvaluator::INF)
                    << "a move was found and never reported";
                continue;
            }
            for (std::size_t i = 0; i < reports.seen.size(); ++i) {
                const SearchResult& r = reports.seen[i];
                ASSERT_TRUE(r.move.has_value());
                ASSERT_FALSE(r.pv.empty());
                EXPECT_TRUE(r.pv[0].equals(*r.move));
                EXPECT_EQ(r.depth, depth);
                EXPECT_LE(r.nodes, result.nodes);
                if (i > 0) {
                    const SearchResult& before = reports.seen[i - 1];
                    EXPECT_GT(r.value, before.value);
                    EXPECT_FALSE(r.move->equals(*before.move));
                    EXPECT_GE(r.nodes, before.nodes);
                }
            }
            const SearchResult& last = reports.seen.back();
            EXPECT_EQ(text(last.move), text(result.move));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(last.value),
                      std::bit_cast<std::uint64_t>(result.value));
            EXPECT_EQ(text(last.pv), text(result.pv));

            engine.setThinkingOutputOn(false);
            reports.seen.clear();
            const SearchResult quiet = engine.search(s.board, request);
            EXPECT_TRUE(reports.seen.empty());
            EXPECT_EQ(quiet.nodes, result.nodes);
        }
    }
}

}  // namespace
}  // namespace ostrel::test
