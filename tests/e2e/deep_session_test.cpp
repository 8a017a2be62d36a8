// The deep search in a running engine: chosen by the option or by a depth beyond four plies,
// thinking on its own thread while the engine answers "isready", and stopped by "stop",
// "quit" or the end of the input.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

using std::chrono::milliseconds;

// A session with the engine: lines in, the lines written so far out. It starts with the
// handshake given and waits for the line that ends it.
class TalkingEngine {
  public:
    TalkingEngine(const std::vector<std::string>& args, const std::vector<std::string>& hello,
                  const std::string& helloDone)
        : engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()}, args) {
        for (const std::string& line : hello) {
            send(line);
        }
        waitFor(helloDone);
    }

    void send(const std::string& line) { engine.send(line + "\n"); }

    // The lines written so far, once one after those already waited for starts with `start`
    // (or the time is up).
    std::vector<std::string> waitFor(const std::string& start,
                                     milliseconds timeout = milliseconds(20000)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::vector<std::string> lines = splitCrLf(engine.waitForLines(1, milliseconds(50)));
            for (std::size_t i = seen; i < lines.size(); ++i) {
                if (lines[i].starts_with(start)) {
                    seen = i + 1;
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

    int pid() const { return engine.pid(); }

  private:
    TempDir tmp;
    EngineSession engine;
    // The lines already matched by a wait.
    std::size_t seen = 0;
};

// A UCI session, after "uci".
class UciEngine final : public TalkingEngine {
  public:
    explicit UciEngine(const std::vector<std::string>& args = {})
        : TalkingEngine(args, {"uci"}, "uciok") {}
};

// An xboard session after the handshake.
class XboardEngine final : public TalkingEngine {
  public:
    XboardEngine() : TalkingEngine({}, {"xboard", "protover 2", "ping 1"}, "pong 1") {}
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

// Lines that change nothing, sent during "go infinite", are answered and leave it thinking: it
// still writes info lines afterwards, and "stop" gets its bestmove.
TEST(DeepSession, LinesThatChangeNothingLeaveItThinking) {
    UciEngine uci;
    uci.send("position startpos");
    uci.send("go infinite");
    uci.waitFor("info depth 3 ");
    uci.send("debug on");
    uci.send("register later");
    uci.send("foo bar");
    uci.waitFor("info string unknown command: foo bar");
    uci.waitFor("info depth ");
    // An option the engine does not have, and a setoption that names none.
    uci.send("setoption name Ponder value true");
    uci.send("setoption Hash 64");
    uci.waitFor("info string setoption takes name");
    uci.waitFor("info depth ");
    // A command that takes no arguments, given some, is refused and changes nothing.
    uci.send("stop now");
    uci.waitFor("info string stop takes no arguments");
    uci.waitFor("info depth ");
    uci.send("stop");
    const std::vector<std::string> lines = uci.waitFor("bestmove");
    EXPECT_EQ(count(lines, "bestmove "), 1U);
    uci.finish();
}

// "go infinite" searches until "stop" even when the line gives a clock too (GUIs send one with
// it), far beyond the time the clock would allow a move.
TEST(DeepSession, InfiniteIgnoresTheClockOfItsLine) {
    UciEngine uci;
    uci.send("position startpos");
    uci.send("go infinite wtime 1000 btime 1000");
    std::this_thread::sleep_for(milliseconds(500));
    uci.send("isready");
    const std::size_t before = uci.waitFor("readyok").size();
    // Still thinking: a later depth is reported after it.
    const std::vector<std::string> lines = uci.waitFor("info depth ");
    EXPECT_GT(lines.size(), before);
    EXPECT_EQ(count(lines, "bestmove"), 0U);
    uci.send("stop");
    EXPECT_EQ(count(uci.waitFor("bestmove "), "bestmove"), 1U);
    uci.finish();
}

// "go ponder" thinks on the opponent's time without its clock running; "ponderhit" turns it
// into a normal search under the clock the "go ponder" line gave, counted from the ponderhit.
// One that ended by itself meanwhile (at a mate) moves at once; "ponderhit" during any other
// search changes nothing.
TEST(DeepSession, PonderhitGoesOnUnderTheClockFromThen) {
    UciEngine uci;
    uci.send("setoption name Search value deep");
    uci.send("position startpos moves e2e4 e7e5");
    uci.send("go ponder wtime 60000 btime 60000");
    // Longer than the 60% of the planned 1.9 s after which no new depth would begin.
    std::this_thread::sleep_for(milliseconds(1500));
    uci.send("isready");
    // The lines so far: no bestmove yet.
    EXPECT_EQ(count(uci.waitFor("readyok"), "bestmove"), 0U);
    auto hit = std::chrono::steady_clock::now();
    uci.send("ponderhit");
    std::vector<std::string> lines = uci.waitFor("bestmove ");
    const auto thought = std::chrono::steady_clock::now() - hit;
    EXPECT_GT(thought, milliseconds(1000));
    // Having pondered, it stops at the planned 1.9 s, not at three times that as a search that
    // has not.
    EXPECT_LT(thought, milliseconds(4000));
    EXPECT_EQ(count(lines, "bestmove"), 1U);

    // Far beyond its hard limit of about 30 ms it still ponders; it found the mate at once.
    uci.send("position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    uci.send("go ponder wtime 1000 btime 1000");
    std::this_thread::sleep_for(milliseconds(500));
    uci.send("isready");
    // No bestmove but the first one's.
    EXPECT_EQ(count(uci.waitFor("readyok"), "bestmove"), 1U);
    hit = std::chrono::steady_clock::now();
    uci.send("ponderhit");
    lines = uci.waitFor("bestmove ");
    EXPECT_LT(std::chrono::steady_clock::now() - hit, milliseconds(2000));
    EXPECT_EQ(lines.back(), "bestmove h5f7");

    uci.send("position startpos");
    uci.send("go infinite");
    uci.waitFor("info depth 3 ");
    uci.send("ponderhit");
    uci.send("isready");
    uci.waitFor("readyok");
    uci.waitFor("info depth ");
    uci.send("stop");
    lines = uci.waitFor("bestmove ");
    EXPECT_EQ(count(lines, "bestmove"), 3U);
    uci.finish();
}

// The table is made when its size is set, before "readyok", so that the first search does not
// spend its clock on making and touching it (a table of 1 GiB took 0.8 s).
TEST(DeepSession, TheTableIsMadeWhenItsSizeIsSet) {
    UciEngine uci;
    uci.send("setoption name Hash value 256");
    uci.send("isready");
    uci.waitFor("readyok");
    EXPECT_GT(memoryKiB(uci.pid(), "VmRSS"), 200L * 1024);
    uci.finish();
}

// Choosing the deep search makes its table (16 MiB by default) at once, before the engine says
// it is ready, not on the clock of its first move.
TEST(DeepSession, ChoosingItMakesItsTable) {
    struct Case {
        std::vector<std::string> hello;
        std::string helloDone;
        std::string choose;
        std::string ready;
        std::string readyDone;
    };
    for (const Case& c :
         {Case{{"uci"}, "uciok", "setoption name Search value deep", "isready", "readyok"},
          Case{{"xboard", "protover 2", "ping 1"},
               "pong 1",
               "option Search=deep",
               "ping 2",
               "pong 2"}}) {
        SCOPED_TRACE(c.choose);
        TalkingEngine engine({}, c.hello, c.helloDone);
        const long before = memoryKiB(engine.pid(), "VmRSS");
        engine.send(c.choose);
        engine.send(c.ready);
        engine.waitFor(c.readyDone);
        EXPECT_GT(memoryKiB(engine.pid(), "VmRSS") - before, 12L * 1024);
        engine.finish();
    }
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
    uci.send("go nodes 20000");
    const std::vector<std::string> after = uci.waitFor("bestmove");
    // The deep search writes a line for each depth; the four-ply search one for its fourth.
    EXPECT_EQ(count(after, "info depth 1 "), 1U);
    uci.finish();
}

// Thinking lines: "DEPTH SCORE TIME NODES MOVES...".
std::size_t thinkingLines(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const std::string& line : lines) {
        n += !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0 ? 1 : 0;
    }
    return n;
}

TEST(DeepXboard, DeclaresItsOptionAndMemory) {
    XboardEngine xboard;
    xboard.send("ping 2");
    const std::vector<std::string> lines = xboard.waitFor("pong 2");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(" memory=1 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" option=\"Search -combo *classic /// deep\" "), std::string::npos)
        << lines[0];
    xboard.finish();
}

// Analysis deepens until stopped, follows the game, answers "." and "ping" at once and never
// moves; "exit" leaves it for force mode.
TEST(DeepXboard, AnalysisDeepensFollowsTheGameAndNeverMoves) {
    XboardEngine xboard;
    xboard.send("new");
    xboard.send("analyze");
    // Deeper than the four-ply search, and still thinking.
    std::vector<std::string> lines = xboard.waitFor("6 ");
    xboard.send(".");
    lines = xboard.waitFor("stat01: ");
    xboard.send("ping 2");
    lines = xboard.waitFor("pong 2");
    xboard.send("e2e4");
    // The hint is the analysis's move, once it has one.
    lines = xboard.waitFor("3 ");
    xboard.send("hint");
    lines = xboard.waitFor("Hint: ");
    xboard.send("undo");
    xboard.send("exit");
    xboard.send("ping 3");
    lines = xboard.waitFor("pong 3");
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.starts_with("move ")) << line;
    }
    EXPECT_GT(thinkingLines(lines), 6U);
    // Force mode after "exit": a move is taken without a reply.
    xboard.send("e2e4");
    xboard.send("ping 4");
    lines = xboard.waitFor("pong 4");
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.starts_with("move ")) << line;
    }
    xboard.finish();
}

// In analysis "hint" names a move whenever the board has one, also right after a change of the
// board, before the new analysis has reported; a board without a move gets no hint.
TEST(DeepXboard, AnalysisHintsRightAfterAChange) {
    struct Case {
        std::vector<std::string> change;
        bool hinted;
    };
    for (const Case& c : {Case{{"g1f3", "undo"}, true}, Case{{"e2e4"}, true},
                          Case{{"setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}, false}}) {
        SCOPED_TRACE(c.change.back());
        XboardEngine xboard;
        xboard.send("new");
        xboard.send("analyze");
        xboard.waitFor("3 ");
        for (const std::string& line : c.change) {
            xboard.send(line);
        }
        xboard.send("hint");
        xboard.send("ping 2");
        const std::vector<std::string> lines = xboard.waitFor("pong 2");
        // The lines since the change: its identity number, thinking lines, the hint.
        std::size_t hints = 0;
        for (std::size_t i = lines.size(); i-- > 0 && !lines[i].starts_with("# ");) {
            hints += lines[i].starts_with("Hint: ") ? 1 : 0;
        }
        EXPECT_EQ(hints, c.hinted ? 1U : 0U);
        xboard.finish();
    }
}

// The deep search plays when chosen, and "?" makes it move at once; "ping" is answered after
// the move; "new" during its search abandons it.
TEST(DeepXboard, PlaysWhenChosenAndMovesNowOnQuestionMark) {
    XboardEngine xboard;
    xboard.send("option Search=deep");
    xboard.send("new");
    xboard.send("st 30");
    xboard.send("e2e4");
    const auto start = std::chrono::steady_clock::now();
    xboard.send("?");
    xboard.send("ping 2");
    std::vector<std::string> lines = xboard.waitFor("pong 2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    ASSERT_GE(lines.size(), 2U);
    EXPECT_TRUE(lines[lines.size() - 3].starts_with("move ")) << lines[lines.size() - 3];
    // Abandoned: "new" during the search, and no move comes.
    xboard.send("force");
    xboard.send("go");
    xboard.send("new");
    xboard.send("ping 3");
    lines = xboard.waitFor("pong 3");
    std::size_t moves = 0;
    for (const std::string& line : lines) {
        moves += line.starts_with("move ") ? 1 : 0;
    }
    EXPECT_EQ(moves, 1U);
    xboard.finish();
}

// A line that is no command, sent while the engine thinks about its move, waits for that move:
// a move sent early is then the opponent's reply to it, and text that is no move gets its error
// after it. Neither abandons the search, which would leave the game without the engine's move.
TEST(DeepXboard, ALineThatIsNoCommandWaitsForTheEnginesMove) {
    for (const std::string early : {"zz", "d2d4"}) {
        SCOPED_TRACE(early);
        XboardEngine xboard;
        xboard.send("option Search=deep");
        xboard.send("new");
        xboard.send("st 1");
        xboard.send("e2e4");
        xboard.send(early);
        xboard.send("ping 2");
        const std::vector<std::string> lines = xboard.waitFor("pong 2");
        std::size_t moves = 0;
        std::size_t errors = 0;
        for (const std::string& line : lines) {
            moves += line.starts_with("move ") ? 1 : 0;
            if (line.starts_with("Error ")) {
                // The engine's move comes first, the early line's error after it.
                EXPECT_EQ(moves, 1U);
                ++errors;
            }
        }
        // An early move is the opponent's reply to the engine's move, which the engine answers.
        EXPECT_EQ(moves, early == "zz" ? 1U : 2U);
        EXPECT_EQ(errors, early == "zz" ? 1U : 0U);
        xboard.finish();
    }
}

// Has the deep search think on its reply to e2e4 for 30 seconds, and lets 0.2 s of it pass;
// returns when it began.
std::chrono::steady_clock::time_point thinkOnTheReplyToE4(XboardEngine& xboard) {
    xboard.send("option Search=deep");
    xboard.send("new");
    xboard.send("st 30");
    xboard.send("e2e4");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(milliseconds(200));
    return start;
}

// A ping during a search for the engine's move is answered after the move, and the lines after
// it are still read and acted on at once: "?" moves now, "force" and "new" end the search
// without a move, "quit" ends the engine.
TEST(DeepXboard, APingDuringItsSearchLeavesTheLinesAfterItActing) {
    struct Case {
        std::string after;
        std::size_t moves;
    };
    for (const Case& c : {Case{"?", 1}, Case{"force", 0}, Case{"new", 0}, Case{"quit", 0}}) {
        SCOPED_TRACE(c.after);
        XboardEngine xboard;
        const auto start = thinkOnTheReplyToE4(xboard);
        xboard.send("ping 3");
        std::this_thread::sleep_for(milliseconds(200));
        xboard.send(c.after);
        if (c.after == "quit") {
            const ProcessResult result = xboard.finish();
            EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
            EXPECT_EQ(result.exitStatus, 0);
            continue;
        }
        const std::vector<std::string> lines = xboard.waitFor("pong 3");
        EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
        // The move, if any, comes before the answer.
        std::size_t moves = 0;
        for (const std::string& line : lines) {
            moves += line.starts_with("move ") ? 1 : 0;
        }
        EXPECT_EQ(moves, c.moves);
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines.back(), "pong 3");
        if (c.moves == 1) {
            EXPECT_TRUE(lines[lines.size() - 3].starts_with("move ")) << lines[lines.size() - 3];
        }
        xboard.finish();
    }
}

// A line held for after the engine's move (a move sent early, text that is no command, a
// hint, an option) does not hold the lines after it: "?" moves now, "force", "new", "result"
// and "quit" act at once. A line that is no command is owed the engine's move, as after a quick
// search: the search moves now before a line that would end it without one. Every held line is
// then handled once, after the move, in its order.
TEST(DeepXboard, LinesHeldForItsMoveLeaveTheLinesAfterThemActing) {
    struct Case {
        std::string early;
        // Sent after the early line, and after the ping that ends the case.
        std::vector<std::string> later;
        std::vector<std::string> afterPing;
        // The engine's moves, and the lines starting with "Error" and "Hint" before the pong.
        std::size_t moves;
        std::size_t errors;
        std::size_t hints;
    };
    const std::vector<Case> cases{
        {"zz", {"?"}, {}, 1, 1, 0},
        {"zz", {"force"}, {}, 1, 1, 0},
        {"zz", {"new"}, {}, 1, 1, 0},
        {"zz", {"result 1-0 {White mates}"}, {}, 1, 1, 0},
        {"zz", {"quit"}, {}, 0, 0, 0},
        // The early move answers the engine's, and the engine thinks on its reply.
        {"d2d4", {"?"}, {"?"}, 2, 0, 0},
        {"d2d4", {"force"}, {}, 1, 0, 0},
        {"d2d4", {"new"}, {}, 1, 0, 0},
        {"d2d4", {"quit"}, {}, 0, 0, 0},
        {"hint", {"?"}, {}, 1, 0, 1},
        {"option Bogus=1", {"?"}, {}, 1, 1, 0},
        {"option Search=classic", {"?"}, {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.early + " then " + c.later.front());
        XboardEngine xboard;
        const auto start = thinkOnTheReplyToE4(xboard);
        xboard.send(c.early);
        std::this_thread::sleep_for(milliseconds(200));
        for (const std::string& line : c.later) {
            xboard.send(line);
        }
        if (c.later.front() == "quit") {
            const ProcessResult result = xboard.finish();
            EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
            EXPECT_EQ(result.exitStatus, 0);
            continue;
        }
        xboard.send("ping 9");
        for (const std::string& line : c.afterPing) {
            xboard.send(line);
        }
        const std::vector<std::string> lines = xboard.waitFor("pong 9");
        EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
        std::size_t moves = 0;
        std::size_t errors = 0;
        std::size_t hints = 0;
        for (const std::string& line : lines) {
            moves += line.starts_with("move ") ? 1 : 0;
            if (line.starts_with("Error") || line.starts_with("Hint")) {
                // A held line is handled after the engine's move.
                EXPECT_GE(moves, 1U) << line;
                (line.starts_with("Error") ? errors : hints) += 1;
            }
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(hints, c.hints);
        EXPECT_EQ(count(lines, "pong 9"), 1U);
        EXPECT_EQ(lines.back(), "pong 9");
        xboard.finish();
    }
}

// A clock of 40 moves in 1 second: the moves come quickly, and the refusals of bad clock lines
// change nothing.
TEST(DeepXboard, TheClockLimitsItsMovesAndBadClockLinesAreRefused) {
    XboardEngine xboard;
    xboard.send("option Search=deeper");
    xboard.send("level 40 x 0");
    xboard.send("st 0");
    xboard.send("memory 0");
    xboard.send("ping 2");
    std::vector<std::string> lines = xboard.waitFor("pong 2");
    EXPECT_EQ(count(lines, "Error (option Search takes classic or deep)"), 1U);
    EXPECT_EQ(count(lines, "Error (level needs"), 1U);
    EXPECT_EQ(count(lines, "Error (st needs"), 1U);
    EXPECT_EQ(count(lines, "Error (memory needs"), 1U);
    xboard.send("new");
    xboard.send("option Search=deep");
    xboard.send("level 40 0:01 0");
    xboard.send("time 100");
    xboard.send("otim 100");
    const auto start = std::chrono::steady_clock::now();
    xboard.send("e2e4");
    xboard.waitFor("move ");
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(500));
    xboard.finish();
}

// "sd" beyond four plies searches deep to that depth, in protocol 1 too when the engine was
// started with --search=deep.
TEST(DeepXboard, SdBeyondFourAndTheCommandLine) {
    {
        XboardEngine xboard;
        xboard.send("new");
        xboard.send("post");
        xboard.send("sd 6");
        xboard.send("e2e4");
        const std::vector<std::string> lines = xboard.waitFor("move ");
        // Thinking lines of depth 6 (one or more: a change of the best move writes one too), and
        // none deeper.
        EXPECT_GE(count(lines, "6 "), 1U);
        EXPECT_EQ(count(lines, "7 "), 0U);
        xboard.finish();
    }
    {
        // Protocol 1: the move comes after the node count, as ever, and no thinking line.
        TempDir tmp;
        EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()}, {"--search=deep"});
        engine.send("new\nsd 5\ne2e4\n");
        const std::vector<std::string> lines =
            splitCrLf(engine.waitForLines(3, milliseconds(20000)));
        // The board's number, the count, the move (and the number of the board after it).
        ASSERT_GE(lines.size(), 3U);
        EXPECT_TRUE(lines[2].starts_with("move ")) << lines[2];
        EXPECT_EQ(engine.finish().exitStatus, 0);
    }
}

}  // namespace
}  // namespace ostrel::test
