// The UCI session's "info" line of every search: depth, score, nodes, nps, time and the
// principal variation, whose moves are legal one after the other from the searched position and
// whose first move is the best move.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "support/ChoiceSession.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// The words of a line after `key`, up to the next word that is not a move, or to the end.
std::vector<std::string> wordsAfter(const std::string& line, const std::string& key) {
    std::istringstream words(line);
    std::vector<std::string> found;
    bool after = false;
    for (std::string word; words >> word;) {
        if (after) {
            found.push_back(word);
        }
        after = after || word == key;
    }
    return found;
}

// The value of a "key N" pair of the line.
std::string valueOf(const std::string& line, const std::string& key) {
    const std::vector<std::string> after = wordsAfter(line, key);
    return after.empty() ? "" : after.front();
}

// Replays the line's principal variation from `board` (the position searched): every move legal
// where it is played, as the "position" command reads moves, and the first the best move.
void expectPlayableLine(const Board& board, const std::string& info, const std::string& best) {
    SCOPED_TRACE(info);
    ASSERT_TRUE(info.starts_with("info depth 4 score ")) << info;
    EXPECT_TRUE(isDecimal(valueOf(info, "nodes")));
    EXPECT_TRUE(isDecimal(valueOf(info, "nps")));
    EXPECT_TRUE(isDecimal(valueOf(info, "time")));
    const std::vector<std::string> pv = wordsAfter(info, "pv");
    if (best == "0000") {
        EXPECT_TRUE(pv.empty());
        return;
    }
    ASSERT_FALSE(pv.empty());
    EXPECT_EQ(pv.front(), best);
    EXPECT_LE(pv.size(), 4U);
    // A shorter line ends in a mate, for one side or the other.
    if (pv.size() < 4) {
        EXPECT_EQ(valueOf(info, "score"), "mate");
    }
    AdvancedMoveValidator validator;
    Board node = board;
    for (const std::string& text : pv) {
        const std::optional<Move> move = validator.readLegal(node, text);
        ASSERT_TRUE(move.has_value()) << text << " is not legal on\n" << node.toString();
        node = node.applyMove(*move);
    }
}

// A game of the engine against itself, from "position startpos moves ...", and positions with
// promotions and mates: each search's line plays out.
TEST(UciThinking, EveryLineIsLegalAndStartsWithTheBestMove) {
    UciSession s;
    std::string moves;
    Board board;
    AdvancedMoveValidator validator;
    for (int ply = 0; ply < 30; ++ply) {
        s.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        const std::vector<std::string> reply = s.send("go");
        ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
        const std::string best = reply[1].substr(std::string("bestmove ").size());
        expectPlayableLine(board, reply[0], best);
        if (best == "0000") {
            break;
        }
        board = board.applyMove(*validator.readLegal(board, best));
        moves += " " + best;
    }
    for (const char* fen : {"8/P7/8/8/8/8/k7/7K w - - 0 1", "8/7k/R7/8/8/8/8/KR6 w - - 0 1",
                            "8/8/8/8/8/1q6/2k4P/K7 w - - 0 1",
                            "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
                            "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"}) {
        s.send(std::string("position fen ") + fen);
        const std::vector<std::string> reply = s.send("go");
        ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
        expectPlayableLine(s.board(), reply[0], reply[1].substr(std::string("bestmove ").size()));
    }
}

// "go ponder" writes the line at once; the held best move is its first. ("go infinite" is the
// deep search's, which thinks until "stop".)
TEST(UciThinking, PonderSearchesWriteTheirLineAtOnce) {
    for (const char* go : {"go ponder", "go ponder wtime 1000 btime 1000"}) {
        UciSession s;
        s.send("position startpos moves e2e4");
        const std::vector<std::string> info = s.send(go);
        ASSERT_EQ(info.size(), 1U) << go;
        const std::vector<std::string> best = s.send("stop");
        ASSERT_EQ(best.size(), 1U) << go;
        expectPlayableLine(s.board(), info[0], best[0].substr(std::string("bestmove ").size()));
    }
}

}  // namespace
}  // namespace ostrel::test
