// How a session starts: the first non-empty line picks the protocol by its first word, judged
// on the whole line even when the line is too long to keep; Scid's start, with "setoption" and
// "isready" before "uci", is a UCI session.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ostrel/io/LineReader.h"
#include "ostrel/protocol/CommandLoop.h"
#include "support/ChoiceSession.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// The lines the command loop writes for the input, and which protocol was chosen.
struct LoopRun {
    std::vector<std::string> lines;
    bool uci = false;
    bool winBoard = false;
};

LoopRun runLoop(std::string input) {
    Session s;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    EXPECT_NE(in, nullptr);
    if (in == nullptr) {
        return {};
    }
    EXPECT_EQ(CommandLoop(nullptr).run(in, s.choice), 0);
    std::fclose(in);
    return {splitCrLf(s.out.str()), s.choice.getUci() != nullptr,
            s.choice.getWinBoard() != nullptr};
}

// Scid's play mode writes its options and "isready" before "uci"; every line is answered as a
// UCI engine answers it.
TEST(SessionStart, ScidWritesOptionsAndIsreadyBeforeUci) {
    const LoopRun run = runLoop(
        "setoption name Hash value 32\nsetoption name Ponder value false\nisready\nuci\n"
        "ucinewgame\nisready\nposition startpos moves e2e4\ngo wtime 300000 btime 300000\n");
    ASSERT_TRUE(run.uci);
    ASSERT_EQ(run.lines.size(), 9U) << testing::PrintToString(run.lines);
    EXPECT_EQ(run.lines[0], "readyok");
    EXPECT_TRUE(run.lines[1].starts_with("id name ostrel "));
    EXPECT_EQ(run.lines[5], "uciok");
    EXPECT_EQ(run.lines[6], "readyok");
    EXPECT_TRUE(run.lines[7].starts_with("info depth 4 score "));
    EXPECT_TRUE(run.lines[8].starts_with("bestmove ")) << run.lines[8];
}

// A first line longer than the engine keeps is judged by the first word of the whole line,
// wherever it stands; the line itself is refused in the protocol it chose. A line of blanks,
// however long, is an empty line and chooses nothing.
TEST(SessionStart, AnOverlongFirstLineIsJudgedWhole) {
    const std::size_t max = LineReader::MAX_LINE;
    struct Case {
        const char* name;
        std::string firstLine;
        bool uci;
        const char* refusal;
    };
    const Case cases[] = {
        {"blanks, then uci", std::string(max + 1, ' ') + "uci", true,
         "info string line too long: "},
        {"uci, blanks, junk", "uci" + std::string(max - 3, ' ') + "junk", true,
         "info string line too long: uci..."},
        {"isready past the limit", std::string(max, '\t') + "isready", true,
         "info string line too long: "},
        {"xboard past the limit", std::string(max + 5, ' ') + "xboard", false,
         "Error (line too long): "},
        {"a long first word", std::string(max + 5, 'u'), false, "Error (line too long): uuu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopRun run = runLoop(c.firstLine + "\nisready\n");
        EXPECT_EQ(run.uci, c.uci);
        EXPECT_EQ(run.winBoard, !c.uci);
        ASSERT_GE(run.lines.size(), 1U);
        EXPECT_TRUE(run.lines[0].starts_with(c.refusal)) << run.lines[0].substr(0, 60);
        EXPECT_LT(run.lines[0].size(), 200U);
        // "isready" is a line like any other for the WinBoard session: it holds no keyword.
        EXPECT_EQ(run.lines.back(), c.uci ? "readyok" : "Error (unknown command): isready");
    }
    const LoopRun blank = runLoop(std::string(max + 10, ' ') + "\n\t\nuci\n");
    EXPECT_TRUE(blank.uci);
    ASSERT_EQ(blank.lines.size(), 5U) << testing::PrintToString(blank.lines);
    EXPECT_EQ(blank.lines[4], "uciok");
}

}  // namespace
}  // namespace ostrel::test
