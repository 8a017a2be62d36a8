// The log, log.txt in the folder TMPDIR names: its exact bytes, its emptying at every start,
// its mode, and the engine playing on without it when it cannot or must not be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The log's first line must be a start time between `before` and `after`; returns the rest.
std::string afterStartTime(const std::string& log, long long before, long long after) {
    const std::size_t end = log.find("\r\n");
    EXPECT_NE(end, std::string::npos) << log;
    if (end == std::string::npos) {
        return "";
    }
    const std::string start = log.substr(0, end);
    EXPECT_TRUE(isDecimal(start)) << start;
    if (isDecimal(start)) {
        EXPECT_GE(std::stoll(start), before);
        EXPECT_LE(std::stoll(start), after);
    }
    return log.substr(end + 2);
}

std::size_t lineFeeds(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Log, HoldsStartTimeThenEveryLineAsReceived) {
    TempDir tmp;
    const std::vector<std::string> received = {"xboard\n", " e2e4\r\n", "new\n",   "\t \r\n", "\n",
                                               "force\n",  " e2e4\r\n", "print\n", "quit\n"};
    std::string input;
    for (const std::string& line : received) {
        input += line;
    }
    const long long before = nowMillis();
    const ProcessResult run = runEngine(tmp, input + "e7e5\n");
    const long long after = nowMillis();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    // The blank and the carriage return are trimmed from the move, which is played.
    EXPECT_TRUE(outputIs(run.out, {"Error (no game in progress): e2e4", ID,
                                   boardText({"rnbqkbnr", "pppppppp", "........", "........",
                                              "....P...", "........", "PPPP.PPP", "RNBQKBNR"})}));
    std::string expected;
    for (const std::string& line : received) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(afterStartTime(readFile(tmp.logPath()), before, after), expected);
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

void expectPlayedWithoutLog(const ProcessResult& run) {
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = splitWithTail(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_TRUE(isDecimal(lines[0]));
    EXPECT_EQ(lines[1], "move e2e4");
    EXPECT_EQ(lines[4], boardText({"rnbqkbnr", "pppp.ppp", "........", "....p...", "....P...",
                                   "........", "PPPP.PPP", "RNBQKBNR"}));
    // One warning line on the error output, and nothing more.
    EXPECT_EQ(lineFeeds(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.back(), '\n') << run.err;
}

// A symbolic link at the log's path is never followed: its target stays as it was, or is not
// created when it does not exist.
TEST(Log, IsNotOpenedThroughSymbolicLink) {
    for (const bool targetExists : {true, false}) {
        TempDir tmp;
        const std::string target = tmp.path() + "/other.txt";
        if (targetExists) {
            writeFile(target, "precious\n");
        }
        std::filesystem::create_symlink(target, tmp.logPath());
        RunOptions options;
        options.env = {tmp.tmpdirEnv()};
        const ProcessResult run = runProcess(OSTREL_ENGINE_PATH, {}, GAME, options);
        SCOPED_TRACE(targetExists ? "link to a file" : "dangling link");
        expectPlayedWithoutLog(run);
        EXPECT_TRUE(std::filesystem::is_symlink(tmp.logPath()));
        if (targetExists) {
            EXPECT_EQ(readFile(target), "precious\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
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
        expectPlayedWithoutLog(run);
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/missing"));
    EXPECT_EQ(readFile(tmp.path() + "/plain"), "not a folder\n");
}

}  // namespace
}  // namespace ostrel::test
