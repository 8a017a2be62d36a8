// UCI's "go" as GUIs send it: every "go" gets exactly one "bestmove"; an argument that does not
// read is named in one "info string" line and the search runs as for a plain "go"; the en
// passant capture that is a position's only legal move is played.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrel/board/Move.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/search/SearchRequest.h"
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
        {"go depth", {"depth takes a whole number of 1 or more"}},
        {"go depth 0", {"depth takes a whole number of 1 or more"}},
        {"go depth -2", {"depth takes a whole number of 1 or more"}},
        {"go nodes 1e9", {"nodes takes a whole number"}},
        {"go bogus 3", {"unknown argument of go: bogus 3"}},
        {"go wtime x btime 1000", {"wtime takes a whole number"}},
        {"go depth movetime 100", {"depth takes a whole number of 1 or more"}},
        {"go wtime 100 200", {"unknown argument of go: 200"}},
        {"go searchmoves", {"searchmoves names no legal move here, so every move is searched"}},
        {"go searchmoves e2e4 d2d4",
         {"searchmoves: not a legal move here: e2e4", "searchmoves: not a legal move here: d2d4",
          "searchmoves names no legal move here, so every move is searched"}},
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
        EXPECT_EQ(withoutTimes(reply[c.reasons.size()]), withoutTimes(search[0]));
        EXPECT_EQ(reply.back(), search[1]);
    }
}

// A bad argument does not cancel "ponder": the bestmove line still waits. ("go infinite" is
// the deep search's.)
TEST(UciGo, AHeldSearchWithABadArgumentStillWaitsForStop) {
    UciSession s;
    const std::vector<std::string> reply = s.send("go ponder depth x");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    EXPECT_EQ(reply[0], "info string depth takes a whole number of 1 or more: go ponder depth x");
    EXPECT_TRUE(reply[1].starts_with("info depth 4 score "));
    EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove e2e4"});
}

// "go depth N" searches N plies up to four: the move and the nodes of the search at that depth,
// a weaker engine for the lower levels; four is the plain "go", node for node. (Deeper is the
// deep search's.)
TEST(UciGo, DepthSearchesThatManyPliesUpToFour) {
    const char* const position = "position startpos moves e2e4 e7e5 g1f3 b8c6";
    Board board;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
        board = board.applyMove(Move(move, board));
    }
    UciSession plain;
    plain.send(position);
    const std::vector<std::string> four = plain.send("go");
    std::uint64_t previousNodes = 0;
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        SearchRequest request;
        request.depth = depth;
        const SearchResult expected = ProtocolChoice::newSearch()->search(board, request);
        UciSession s;
        s.send(position);
        const std::vector<std::string> reply = s.send("go depth " + std::to_string(depth));
        ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
        const int plies = depth;
        EXPECT_TRUE(reply[0].starts_with("info depth " + std::to_string(plies) + " score "))
            << reply[0];
        EXPECT_NE(reply[0].find(" nodes " + std::to_string(expected.nodes) + " "),
                  std::string::npos)
            << reply[0];
        EXPECT_EQ(reply[1], "bestmove " + expected.move->toText(board));
        EXPECT_GT(expected.nodes, previousNodes);
        previousNodes = expected.nodes;
        if (depth == 4) {
            EXPECT_EQ(withoutTimes(reply), withoutTimes(four));
        }
    }
}

// "searchmoves" restricts the root to the legal moves it names: the move is the best of them,
// found in fewer nodes. Words that are no legal move are named and left out.
TEST(UciGo, SearchmovesRestrictsTheRootMoves) {
    UciSession s;
    EXPECT_EQ(s.send("go").back(), "bestmove e2e4");
    const std::vector<std::string> all = s.send("go");
    std::vector<std::string> reply = s.send("go searchmoves a2a3 h2h4");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    const std::string best = reply[1];
    EXPECT_TRUE(best == "bestmove a2a3" || best == "bestmove h2h4") << best;
    EXPECT_LT(reply[0].size(), all[0].size() + 10);
    reply = s.send("go depth 2 searchmoves g1f3 e2e5 ponder");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    EXPECT_EQ(reply[0],
              "info string searchmoves: not a legal move here: e2e5: go depth 2 searchmoves g1f3 "
              "e2e5 ponder");
    EXPECT_TRUE(reply[1].starts_with("info depth 2 score ")) << reply[1];
    EXPECT_NE(reply[1].find(" pv g1f3 "), std::string::npos) << reply[1];
    EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove g1f3"});
    // One move named is the move played, however poor.
    s.send("position startpos moves e2e4 d7d5");
    EXPECT_EQ(s.send("go searchmoves e4e5").back(), "bestmove e4e5");
    // An en passant capture named is played when no other move named is: the search does not
    // look at it.
    s.send("position startpos moves e2e4 a7a6 e4e5 d7d5");
    reply = s.send("go searchmoves e5d6");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    EXPECT_TRUE(reply[0].starts_with("info depth 4 nodes ")) << reply[0];
    EXPECT_EQ(reply[1], "bestmove e5d6");
    EXPECT_EQ(s.send("go searchmoves e5d6 a2a3").back(), "bestmove a2a3");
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
