// UCI's "go" as GUIs send it: every "go" gets exactly one "bestmove"; an argument that does not
// read is named in one "info string" line and the search runs as for a plain "go"; the en
// passant capture that is a position's only legal move is played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChoiceSession.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

TEST(UciGo, UnreadableArgumentsAreNamedAndTheSearchRuns) {
    struct Case {
        const char* line;
        std::vector<const char*> reasons;
    };
    const Case cases[] = {
        {"go wtime 99999999999999999999", {"wtime takes a whole number"}},
        {"go movetime 1000000000000000000", {"movetime takes a whole number"}},
        {"go depth", {"depth takes a whole number"}},
        {"go nodes 1e9", {"nodes takes a whole number"}},
        {"go bogus 3", {"unknown argument of go: bogus 3"}},
        {"go wtime x btime 1000", {"wtime takes a whole number"}},
        {"go depth movetime 100", {"depth takes a whole number"}},
        {"go foo winc 5 bar", {"unknown argument of go: foo", "unknown argument of go: bar"}},
        {"go wtime -1500 btime 0 winc 0 binc 0 movestogo 40 nodes 5 mate 3", {}},
    };
    UciSession plain;
    plain.send("position startpos moves e2e4");
    const std::vector<std::string> search = plain.send("go");
    ASSERT_EQ(search.size(), 2U);
    ASSERT_EQ(search[1], "bestmove e7e5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UciSession s;
        s.send("position startpos moves e2e4");
        const std::vector<std::string> reply = s.send(c.line);
        ASSERT_EQ(reply.size(), c.reasons.size() + 2) << testing::PrintToString(reply);
        for (std::size_t i = 0; i < c.reasons.size(); ++i) {
            EXPECT_EQ(reply[i], std::string("info string ") + c.reasons[i] + ": " + c.line);
        }
        // The same search as a plain "go", node for node.
        EXPECT_EQ(reply[c.reasons.size()], search[0]);
        EXPECT_EQ(reply.back(), search[1]);
    }
}

// A bad argument does not cancel "infinite" or "ponder": the bestmove line still waits.
TEST(UciGo, AHeldSearchWithABadArgumentStillWaitsForStop) {
    UciSession s;
    const std::vector<std::string> reply = s.send("go infinite depth x");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    EXPECT_EQ(reply[0], "info string depth takes a whole number: go infinite depth x");
    EXPECT_TRUE(reply[1].starts_with("info depth 4 score "));
    EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove e2e4"});
}

// White, in check from the pawn that has just made its double step, has one legal move: the en
// passant capture, which the engine's own rules do not list. It is played, and the info line
// gives no score, as the search did not look at it.
TEST(UciGo, PlaysTheEnPassantCaptureThatIsTheOnlyLegalMove) {
    UciSession s;
    s.send("position fen 5r1k/8/1nn5/2Pp4/4K3/7r/8/8 w - d6 0 1");
    std::vector<std::string> reply = s.send("go");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    EXPECT_TRUE(reply[0].starts_with("info depth 4 nodes ")) << reply[0];
    EXPECT_TRUE(reply[0].ends_with(" pv c5d6")) << reply[0];
    EXPECT_EQ(reply[1], "bestmove c5d6");
    // The same position reached by moves.
    s.send("position fen 5r1k/3p4/1nn5/2P5/4K3/7r/8/8 b - - 0 1 moves d7d5");
    EXPECT_EQ(s.send("go").back(), "bestmove c5d6");
    // Without the double step just played, White has no legal move at all.
    s.send("position fen 5r1k/8/1nn5/2Pp4/4K3/7r/8/8 w - - 0 1");
    EXPECT_EQ(s.send("go").back(), "bestmove 0000");
    // Where other moves are legal, the en passant capture is not the engine's choice.
    s.send("position fen 4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1");
    reply = s.send("go");
    EXPECT_TRUE(reply[0].starts_with("info depth 4 score ")) << reply[0];
    EXPECT_NE(reply.back(), "bestmove c5d6");
}

}  // namespace
}  // namespace ostrel::test
