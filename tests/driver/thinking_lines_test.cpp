// The lines that show a search: the scores of both protocols, xboard's thinking and "stat01"
// lines and UCI's "info" line, from results made by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/protocol/ThinkingLines.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

constexpr double INF = 1e10;

TEST(ThinkingLines, ScoresInCentipawnsOrMateDistancesInBothProtocols) {
    struct Case {
        double value;
        bool played;
        bool reply;
        const char* uci;
        std::int64_t xboard;
    };
    const Case cases[] = {
        {-0.2, true, true, "cp -20", -20},
        {0.004, true, true, "cp 0", 0},
        {0.005, true, true, "cp 1", 1},
        {-0.005, true, true, "cp -1", -1},
        {39.5, true, true, "cp 3950", 3950},
        {-10000.5, true, true, "cp -1000050", -1000050},
        // Mates: with this move when no reply is left, else with the next.
        {INF, true, false, "mate 1", 100001},
        {INF, true, true, "mate 2", 100002},
        // The enemy king can be taken at once.
        {INF, false, false, "mate 1", 100001},
        // Mated after any reply, or mated now.
        {-INF, true, true, "mate -1", -100001},
        {-INF, false, false, "mate 0", -100000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThinkingLines::uciScore(c.value, c.played, c.reply), c.uci) << c.value;
        EXPECT_EQ(ThinkingLines::xboardScore(c.value, c.played, c.reply), c.xboard) << c.value;
    }
}

// A result of the given moves, read on the board one after the other.
SearchResult resultOf(const Board& board, std::initializer_list<const char*> moves) {
    SearchResult result;
    Board node = board;
    for (const char* text : moves) {
        const Move move = Move(text, node);
        result.pv.push(move);
        node = node.applyMove(move);
    }
    if (!result.pv.empty()) {
        result.move = result.pv[0];
    }
    result.value = -0.2;
    result.nodes = 40496;
    result.depth = 4;
    result.elapsed = std::chrono::milliseconds(1234);
    return result;
}

// Depth, score, time in centiseconds (rounded down), this search's nodes, the line; castling
// as the king's move and promotions with their letter.
TEST(ThinkingLines, WritesXboardsThinkingLine) {
    std::ostringstream out;
    ThinkingLines lines(ThinkingLines::Form::XBOARD, out);
    EXPECT_EQ(lines.line(Board(), resultOf(Board(), {"e2e4", "e7e5", "g1f3", "b8c6"})),
              "4 -20 123 40496 e2e4 e7e5 g1f3 b8c6");
    const Board castling = afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"});
    EXPECT_EQ(lines.line(castling, resultOf(castling, {"e1g1", "g8f6"})),
              "4 -20 123 40496 e1g1 g8f6");
    const Board promotion = *FenReader::read("8/P7/8/8/8/8/k7/7K w - - 0 1").board;
    EXPECT_EQ(lines.line(promotion, resultOf(promotion, {"a7a8"})), "4 -20 123 40496 a7a8q");
    // No move: no line of moves, and no blank after the nodes.
    SearchResult none = resultOf(Board(), {});
    none.value = -INF;
    EXPECT_EQ(lines.line(Board(), none), "4 -100000 123 40496");

    // The line of a search's report and of its result go out to the stream, read against the
    // board being searched.
    lines.searching(castling);
    lines.bestMoveChanged(resultOf(castling, {"e1g1"}));
    lines.write(resultOf(castling, {"d2d3"}));
    EXPECT_EQ(out.str(), "4 -20 123 40496 e1g1\r\n4 -20 123 40496 d2d3\r\n");
}

TEST(ThinkingLines, WritesUcisInfoLine) {
    std::ostringstream out;
    ThinkingLines lines(ThinkingLines::Form::UCI, out);
    // 40496 nodes in 1.234 s.
    EXPECT_EQ(lines.line(Board(), resultOf(Board(), {"e2e4", "e7e5", "g1f3", "b8c6"})),
              "info depth 4 score cp -20 nodes 40496 nps 32816 time 1234 pv e2e4 e7e5 g1f3 b8c6");
    SearchResult instant = resultOf(Board(), {"e2e4"});
    instant.elapsed = {};
    instant.depth = 2;
    EXPECT_EQ(lines.line(Board(), instant),
              "info depth 2 score cp -20 nodes 40496 nps 0 time 0 pv e2e4");
    // Mated now: no move and no line.
    const Board mated = afterMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
    SearchResult none = resultOf(mated, {});
    none.value = -INF;
    EXPECT_EQ(lines.line(mated, none), "info depth 4 score mate 0 nodes 40496 nps 32816 time 1234");
}

// "stat01: TIME NODES DEPTH MOVESLEFT MOVESTOTAL MOVE": the search is over, so no moves are
// left; the total is the board's valid moves.
TEST(ThinkingLines, WritesTheStatLineOfAnAnalysis) {
    std::ostringstream out;
    ThinkingLines lines(ThinkingLines::Form::XBOARD, out);
    EXPECT_EQ(lines.statLine(Board(), resultOf(Board(), {"e2e4", "e7e5"})),
              "stat01: 123 40496 4 0 20 e2e4");
    const Board mated = afterMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(lines.statLine(mated, resultOf(mated, {})), "stat01: 123 40496 4 0 0");
}

}  // namespace
}  // namespace ostrel::test
