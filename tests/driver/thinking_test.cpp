// The engine's thinking in the xboard session, in process with the real search: "post" and
// "nopost" after the handshake, analysis mode with ".", "undo" and "exit", and "hint"; and the
// silence of a session without the handshake.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "support/Boards.h"
#include "support/ChoiceSession.h"
#include "support/OutputLines.h"
#include "support/Transcripts.h"

namespace ostrel::test {
namespace {

// A thinking line read: "DEPTH SCORE TIME NODES MOVE...".
struct Thinking {
    int depth = 0;
    long long score = 0;
    std::uint64_t nodes = 0;
    std::vector<std::string> line;
};

Thinking readThinking(const std::string& text) {
    EXPECT_TRUE(isThinkingLine(text)) << text;
    std::istringstream words(text);
    Thinking read;
    long long centiseconds = -1;
    words >> read.depth >> read.score >> centiseconds >> read.nodes;
    EXPECT_GE(centiseconds, 0) << text;
    for (std::string move; words >> move;) {
        read.line.push_back(move);
    }
    return read;
}

// The thinking lines among `lines`, read.
std::vector<Thinking> thinkingIn(const std::vector<std::string>& lines) {
    std::vector<Thinking> found;
    for (const std::string& line : lines) {
        if (isThinkingLine(line)) {
            found.push_back(readThinking(line));
        }
    }
    return found;
}

// The lines but the thinking lines.
std::vector<std::string> withoutThinking(std::vector<std::string> lines) {
    std::erase_if(lines, isThinkingLine);
    return lines;
}

// Every move of the line is valid where it is played, from `board` on.
void expectValidLine(const Board& board, const std::vector<std::string>& line) {
    AdvancedMoveValidator validator;
    Board node = board;
    for (const std::string& text : line) {
        const Move move(text, node);
        ASSERT_TRUE(validator.isValid(node, move)) << text << " on\n" << node.toString();
        node = node.applyMove(move);
    }
}

// Whether the lines are the expected ones, where "# #ID" stands for an identity number written
// as a debug comment.
testing::AssertionResult commentsMatch(std::vector<std::string> actual,
                                       const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (expected[i] == "# " + ID && actual[i].starts_with("# ") &&
            isDecimal(actual[i].substr(2))) {
            actual[i] = expected[i];
        }
    }
    return linesMatch(actual, expected);
}

// An xboard session after the handshake and "new".
struct XboardSession : Session {
    XboardSession() {
        send("xboard");
        send("protover 2");
        send("new");
    }
};

// After the handshake and "post", every search writes its thinking before its count line: one
// line for each change of the best move and one for the move played, this search's nodes in the
// last, depth 4, each line valid and the last one's first move the move played.
TEST(Thinking, PostShowsEverySearchAfterTheHandshake) {
    XboardSession s;
    EXPECT_TRUE(s.send("post").empty());
    const std::vector<std::string> reply = s.send("e2e4");
    ASSERT_GE(reply.size(), 5U) << testing::PrintToString(reply);
    EXPECT_TRUE(
        commentsMatch(withoutThinking(reply), {"# " + ID, "# 40496", "move e7e5", "# " + ID}))
        << testing::PrintToString(reply);
    // The thinking comes right after the opponent's move is taken, before the count.
    const std::vector<Thinking> thinking = thinkingIn(reply);
    ASSERT_EQ(thinking.size(), reply.size() - 4);
    for (std::size_t i = 1; i <= thinking.size(); ++i) {
        EXPECT_TRUE(isThinkingLine(reply[i])) << reply[i];
    }
    for (std::size_t i = 0; i < thinking.size(); ++i) {
        SCOPED_TRACE(reply[i + 1]);
        EXPECT_EQ(thinking[i].depth, 4);
        ASSERT_FALSE(thinking[i].line.empty());
        EXPECT_LE(thinking[i].line.size(), 4U);
        expectValidLine(afterMoves({"e2e4"}), thinking[i].line);
        if (i > 0) {
            EXPECT_GE(thinking[i].score, thinking[i - 1].score);
            EXPECT_GE(thinking[i].nodes, thinking[i - 1].nodes);
        }
    }
    EXPECT_EQ(thinking.back().nodes, 40496U);
    EXPECT_EQ(thinking.back().score, -124);
    EXPECT_EQ(thinking.back().line.front(), "e7e5");

    // "nopost" stops them; "post" brings them back, the count of this search alone.
    EXPECT_TRUE(s.send("nopost").empty());
    EXPECT_TRUE(thinkingIn(s.send("d2d4")).empty());
    s.send("post");
    s.send("force");
    s.send("g1f3");
    const std::uint64_t before = s.nodes();
    const std::vector<Thinking> again = thinkingIn(s.send("go"));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back().nodes, s.nodes() - before);
}

// Without the handshake (protocol 1, or no "protover" at all) "post" writes nothing more: the
// output is the same as without it.
TEST(Thinking, PostStaysSilentWithoutTheHandshake) {
    for (const char* version : {"protover 1", ""}) {
        SCOPED_TRACE(version);
        const auto session = [version](bool post) {
            Session s;
            s.send("xboard");
            s.send(version);
            s.send("new");
            if (post) {
                EXPECT_TRUE(s.send("post").empty());
            }
            std::vector<std::string> lines = s.send("e2e4");
            for (const std::string& line : s.send("go")) {
                lines.push_back(line);
            }
            EXPECT_TRUE(s.send("analyze").empty());
            EXPECT_TRUE(s.send("hint").empty());
            return lines;
        };
        const std::vector<std::string> plain = session(false);
        EXPECT_TRUE(linesMatch(plain, {ID, "40496", "move e7e5", ID, "111232", "move d2d4", ID}));
        const std::vector<std::string> posted = session(true);
        std::vector<std::string> ids;
        EXPECT_TRUE(linesMatch(posted, {ID, "40496", "move e7e5", ID, "111232", "move d2d4", ID}));
    }
}

// Analysis is the deep search's, on a thread of its own: tests/e2e/deep_session_test.cpp
// shows it in a running engine.

// "hint" names the move the engine would play for the side to move, in any mode, and changes
// nothing: the game's next search plays and counts as without it.
TEST(Thinking, HintNamesTheMoveAndChangesNothing) {
    XboardSession s;
    EXPECT_EQ(s.send("hint"), std::vector<std::string>{"Hint: e2e4"});
    s.send("force");
    s.send("e2e4");
    EXPECT_EQ(s.send("hint"), std::vector<std::string>{"Hint: e7e5"});
    EXPECT_TRUE(commentsMatch(s.send("go"), {"# 40496", "move e7e5", "# " + ID}));
    // A mated side has no move to hint. (In analysis the hint is the analysis's move: see
    // tests/e2e/deep_session_test.cpp.)
    s.send("setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_TRUE(s.send("hint").empty());
}

// A hint's search is no game search: the move the engine keeps for a board where its search
// finds none stays the one of its last game search. (Analysis is the deep search's, which
// keeps no move.)
TEST(Thinking, AHintLeavesTheKeptMove) {
    const auto finalMove = [](bool analyse) {
        XboardSession s;
        // White: Ka1, Ph2; black: Kc2, Nc1. Only the pawn moves.
        s.send("setboard 8/8/8/8/8/8/2k4P/K1n5 w - - 0 1");
        const std::vector<std::string> kept = s.send("go");
        EXPECT_EQ(kept.size(), 3U) << testing::PrintToString(kept);
        if (analyse) {
            // Its move, e2e4, would not be valid on the board below.
            s.send("new");
            s.send("hint");
        }
        // The queen on b3 mates after any white move: the search keeps no move of its own.
        s.send("setboard 8/8/8/8/8/1q6/2k4P/K7 w - - 0 1");
        return withoutThinking(s.send("go"));
    };
    const std::vector<std::string> plain = finalMove(false);
    ASSERT_EQ(plain.size(), 3U) << testing::PrintToString(plain);
    EXPECT_TRUE(plain[1].starts_with("move h2h")) << plain[1];
    const std::vector<std::string> analysed = finalMove(true);
    ASSERT_EQ(analysed.size(), 3U) << testing::PrintToString(analysed);
    EXPECT_EQ(analysed[1], plain[1]);
}

}  // namespace
}  // namespace ostrel::test
