// The engine's standard output, byte for byte, for the lines that need no search: commands
// that stay silent, "print", moves in force mode, and the replies to lines that are no moves.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

const std::string AFTER_E4 = boardText({"rnbqkbnr", "pppppppp", "........", "........", "....P...",
                                        "........", "PPPP.PPP", "RNBQKBNR"});
const std::string AFTER_E4_E5 = boardText({"rnbqkbnr", "pppp.ppp", "........", "....p...",
                                           "....P...", "........", "PPPP.PPP", "RNBQKBNR"});

// A test name from a line of input: letters and digits kept, the rest made underscores.
std::string nameOf(std::size_t index, const std::string& line) {
    std::string name = "L";
    name += std::to_string(index);
    name += '_';
    for (const char c : line) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

TEST(ProtocolOutput, PrintWritesNullWithoutBoardThenTheRowsWithBareLineFeeds) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, "print\nnew\nprint\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out,
              "null\r\n"
              "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nRNBQKBNR\n"
              "\r\n");
}

// The session: new, force, e2e4, e7e5, print, quit.
TEST(ProtocolOutput, ForceModeGameWritesTwoIdentityNumbersAndTheBoard) {
    TempDir tmp;
    const std::string input = "new\nforce\ne2e4\ne7e5\nprint\nquit\n";
    const long long before = nowMillis();
    const ProcessResult run = runEngine(tmp, input);
    const long long after = nowMillis();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> ids;
    EXPECT_TRUE(outputIs(run.out, {ID, ID, AFTER_E4_E5}, &ids));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);

    const std::string log = readFile(tmp.logPath());
    const std::size_t end = log.find("\r\n");
    ASSERT_NE(end, std::string::npos) << log;
    const std::string start = log.substr(0, end);
    ASSERT_TRUE(isDecimal(start)) << start;
    EXPECT_GE(std::stoll(start), before);
    EXPECT_LE(std::stoll(start), after);
    EXPECT_EQ(log.substr(end + 2), "new\n\r\nforce\n\r\ne2e4\n\r\ne7e5\n\r\nprint\n\r\nquit\n\r\n");
}

TEST(ProtocolOutput, NewResetsTheBoardAndEndsForceMode) {
    TempDir tmp;
    const ProcessResult reset = runEngine(tmp, "new\nforce\ne2e4\nnew\nprint\n");
    EXPECT_EQ(reset.exitStatus, 0);
    EXPECT_TRUE(outputIs(reset.out, {ID, INITIAL_BOARD}));

    // Out of force mode the move is answered: identity, node count, the reply, identity.
    const ProcessResult answered = runEngine(tmp, "new\nforce\nnew\ne2e4\n");
    EXPECT_EQ(answered.exitStatus, 0);
    const std::vector<std::string> lines = splitWithTail(answered.out);
    ASSERT_EQ(lines.size(), 5u) << answered.out;
    EXPECT_TRUE(isDecimal(lines[0]));
    EXPECT_TRUE(isDecimal(lines[1]));
    EXPECT_EQ(lines[2].rfind("move ", 0), 0u) << lines[2];
    EXPECT_TRUE(isDecimal(lines[3]));
    EXPECT_NE(lines[0], lines[3]);
}

// Each of these lines is a command other than the acting ones, or blank: it writes nothing
// and leaves the board and force mode as they are.
const std::vector<std::string> SILENT_LINES = {
    "xboard",
    "protover 2",
    "accepted setboard",
    "rejected ping",
    "variant normal",
    "random",
    "playother",
    "white",
    "black",
    "level 40 5 0",
    "st 30",
    "sd 4",
    "nps 5000",
    "time 30000",
    "otim 29000",
    "usermove e7e5",
    "?",
    "ping 7",
    "draw",
    "result 1-0 {White mates}",
    "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1",
    "edit",
    "hint",
    "bk",
    "undo",
    "remove",
    "hard",
    "easy",
    "post",
    "nopost",
    "analyze",
    "name Xavier",
    "rating 2100 1900",
    "ics HOSTNAME",
    "computer",
    "pause",
    "resume",
    "memory 64",
    "cores 4",
    "egtpath syzygy /tb",
    "option Ponder=0",
    "force",
    // A keyword inside a longer word still makes a command.
    "stop",
    "a7a5 timeout",
    "",
    " \t ",
    "\r",
    " \x01\x1f\r",
};

class SilentLine : public testing::TestWithParam<std::string> {};

TEST_P(SilentLine, WritesNothingAndKeepsBoardAndForceMode) {
    TempDir tmp;
    const ProcessResult run =
        runEngine(tmp, "new\nforce\ne2e4\n" + GetParam() + "\nprint\ne7e5\nprint\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    // Still in force mode: the next move gets its identity number only.
    EXPECT_TRUE(outputIs(run.out, {ID, AFTER_E4, ID, AFTER_E4_E5}));
}

INSTANTIATE_TEST_SUITE_P(Commands, SilentLine, testing::ValuesIn(SILENT_LINES),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return nameOf(info.index, info.param);
                         });

// Lines taken for moves that cannot be read as one: shorter than four characters after
// trimming, or a square off the board. Each gets an error reply naming the trimmed text.
struct BadLine {
    std::string line;
    std::string trimmed;
};

const std::vector<BadLine> BAD_LINES = {
    {"#", "#"},       {"Pa2", "Pa2"},
    {"e2e", "e2e"},   {"e2", "e2"},
    {"  .\t\r", "."}, {"z9a1", "z9a1"},
    {"a9a1", "a9a1"}, {"h1h9", "h1h9"},
    {"A1a2", "A1a2"}, {"name Fred", "name Fred"},
    {"exit", "exit"}, {" book off\r", "book off"},
};

void PrintTo(const BadLine& bad, std::ostream* os) {
    *os << '"' << bad.trimmed << '"';
}

class UnreadableMove : public testing::TestWithParam<BadLine> {};

TEST_P(UnreadableMove, GetsUnknownCommandAndChangesNothing) {
    const std::string error = "Error (unknown command): " + GetParam().trimmed;
    TempDir tmp;
    // In the middle of a game in force mode: the board and force mode stay.
    const ProcessResult midGame =
        runEngine(tmp, "new\nforce\ne2e4\n" + GetParam().line + "\nprint\ne7e5\n");
    ASSERT_FALSE(midGame.timedOut);
    EXPECT_EQ(midGame.exitStatus, 0);
    EXPECT_TRUE(outputIs(midGame.out, {ID, error, AFTER_E4, ID}));

    // Before any board, and out of force mode: the same reply, no search.
    const ProcessResult noSearch =
        runEngine(tmp, GetParam().line + "\nnew\n" + GetParam().line + "\nprint\n");
    ASSERT_FALSE(noSearch.timedOut);
    EXPECT_EQ(noSearch.exitStatus, 0);
    EXPECT_TRUE(outputIs(noSearch.out, {error, error, INITIAL_BOARD}));
}

INSTANTIATE_TEST_SUITE_P(Lines, UnreadableMove, testing::ValuesIn(BAD_LINES),
                         [](const testing::TestParamInfo<BadLine>& info) {
                             return nameOf(info.index, info.param.trimmed);
                         });

TEST(ProtocolOutput, ReadableMoveOrGoWithoutBoardGetsNoGameInProgress) {
    TempDir tmp;
    // "i1i3" names squares on the board by the square arithmetic, so it reads as a move.
    const ProcessResult run =
        runEngine(tmp, "e2e4\n  d2d4\r\ngo\ngone\ni1i3\ne7e8q\nprint\nnew\nforce\ne2e4\nprint\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(
        outputIs(run.out, {"Error (no game in progress): e2e4", "Error (no game in progress): d2d4",
                           "Error (no game in progress): go", "Error (no game in progress): gone",
                           "Error (no game in progress): i1i3",
                           "Error (no game in progress): e7e8q", "null", ID, AFTER_E4}));
}

TEST(ProtocolOutput, IdentityNumbersOfSuccessiveBoardsDiffer) {
    TempDir tmp;
    const ProcessResult run =
        runEngine(tmp, "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nnew\nforce\nd2d4\nd7d5\n");
    ASSERT_FALSE(run.timedOut);
    std::vector<std::string> ids;
    ASSERT_TRUE(outputIs(run.out, {ID, ID, ID, ID, ID, ID}, &ids));
    for (std::size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], ids[i - 1]) << "moves " << i << " and " << i + 1;
    }
}

}  // namespace
}  // namespace ostrel::test
