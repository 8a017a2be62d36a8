// How the engine process starts and ends: silence before input, "quit", end of input, a read
// failure, and the signals a GUI or a closed pipe sends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

TEST(StartUp, WritesNothingBeforeInput) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    ASSERT_TRUE(waitForStartLine(tmp));
    // Past start-up, with no line sent: nothing may be waiting on the output.
    EXPECT_EQ(engine.waitForLines(1, 300ms), "");
    engine.send("print\n");
    EXPECT_EQ(engine.waitForLines(1, 20s), "null\r\n");
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.exitStatus, 0);
}

// Any line holding "quit" ends the engine at once: later lines are neither read nor logged.
TEST(Ending, LineContainingQuitEndsAtOnce) {
    for (const std::string line : {"quit", "  quit\r", "quitting", "xquitx", "new quit go"}) {
        TempDir tmp;
        const std::string input = "new\nforce\n" + line + "\ne2e4\nprint\n";
        const ProcessResult run = runEngine(tmp, input);
        ASSERT_FALSE(run.timedOut) << line;
        EXPECT_EQ(run.exitStatus, 0) << line;
        EXPECT_EQ(run.out, "") << line;
        const std::string log = readFile(tmp.logPath());
        const std::string tail = "new\n\r\nforce\n\r\n" + line + "\n\r\n";
        ASSERT_GE(log.size(), tail.size()) << line;
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << line;
    }
}

// End of input ends the engine with status 0; an unfinished last line is logged and handled.
TEST(Ending, EndOfInputEndsWithStatusZero) {
    struct Case {
        std::string input;
        std::vector<std::string> output;
        std::string logTail;
    };
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"new\nforce\ne2e4\n", {ID}, "e2e4\n\r\n"},
        {"new\nforce\ne2e4", {ID}, "e2e4\r\n"},
        {"new\nforce\ne2e4\n \t", {ID}, " \t\r\n"},
        {"new\nforce\ne2e4\nprint",
         {ID, boardText({"rnbqkbnr", "pppppppp", "........", "........", "....P...", "........",
                         "PPPP.PPP", "RNBQKBNR"})},
         "print\r\n"},
        {"z9a1", {"Error (unknown command): z9a1"}, "z9a1\r\n"},
        // Inside a game in force mode, Black to move.
        {"new\nforce\ne2e4\ne7e5\ng1f3\nb8c6", {ID, ID, ID, ID}, "g1f3\n\r\nb8c6\r\n"},
        {"new\nforce\ne2e4\ne7e5\ng1f3\nz9a1",
         {ID, ID, ID, "Error (unknown command): z9a1"},
         "g1f3\n\r\nz9a1\r\n"},
        {"new\nforce\ne2e4\ne7e5\ng1f3\nPa",
         {ID, ID, ID, "Error (unknown command): Pa"},
         "g1f3\n\r\nPa\r\n"},
        {"new\nforce\ne2e4\ne7e5\ng1f3\n\x01 \t", {ID, ID, ID}, "g1f3\n\r\n\x01 \t\r\n"},
        {"new\nforce\ne2e4\ne7e5\ng1f3\npri",
         {ID, ID, ID, "Error (unknown command): pri"},
         "g1f3\n\r\npri\r\n"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const ProcessResult run = runEngine(tmp, c.input);
        ASSERT_FALSE(run.timedOut) << c.input;
        EXPECT_EQ(run.exitStatus, 0) << c.input;
        EXPECT_TRUE(outputIs(run.out, c.output)) << c.input;
        const std::string log = readFile(tmp.logPath());
        ASSERT_GE(log.size(), c.logTail.size()) << c.input;
        EXPECT_EQ(log.substr(log.size() - c.logTail.size()), c.logTail) << c.input;
    }
}

TEST(Ending, UnfinishedGoStillGetsItsMove) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, "new\ngo");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = splitWithTail(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(isDecimal(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], "move e2e4");
    EXPECT_TRUE(isDecimal(lines[2])) << lines[2];
    EXPECT_EQ(lines[3], "");
}

// Standard input that cannot be read (a directory) is a failure: a diagnostic whose first line
// names it, then status 1.
TEST(Ending, ReadFailureGivesDiagnosticAndStatusOne) {
    TempDir tmp;
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    options.stdinPath = tmp.path();
    const ProcessResult run = runProcess(OSTREL_ENGINE_PATH, {}, "", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = splitWithTail(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_NE(lines[0].find(std::strerror(EISDIR)), std::string::npos) << lines[0];
    EXPECT_EQ(lines.back(), "") << "the diagnostic ends with CR LF";
    // The start time was logged, and no line was received.
    const std::string log = readFile(tmp.logPath());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
}

// xboard interrupts the engine before each opponent move; the engine carries on.
TEST(Signals, InterruptIsIgnoredWhileIdle) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    ASSERT_TRUE(waitForStartLine(tmp));
    engine.send("new\nforce\n");
    const std::vector<std::string> moves = {"e2e4", "e7e5", "g1f3", "b8c6"};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
        std::this_thread::sleep_for(20ms);
        engine.send(moves[i] + "\n");
        // One identity number per move so far, each on its own line.
        const std::vector<std::string> lines = splitWithTail(engine.waitForLines(1, 20s));
        ASSERT_EQ(lines.size(), i + 2) << "no answer to " << moves[i];
        EXPECT_TRUE(isDecimal(lines[i])) << lines[i];
    }
    engine.send("quit\n");
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0);
}

TEST(Signals, InterruptIsIgnoredWhileSearching) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    ASSERT_TRUE(waitForStartLine(tmp));
    for (int round = 0; round < 6; ++round) {
        engine.send("new\ngo\n");
        // A first search takes milliseconds: interrupts spread over them meet it running.
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
            std::this_thread::sleep_for(std::chrono::microseconds(500 * k));
        }
        const std::vector<std::string> lines = splitWithTail(engine.waitForLines(3, 20s));
        // Each round adds the node count, the move and the identity number.
        ASSERT_EQ(lines.size(), 3u * (round + 1) + 1) << "round " << round;
        EXPECT_EQ(lines[3u * round + 1], "move e2e4") << "round " << round;
    }
    engine.send("quit\n");
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0);
}

// Runs the engine with its standard output a pipe whose reading end is already closed, writes
// the input and closes it; returns the wait status, or -1 when it had to be killed.
int runWithClosedOutput(const TempDir& tmp, const std::string& input) {
    int inPipe[2];
    int outPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0) {
        return -1;
    }
    const std::string env = tmp.tmpdirEnv();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        putenv(const_cast<char*>(env.c_str()));
        // The test ignores SIGPIPE for itself; the engine must not inherit that.
        signal(SIGPIPE, SIG_DFL);
        execl(OSTREL_ENGINE_PATH, OSTREL_ENGINE_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[0]);
    close(outPipe[1]);
    signal(SIGPIPE, SIG_IGN);
    std::string_view rest = input;
    while (!rest.empty()) {
        const ssize_t n = write(inPipe[1], rest.data(), rest.size());
        if (n <= 0) {
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    close(inPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

// The input's lines, each with its line feed.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start)) {
        lines.push_back(text.substr(start, p + 1 - start));
        start = p + 1;
    }
    return lines;
}

// Writes to a closed output are ignored errors: the engine reads on to "quit" or to the end.
TEST(Signals, ClosedOutputDoesNotEndTheEngine) {
    const std::string lines = "new\ngo\nprint\nforce\ne7e5\ngo\n";
    for (const std::string ending : {"quit\n", ""}) {
        TempDir tmp;
        const int status = runWithClosedOutput(tmp, lines + ending);
        ASSERT_NE(status, -1) << "timed out";
        EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Every line was read and handled up to the end.
        const std::string log = readFile(tmp.logPath());
        const std::size_t start = log.find("\r\n");
        ASSERT_NE(start, std::string::npos);
        std::string received;
        for (const std::string& line : splitLines(lines + ending)) {
            received += line + "\r\n";
        }
        EXPECT_EQ(log.substr(start + 2), received);
    }
}

}  // namespace
}  // namespace ostrel::test
