// The deep search in a running engine: chosen by the option or by a depth beyond four plies,
// thinking on its own thread while the engine answers "isready", and stopped by "stop",
// "quit" or the end of the input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

using std::chrono::milliseconds;

// A UCI session with the engine: lines in, the lines written so far out.
class UciEngine {
  public:
    explicit UciEngine(const std::vector<std::string>& args = {})
        : engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()}, args) {
        send("uci");
        waitFor("uciok");
    }

    void send(const std::string& line) { engine.send(line + "\n"); }

    // The lines written so far, once one of them starts with `start` (or the time is up).
    std::vector<std::string> waitFor(const std::string& start,
                                     milliseconds timeout = milliseconds(20000)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::vector<std::string> lines = splitCrLf(engine.waitForLines(1, milliseconds(50)));
            for (const std::string& line : lines) {
                if (line.starts_with(start)) {
                    return lines;
                }
            }
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no line starting with \"" << start << "\"";
                return lines;
            }
        }
    }

    ProcessResult finish() { return engine.finish(milliseconds(20000)); }

  private:
    TempDir tmp;
    EngineSession engine;
};

std::size_t count(const std::vector<std::string>& lines, const std::string& start) {
    std::size_t n = 0;
    for (const std::string& line : lines) {
        n += line.starts_with(start) ? 1 : 0;
    }
    return n;
}

TEST(DeepSession, AnswersIsreadyWhileItThinksAndStopsOnStop) {
    UciEngine uci;
    uci.send("position startpos moves e2e4");
    uci.send("go infinite");
    uci.send("isready");
    std::vector<std::string> lines = uci.waitFor("readyok");
    // Thinking until told to stop: no bestmove yet.
    EXPECT_EQ(count(lines, "bestmove"), 0U);
    uci.send("stop");
    lines = uci.waitFor("bestmove");
    EXPECT_EQ(count(lines, "bestmove"), 1U);
    // The last info line before it gives a line of several moves, Black's first.
    ASSERT_GE(lines.size(), 2U);
    const std::string& info = lines[lines.size() - 2];
    EXPECT_TRUE(info.starts_with("info depth ")) << info;
    EXPECT_NE(info.find(" pv "), std::string::npos) << info;
    const ProcessResult end = uci.finish();
    EXPECT_EQ(end.exitStatus, 0);
}

TEST(DeepSession, ADepthBeyondFourPliesIsSearchedDeep) {
    UciEngine uci;
    uci.send("position startpos");
    uci.send("go depth 6");
    const std::vector<std::string> lines = uci.waitFor("bestmove");
    ASSERT_GE(lines.size(), 2U);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("info depth 6 score ")) << lines.back();
    uci.finish();
}

TEST(DeepSession, SearchmovesRestrictsItsRootMoves) {
    UciEngine uci;
    uci.send("position startpos");
    uci.send("go depth 5 searchmoves a2a3 h2h4");
    const std::vector<std::string> lines = uci.waitFor("bestmove");
    const std::string& best = lines.back();
    EXPECT_TRUE(best == "bestmove a2a3" || best == "bestmove h2h4") << best;
    uci.finish();
}

TEST(DeepSession, TheOptionChoosesItAndTheClockLimitsIt) {
    UciEngine uci;
    uci.send("setoption name Search value deep");
    uci.send("setoption name Hash value 4");
    uci.send("position startpos moves e2e4 e7e5");
    const auto start = std::chrono::steady_clock::now();
    uci.send("go wtime 2000 btime 2000");
    const std::vector<std::string> lines = uci.waitFor("bestmove");
    // A thirtieth of two seconds and then some, and never near the whole clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1500));
    EXPECT_EQ(count(lines, "info string"), 0U);
    uci.finish();
}

TEST(DeepSession, RefusesBadValuesOfItsOptions) {
    UciEngine uci;
    uci.send("setoption name Search value deeper");
    uci.send("setoption name Hash value 0");
    uci.send("setoption name Hash value lots");
    uci.send("isready");
    const std::vector<std::string> lines = uci.waitFor("readyok");
    EXPECT_EQ(count(lines, "info string Search takes the value classic or deep"), 1U);
    EXPECT_EQ(count(lines, "info string Hash takes a whole number of MiB from 1 to 1024"), 2U);
    // The search is still the four-ply one.
    uci.send("go");
    const std::vector<std::string> after = uci.waitFor("bestmove");
    EXPECT_EQ(count(after, "info depth 4 "), 1U);
    uci.finish();
}

TEST(DeepSession, QuitAndTheEndOfInputEndAThinkingEngine) {
    {
        UciEngine uci;
        uci.send("go infinite");
        uci.send("quit");
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult end = uci.finish();
        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    }
    {
        UciEngine uci;
        uci.send("go infinite");
        const ProcessResult end = uci.finish();
        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_FALSE(end.timedOut);
    }
}

TEST(DeepSession, TheCommandLineChoosesIt) {
    UciEngine uci({"--search=deep"});
    uci.send("isready");
    const std::vector<std::string> lines = uci.waitFor("readyok");
    EXPECT_EQ(count(lines, "option name Search type combo default deep var classic var deep"), 1U);
    uci.send("go movetime 100");
    const std::vector<std::string> after = uci.waitFor("bestmove");
    // Deeper than the four-ply search, one line for each depth.
    EXPECT_EQ(count(after, "info depth 5 "), 1U);
    uci.finish();
}

}  // namespace
}  // namespace ostrel::test
