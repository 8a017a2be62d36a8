// The log, log.txt in the folder TMPDIR names: its exact bytes, its emptying at every start,
// its mode, and the engine playing on without it when it cannot or must not be opened: files
// that are no safe log, a second engine in the same folder, a file-size limit and closed
// standard descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The lines one after another, each followed by `terminator`: what the engine is sent, or with
// CR LF what its log holds.
std::string joined(const std::vector<std::string>& lines, const std::string& terminator = "") {
    std::string text;
    for (const std::string& line : lines) {
        text += line + terminator;
    }
    return text;
}

std::size_t lineFeeds(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Log, HoldsStartTimeThenEveryLineAsReceived) {
    TempDir tmp;
    const std::vector<std::string> received = {"xboard\n", " e2e4\r\n", "new\n",   "\t \r\n", "\n",
                                               "force\n",  " e2e4\r\n", "print\n", "quit\n"};
    const std::string input = joined(received);
    const long long before = nowMillis();
    const ProcessResult run = runEngine(tmp, input + "e7e5\n");
    const long long after = nowMillis();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    // The blank and the carriage return are trimmed from the move, which is played: before
    // "new" on the initial position, and answered.
    EXPECT_TRUE(outputIs(run.out, {ID, "40496", "move e7e5", ID, ID,
                                   boardText({"rnbqkbnr", "pppppppp", "........", "........",
                                              "....P...", "........", "PPPP.PPP", "RNBQKBNR"})}));
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), before, after), joined(received, "\r\n"));
}

// A UCI session logs the same way, its first "uci" line included.
TEST(Log, HoldsEveryLineOfAUciSessionTheSameWay) {
    TempDir tmp;
    const std::vector<std::string> received = {
        "\n",   " uci\r\n", "isready\n", "\t \r\n", "position startpos moves e2e4\r\n",
        "go\n", "quit\n"};
    const std::string input = joined(received);
    const long long before = nowMillis();
    const ProcessResult run = runEngine(tmp, input + "isready\n");
    const long long after = nowMillis();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = splitCrLf(run.out);
    ASSERT_EQ(lines.size(), 8U) << run.out;
    EXPECT_EQ(lines[4], "uciok");
    EXPECT_EQ(lines[5], "readyok");
    EXPECT_EQ(lines[7], "bestmove e7e5");
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), before, after), joined(received, "\r\n"));
}

TEST(Log, IsEmptiedAtEveryStart) {
    TempDir tmp;
    writeFile(tmp.logPath(), std::string(5000, 'x') + "\n");
    const ProcessResult first = runEngine(tmp, "xboard\nprotover 2\nnew\nforce\ne2e4\nquit\n");
    ASSERT_EQ(first.exitStatus, 0);
    const long long before = nowMillis();
    const ProcessResult second = runEngine(tmp, "print\n");
    const long long after = nowMillis();
    ASSERT_EQ(second.exitStatus, 0);
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), before, after), "print\n\r\n");
}

TEST(Log, IsCreatedReadableAndWritableByItsOwnerOnly) {
    TempDir tmp;
    // With no mask the mode asked for at creation is the file's mode.
    const mode_t mask = umask(0);
    const ProcessResult run = runEngine(tmp, "quit\n");
    umask(mask);
    ASSERT_EQ(run.exitStatus, 0);
    struct stat info {};
    ASSERT_EQ(lstat(tmp.logPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The moves of a short game out of force mode, and what the engine must answer.
const std::string GAME = "new\ngo\nforce\ne7e5\nprint\nquit\n";

// The engine played GAME and wrote one warning line holding `warning` on its error output.
void expectPlayedWithWarning(const ProcessResult& run, const std::string& warning) {
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = splitWithTail(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_TRUE(isDecimal(lines[0]));
    EXPECT_EQ(lines[1], "move e2e4");
    EXPECT_EQ(lines[4], boardText({"rnbqkbnr", "pppp.ppp", "........", "....p...", "....P...",
                                   "........", "PPPP.PPP", "RNBQKBNR"}));
    EXPECT_EQ(lineFeeds(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.back(), '\n') << run.err;
    EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
}

void expectPlayedWithoutLog(const ProcessResult& run, const std::string& warning = "") {
    expectPlayedWithWarning(run, warning);
    EXPECT_NE(run.err.find("playing without a log"), std::string::npos) << run.err;
}

ProcessResult playGame(const TempDir& tmp) {
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    options.timeout = std::chrono::seconds(20);
    return runProcess(OSTREL_ENGINE_PATH, {}, GAME, options);
}

// Files the engine must not write into: it opens none of them without blocking, leaves each as
// it was, says what is wrong with it, and plays without a log.
TEST(Log, RefusesEveryFileItMustNotWrite) {
    struct Case {
        const char* name;
        // Puts the file at `log` beside `other`, a file of someone else's.
        std::function<void(const std::string& log, const std::string& other)> make;
        const char* warning;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"symbolic link to a file",
         [](const std::string& log, const std::string& other) {
             writeFile(other, "precious\n");
             std::filesystem::create_symlink(other, log);
         },
         "is a symbolic link"},
        {"dangling symbolic link",
         [](const std::string& log, const std::string& other) {
             std::filesystem::create_symlink(other, log);
         },
         "is a symbolic link"},
        {"hard link",
         [](const std::string& log, const std::string& other) {
             writeFile(other, "precious\n");
             std::filesystem::create_hard_link(other, log);
         },
         "has 2 hard links"},
        {"FIFO with no reader",
         [](const std::string& log, const std::string&) {
             ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
         },
         "is a FIFO"},
        {"folder", [](const std::string& log, const std::string&) { mkdir(log.c_str(), 0700); },
         "is a folder"},
        // As another user would leave it in a shared temporary folder, for anyone to read.
        {"another user's file",
         [](const std::string& log, const std::string&) {
             writeFile(log, "");
             ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(log.c_str(), 0666), 0);
         },
         "belongs to another user (uid 65534)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            std::cout << "skipped \"" << c.name << "\": a file of another user needs root\n";
            continue;
        }
        TempDir tmp;
        const std::string other = tmp.path() + "/other.txt";
        c.make(tmp.logPath(), other);
        struct stat before {};
        ASSERT_EQ(lstat(tmp.logPath().c_str(), &before), 0);
        const std::string otherBefore = readFile(other);
        expectPlayedWithoutLog(playGame(tmp), c.warning);
        struct stat after {};
        ASSERT_EQ(lstat(tmp.logPath().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(readFile(other), otherBefore);
        if (c.name == std::string("dangling symbolic link")) {
            EXPECT_FALSE(std::filesystem::exists(other));
        }
    }
}

// A FIFO that someone reads: the open succeeds, the file is still refused and gets nothing.
TEST(Log, RefusesAFifoThatHasAReader) {
    TempDir tmp;
    ASSERT_EQ(mkfifo(tmp.logPath().c_str(), 0600), 0);
    const int reader = open(tmp.logPath().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    expectPlayedWithoutLog(playGame(tmp), "is a FIFO, not a regular file");
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "the engine wrote into the FIFO";
    close(reader);
}

// A log left by an earlier run with a wider mode is emptied and made the owner's only.
TEST(Log, ExistingLogIsMadeOwnersOnly) {
    TempDir tmp;
    writeFile(tmp.logPath(), "old lines\n");
    ASSERT_EQ(chmod(tmp.logPath().c_str(), 0666), 0);
    const ProcessResult run = runEngine(tmp, "print\n");
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    struct stat info {};
    ASSERT_EQ(lstat(tmp.logPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), 0, nowMillis()), "print\n\r\n");
}

// The log as the engine writes it for these received lines.
std::string logOf(const std::vector<std::string>& lines) {
    std::string log;
    for (const std::string& line : lines) {
        log += line + "\r\n";
    }
    return log;
}

// An engine started while another runs in the same folder leaves the first one's log alone and
// writes its own beside it; the first engine's log holds every line it received.
TEST(Log, SecondEngineAtOnceLogsBesideTheFirst) {
    TempDir tmp;
    EngineSession first(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    ASSERT_TRUE(waitForStartLine(tmp));
    first.send("new\nforce\ne2e4\n");
    ASSERT_EQ(first.waitForLines(1, std::chrono::seconds(20)).size() > 0, true);

    const ProcessResult second = playGame(tmp);
    expectPlayedWithWarning(second, "is in use by another running engine; logging to " +
                                        tmp.path() + "/log-2.txt instead");
    EXPECT_EQ(afterStartTime(readFile(tmp.path() + "/log-2.txt"), 0, nowMillis()),
              logOf({"new\n", "go\n", "force\n", "e7e5\n", "print\n", "quit\n"}));

    first.send("e7e5\nquit\n");
    const ProcessResult end = first.finish();
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), 0, nowMillis()),
              logOf({"new\n", "force\n", "e2e4\n", "e7e5\n", "quit\n"}));
}

// When every name is locked, the engine plays without a log and touches none of them.
TEST(Log, EveryNameLockedGivesNoLog) {
    TempDir tmp;
    std::vector<int> held;
    for (int n = 1; n <= 9; ++n) {
        const std::string path =
            n == 1 ? tmp.logPath() : tmp.path() + "/log-" + std::to_string(n) + ".txt";
        writeFile(path, "held\n");
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    expectPlayedWithoutLog(playGame(tmp),
                           "so are all the names up to " + tmp.path() + "/log-9.txt");
    EXPECT_EQ(readFile(tmp.logPath()), "held\n");
    EXPECT_EQ(readFile(tmp.path() + "/log-9.txt"), "held\n");
    for (const int fd : held) {
        close(fd);
    }
}

// A log past the file-size limit loses what does not fit, and the engine plays on: no SIGXFSZ.
TEST(Log, FileSizeLimitCutsTheLogAndNothingElse) {
    TempDir tmp;
    std::vector<std::string> received = {"new\n", "force\n"};
    for (int i = 0; i < 200; ++i) {
        received.push_back("otim " + std::string(60, '0' + i % 10) + "\n");
    }
    for (const char* line : {"e2e4\n", "e7e5\n", "print\n"}) {
        received.push_back(line);
    }
    const std::string input = joined(received);
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    // Four blocks: 2 KiB or 4 KiB, whichever the shell counts in; far less than the log.
    const ProcessResult run = runProcess(
        "/bin/sh", {"-c", "ulimit -f 4 && exec \"$0\"", OSTREL_ENGINE_PATH}, input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(outputIs(run.out, {ID, ID,
                                   boardText({"rnbqkbnr", "pppp.ppp", "........", "....p...",
                                              "....P...", "........", "PPPP.PPP", "RNBQKBNR"})}));
    const std::string log = afterStartTime(readFile(tmp.logPath()), 0, nowMillis());
    const std::string whole = logOf(received);
    EXPECT_GT(log.size(), 1000u);
    EXPECT_LT(log.size(), whole.size());
    EXPECT_EQ(whole.substr(0, log.size()), log);
}

// With one of the standard descriptors closed by the parent, the log never takes its place: it
// receives the lines and nothing else, and the replies go where they should or nowhere.
TEST(Log, ClosedStandardDescriptorIsNotTakenByTheLog) {
    const std::vector<std::string> received = {"new\n", "go\n", "print\n"};
    const std::string input = received[0] + received[1] + received[2];
    for (const char* closing : {"<&-", ">&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        TempDir tmp;
        RunOptions options;
        options.env = {tmp.tmpdirEnv()};
        const ProcessResult run =
            runProcess("/bin/sh", {"-c", std::string("exec \"$0\" ") + closing, OSTREL_ENGINE_PATH},
                       input, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.out;
        const std::string log = afterStartTime(readFile(tmp.logPath()), 0, nowMillis());
        if (closing == std::string("<&-")) {
            // Standard input reads as empty: the engine ends at once.
            EXPECT_EQ(log, "");
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_EQ(log, logOf(received));
            const std::vector<std::string> lines = splitWithTail(run.out);
            if (closing == std::string(">&-")) {
                EXPECT_EQ(run.out, "");
            } else {
                ASSERT_EQ(lines.size(), 5u) << run.out;
                EXPECT_EQ(lines[1], "move e2e4");
            }
        }
        EXPECT_EQ(run.err, "");
    }
}

// A folder that does not exist, or a file standing where the folder should be.
TEST(Log, UnusableFolderGivesWarningAndTheEnginePlays) {
    TempDir tmp;
    writeFile(tmp.path() + "/plain", "not a folder\n");
    for (const std::string& folder :
         std::vector<std::string>{tmp.path() + "/missing", tmp.path() + "/plain"}) {
        RunOptions options;
        options.env = {"TMPDIR=" + folder};
        const ProcessResult run = runProcess(OSTREL_ENGINE_PATH, {}, GAME, options);
        SCOPED_TRACE(folder);
        expectPlayedWithoutLog(run, "cannot be opened");
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/missing"));
    EXPECT_EQ(readFile(tmp.path() + "/plain"), "not a folder\n");
}

}  // namespace
}  // namespace ostrel::test
