// The Windows executables of a MinGW-w64 build, run under Wine: the engine's exact output bytes
// for every reference transcript and a few Windows-specific inputs, its log at c:\temp\log.txt,
// and the perft and bench figures of the Windows tools against the Linux ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"
#include "support/OutputLines.h"
#include "support/Transcripts.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

const std::string CASES = std::string(OSTREL_TEST_DATA) + "/e2e/cases/";
// c:\temp in the Wine prefix, seen from Linux.
const fs::path C_TEMP = fs::path(OSTREL_WINE_PREFIX) / "drive_c" / "temp";
const fs::path LOG = C_TEMP / "log.txt";
const std::string AFTER_E2E4 = boardText({"rnbqkbnr", "pppppppp", "........", "........",
                                          "....P...", "........", "PPPP.PPP", "RNBQKBNR"});

std::vector<std::string> wineEnv() {
    return {"WINEPREFIX=" OSTREL_WINE_PREFIX, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY="};
}

// The Wine command line for one of the Windows build's executables.
std::vector<std::string> wineArgs(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> all{std::string(OSTREL_WINDOWS_BUILD) + "/" + exe};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

ProcessResult runWindows(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& input) {
    RunOptions options;
    options.env = wineEnv();
    options.timeout = std::chrono::seconds(120);
    return runProcess(OSTREL_WINE, wineArgs(exe, args), input, options);
}

ProcessResult runEngineUnderWine(const std::string& input) {
    return runWindows("ostrel.exe", {}, input);
}

// Every test starts with an empty c:\temp, so the engine's log can be opened.
class Wine : public testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(C_TEMP);
        fs::create_directories(C_TEMP);
    }
};

class WineTranscript : public Wine, public testing::WithParamInterface<std::string> {};

TEST_P(WineTranscript, OutputBytesMatch) {
    const ProcessResult run =
        runEngineUnderWine(withoutHandshake(readFile(CASES + GetParam() + ".in")));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, readFile(CASES + GetParam() + ".out")));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WineTranscript, testing::ValuesIn(transcriptNames(CASES)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// Inputs whose bytes a Windows text-mode stream would change: a CR before the LF, a Ctrl-Z,
// which would end the input, and output lines whose LF would become CR LF.
TEST_F(Wine, InputAndOutputBytesPassUnchanged) {
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"no input at all", "", ""},
        {"lines ended by CR LF", "new\r\nforce\r\ne2e4\r\nprint\r\n",
         "#ID\r\n" + AFTER_E2E4 + "\r\n"},
        {"a Ctrl-Z inside a bad line",
         "new\nab\x1a"
         "cd\nprint\n",
         "Error (unknown command): ab\\x1acd\r\n" + INITIAL_BOARD_TEXT + "\r\n"},
        {"end of input inside a move", "new\nforce\ne2e4", "#ID\r\n"},
        {"a bad line, then play", "new\nz9a1\nforce\ne2e4\nprint\nquit\n",
         "Error (unknown command): z9a1\r\n#ID\r\n" + AFTER_E2E4 + "\r\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = runEngineUnderWine(c.input);
        ASSERT_FALSE(run.timedOut) << c.what;
        EXPECT_EQ(run.exitStatus, 0) << c.what;
        EXPECT_TRUE(matchesTranscript(run.out, c.output)) << c.what;
    }
}

TEST_F(Wine, LogHoldsStartTimeThenEveryLineAsReceived) {
    std::ofstream(LOG, std::ios::binary) << std::string(5000, 'x') << "\n";
    const std::vector<std::string> received = {"xboard\n",
                                               " e2e4\r\n",
                                               "new\n",
                                               "\t \r\n",
                                               "\n",
                                               "ab\x1a"
                                               "\n",
                                               "force\n",
                                               "e2e4\r\n",
                                               "print\n",
                                               "quit\n"};
    std::string input;
    for (const std::string& line : received) {
        input += line;
    }
    const long long before = nowMillis();
    const ProcessResult run = runEngineUnderWine(input + "e7e5\n");
    const long long after = nowMillis();
    ASSERT_EQ(run.exitStatus, 0);
    std::string expected;
    for (const std::string& line : received) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(afterStartTime(readFile(LOG.string()), before, after), expected);
}

TEST_F(Wine, LogIsClosedToOtherUsers) {
    ASSERT_EQ(runEngineUnderWine("quit\n").exitStatus, 0);
    struct stat info {};
    ASSERT_EQ(stat(LOG.c_str(), &info), 0);
    // Wine shows the file's access list as mode bits: the user may write, others get nothing.
    EXPECT_NE(info.st_mode & S_IWUSR, 0U);
    EXPECT_EQ(info.st_mode & S_IRWXO, 0U) << std::oct << info.st_mode;
}

TEST_F(Wine, WithoutCTempWarnsAndPlaysWithoutLog) {
    fs::remove_all(C_TEMP);
    const ProcessResult run = runEngineUnderWine("new\nforce\ne2e4\nprint\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, "#ID\r\n" + AFTER_E2E4 + "\r\n"));
    // Standard error keeps the text mode: the warning is for people, with a Windows line end.
    EXPECT_TRUE(run.err.starts_with("ostrel: warning: the log c:\\temp\\log.txt ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("; playing without a log\r\n")) << run.err;
    EXPECT_FALSE(fs::exists(C_TEMP));
}

// Another process may read the log while the engine runs, but not write it: a second engine
// started meanwhile finds it in use, logs beside it and leaves the first one's intact.
TEST_F(Wine, LogInUseIsLeftAlone) {
    EngineSession first(OSTREL_WINE, wineEnv(), wineArgs("ostrel.exe", {}));
    first.send("new\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readFile(LOG.string()).find("new\n\r\n") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first engine wrote no log";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const ProcessResult second = runEngineUnderWine("new\nprint\nquit\n");
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.out, INITIAL_BOARD_TEXT + "\r\n");
    EXPECT_TRUE(second.err.starts_with("ostrel: warning: the log c:\\temp\\log.txt is in use"))
        << second.err;
    EXPECT_TRUE(second.err.ends_with(" c:\\temp\\log-2.txt instead\r\n")) << second.err;
    EXPECT_EQ(afterStartTime(readFile((C_TEMP / "log-2.txt").string()), 0, nowMillis()),
              "new\n\r\nprint\n\r\nquit\n\r\n");
    first.send("print\nquit\n");
    const ProcessResult firstEnd = first.finish();
    EXPECT_EQ(firstEnd.exitStatus, 0);
    EXPECT_EQ(firstEnd.out, INITIAL_BOARD_TEXT + "\r\n");
    EXPECT_EQ(afterStartTime(readFile(LOG.string()), 0, nowMillis()),
              "new\n\r\nprint\n\r\nquit\n\r\n");
}

// Ctrl-C on the engine's console neither ends nor disturbs it: after the event it still
// answers "go". Wine gives a process a console only on a terminal, so the helper that sends the
// event runs on one made by script(1).
TEST_F(Wine, CtrlCDoesNotEndTheEngine) {
    auto windowsPath = [](const fs::path& path) {
        std::string text = "Z:" + path.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    };
    const fs::path output = C_TEMP / "engine-output.txt";
    const std::string command = "'" OSTREL_WINE "' '" + std::string(OSTREL_WINDOWS_BUILD) +
                                "/ctrl_c_session.exe' '" +
                                windowsPath(fs::path(OSTREL_WINDOWS_BUILD) / "ostrel.exe") + "' '" +
                                windowsPath(output) + "'";
    RunOptions options;
    options.env = wineEnv();
    options.timeout = std::chrono::seconds(120);
    const ProcessResult run =
        runProcess(OSTREL_SCRIPT, {"-qec", command, "/dev/null"}, "", options);
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(matchesTranscript(readFile(output.string()),
                                  INITIAL_BOARD_TEXT + "\r\n23022\r\nmove e2e4\r\n#ID\r\n"));
}

// The lines of a tool's output, its Windows line ends read as Linux ones.
std::string withLinuxLineEnds(std::string text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return plain;
}

TEST_F(Wine, PerftMatchesLinuxToDepthFour) {
    const std::vector<std::string> totals = {"20", "400", "8902", "197281"};
    for (std::size_t depth = 1; depth <= totals.size(); ++depth) {
        const std::vector<std::string> args = {std::to_string(depth)};
        const ProcessResult windows = runWindows("ostrel-perft.exe", args, "");
        const ProcessResult linux = runProcess(OSTREL_PERFT_PATH, args, "");
        ASSERT_EQ(windows.exitStatus, 0) << depth;
        const std::string out = withLinuxLineEnds(windows.out);
        EXPECT_EQ(out, linux.out) << depth;
        EXPECT_TRUE(out.ends_with("total: " + totals[depth - 1] + "\n")) << out;
    }
}

// The nodes column of each position of the bench, and its closing line's node total.
std::vector<std::string> benchNodes(const std::string& output) {
    std::vector<std::string> nodes;
    std::istringstream lines(withLinuxLineEnds(output));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        std::string second;
        words >> first >> second;
        if (isDecimal(first) || first == "bench:") {
            nodes.push_back(second);
        }
    }
    return nodes;
}

TEST_F(Wine, BenchNodeCountsMatchLinuxAndSignature) {
    const ProcessResult windows = runWindows("ostrel-bench.exe", {}, "");
    ASSERT_EQ(windows.exitStatus, 0);
    const std::vector<std::string> nodes = benchNodes(windows.out);
    ASSERT_FALSE(nodes.empty()) << windows.out;
    EXPECT_EQ(nodes.back(), OSTREL_BENCH_SIGNATURE);
    EXPECT_EQ(nodes, benchNodes(runProcess(OSTREL_BENCH_PATH, {}, "").out));
}

}  // namespace
}  // namespace ostrel::test
