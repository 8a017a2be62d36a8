// The engine's standard output byte for byte, and its log, for "print" and moves in force mode.
// What each kind of line writes is shown in process by the driver's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

const std::string AFTER_E4_E5 = boardText({"rnbqkbnr", "pppp.ppp", "........", "....p...",
                                           "....P...", "........", "PPPP.PPP", "RNBQKBNR"});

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

TEST(ProtocolOutput, MoveOrGoBeforeAnyBoardPlaysOnTheInitialPosition) {
    // As if "new" had come first: the same lines, node counts and moves.
    for (const std::string session : {"e2e4\nd2d4\n", "go\ng1f3\n", "force\ne2e4\ngo\n"}) {
        SCOPED_TRACE(session);
        TempDir tmp;
        const ProcessResult without = runEngine(tmp, "print\n" + session + "print\n");
        const ProcessResult with = runEngine(tmp, "print\nnew\n" + session + "print\n");
        ASSERT_FALSE(without.timedOut || with.timedOut);
        EXPECT_EQ(without.exitStatus, 0);
        EXPECT_TRUE(without.out.starts_with("null\r\n"));
        EXPECT_NE(without.out.find("move "), std::string::npos);
        // Both start their one board at the same point, so even the identity numbers agree.
        EXPECT_EQ(without.out, with.out);
    }
}

}  // namespace
}  // namespace ostrel::test
