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
    EXPECT_EQ(run.out, "null\r\n" + INITIAL_BOARD_TEXT + "\r\n");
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

// A protocol 2 session through the binary: the feature line, a position set up with an en
// passant square, the capture, take-backs, and the pong after all of it.
TEST(ProtocolOutput, ProtocolTwoSessionSetsUpTakesBackAndPongsLast) {
    TempDir tmp;
    const ProcessResult run =
        runEngine(tmp,
                  "xboard\nprotover 2\naccepted ping\naccepted debug\nnew\n"
                  "setboard rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3\nforce\n"
                  "d5e6\nprint\nundo\nremove\nping 7\nquit\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> lines = splitCrLf(run.out);
    ASSERT_EQ(lines.size(), 7u) << shown(run.out);
    EXPECT_EQ(lines[0], FEATURES);
    for (const std::size_t i : {1u, 2u, 4u}) {
        EXPECT_TRUE(lines[i].starts_with("# ") && isDecimal(lines[i].substr(2))) << lines[i];
    }
    // The capture took the pawn that had just passed e6.
    EXPECT_EQ(lines[3], boardText({"rnbqkbnr", "pppp.ppp", "....P...", "........", "........",
                                   "........", "PPP.PPPP", "RNBQKBNR"}));
    EXPECT_EQ(lines[5], "Error (not enough moves to take back): remove");
    EXPECT_EQ(lines[6], "pong 7");
}

// "ping" after a move waits for the engine's answer to it.
TEST(ProtocolOutput, PongComesAfterTheSearchBeforeIt) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, "new\ne2e4\nping 9\ngo\nping 10\n");
    ASSERT_FALSE(run.timedOut);
    const std::vector<std::string> lines = splitCrLf(run.out);
    ASSERT_EQ(lines.size(), 9u) << shown(run.out);
    EXPECT_TRUE(lines[2].starts_with("move ")) << lines[2];
    EXPECT_EQ(lines[4], "pong 9");
    EXPECT_TRUE(lines[6].starts_with("move ")) << lines[6];
    EXPECT_EQ(lines[8], "pong 10");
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
