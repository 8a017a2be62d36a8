// The command loop around the xboard driver: it reads a stream's lines until "quit" or the end,
// refuses overlong lines and reports a failure from below with the line being handled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/io/LineReader.h"
#include "support/Boards.h"
#include "support/OutputLines.h"
#include "support/ScriptedDriver.h"

namespace ostrel::test {
namespace {

// The command loop reads the lines of a stream, hands them over one by one and stops at "quit".
TEST(CommandLoop, HandlesInputUntilQuit) {
    Driver d;
    EXPECT_EQ(runOn(d, "xboard\nnew\nforce\ne2e4\ne7e5\nprint\nquit\nprint\n"), 0);
    EXPECT_TRUE(
        linesMatch(Driver::split(d.out.str()), {ID, ID, afterMoves({"e2e4", "e7e5"}).toString()}));
}

TEST(CommandLoop, HandlesAnUnfinishedLastLineAtEndOfInput) {
    Driver d;
    EXPECT_EQ(runOn(d, "new\nforce\ne2e4\nprint"), 0);
    EXPECT_TRUE(linesMatch(Driver::split(d.out.str()), {ID, afterMoves({"e2e4"}).toString()}));
}

// A failure below the driver ends the loop with a diagnostic and a non-zero result.
TEST(CommandLoop, ReportsAFailureAndStops) {
    Driver d;
    d.strategy->failure = "the search broke";
    EXPECT_EQ(runOn(d, "new\ngo\nprint\n"), 1);
    const std::vector<std::string> lines = Driver::split(d.out.str());
    // The search failed before it could report: the diagnostic comes first.
    ASSERT_GE(lines.size(), 1U);
    EXPECT_NE(lines[0].find("the search broke"), std::string::npos) << lines[0];
    // Nothing after the failing line is handled.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("rnbqkbnr"), std::string::npos);
    }
}

// A line of the longest length allowed is handled; one byte more and the line gets one reply
// quoting its first 80 characters, and changes nothing, whatever commands it holds past what
// is kept.
TEST(CommandLoop, RefusesOverlongLinesAndChangesNothing) {
    const std::string longest = "e7e5" + std::string(LineReader::MAX_LINE - 4, 'x');
    const std::string overlong = " \te7e5" + std::string(LineReader::MAX_LINE, 'x') + " go quit";
    Driver d;
    EXPECT_EQ(runOn(d, "new\nforce\ne2e4\n" + overlong + "\nprint\n" + longest + "\nprint\n"), 0);
    EXPECT_TRUE(
        linesMatch(Driver::split(d.out.str()),
                   {ID, "Error (line too long): e7e5" + std::string(76, 'x') + "...",
                    afterMoves({"e2e4"}).toString(), ID, afterMoves({"e2e4", "e7e5"}).toString()}));
    EXPECT_TRUE(d.strategy->seen.empty());
    EXPECT_TRUE(d.driver->getForceModeOn());
}

// The failure report quotes the failing line as replies do.
TEST(CommandLoop, FailureReportQuotesTheLineEscaped) {
    Driver d;
    d.strategy->failure = "the search broke";
    EXPECT_EQ(runOn(d, "new\ngo\r\x01" + std::string(200, 'y') + "\n"), 1);
    const std::vector<std::string> lines = Driver::split(d.out.str());
    const std::string quoted = "go\\r\\x01" + std::string(76, 'y') + "...";
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[1], "    while handling the line \"" + quoted + "\"");
}
}  // namespace
}  // namespace ostrel::test
