// The WinBoard session where GUIs meet its edges: the result line after "resign", in the same
// flush, in every session; edit mode's piece letters, exactly those the protocol sends.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "ostrel/board/Move.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/search/SearchRequest.h"
#include "support/ChoiceSession.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// Keeps what was written between flushes as one chunk per flush.
class FlushRecorder final : public std::streambuf {
  public:
    std::vector<std::string> chunks;

  protected:
    int_type overflow(int_type c) override {
        pending += traits_type::to_char_type(c);
        return c;
    }
    int sync() override {
        chunks.push_back(pending);
        pending.clear();
        return 0;
    }

  private:
    std::string pending;
};

// A mated side to move gets "go": the engine resigns and names the result, for the side it
// played, with or without the handshake, in one flush.
TEST(WinBoardEdges, ResignIsFollowedByTheResultLineInTheSameFlush) {
    struct Case {
        const char* fen;
        bool handshake;
        const char* result;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", false, "0-1 {White resigns}"},
        {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", true, "0-1 {White resigns}"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", false, "1-0 {Black resigns}"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", true, "1-0 {Black resigns}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.handshake ? ", protover 2" : ""));
        FlushRecorder recorder;
        std::ostream out(&recorder);
        WinBoardOstrel driver(ProtocolChoice::newSearch(), out);
        driver.process("xboard\n");
        if (c.handshake) {
            driver.process("protover 2\n");
        }
        driver.process(std::string("setboard ") + c.fen + "\n");
        recorder.chunks.clear();
        driver.process("go\n");
        ASSERT_EQ(recorder.chunks.size(), 2U) << testing::PrintToString(recorder.chunks);
        EXPECT_EQ(recorder.chunks[1], std::string("resign\r\n") + c.result + "\r\n");
        // The board stays; the next move is answered as ever.
        EXPECT_EQ(driver.getBoard()->getWhiteToMove(), c.result[0] == '0');
    }
}

// The protocol's edit lines put pieces with the letters KQRBNP, in the current colour, and
// empty squares with "x". Any other letter, lower-case ones included, is refused and changes
// nothing.
TEST(WinBoardEdges, EditModeTakesExactlyTheProtocolsLetters) {
    struct Case {
        const char* line;
        bool accepted;
    };
    const Case cases[] = {
        {"Ke8", true},  {"Qd4", true},  {"Rh4", true},  {"Bc4", true},   {"Nb4", true},
        {"Pe4", true},  {"xa2", true},  {"pe4", false}, {"Xa2", false},  {"kd4", false},
        {"qd4", false}, {"nb4", false}, {"Ze4", false}, {".e4", false},  {"#e4", false},
        {"Ke9", false}, {"x", false},   {"Pe", false},  {"Pe4x", false},
    };
    const std::string refusal = "Error (not an edit command, \".\" ends edit mode): ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Session s;
        s.send("xboard");
        s.send("new");
        // White's king and a pawn, then Black's king; the case's piece is Black's.
        for (const char* line : {"edit", "#", "Ke1", "Pa2", "c", "Ke8"}) {
            EXPECT_TRUE(s.send(line).empty()) << line;
        }
        EXPECT_EQ(s.send(c.line), c.accepted ? std::vector<std::string>{}
                                             : std::vector<std::string>{refusal + c.line});
        s.send(".");
        const std::string board = s.choice.getWinBoard()->getBoard()->toString();
        const std::string before =
            "....k...\n........\n........\n........\n........\n........\nP.......\n....K...\n";
        if (!c.accepted) {
            EXPECT_EQ(board, before);
            continue;
        }
        // Black's letters are the lower-case ones.
        const std::size_t sq =
            static_cast<std::size_t>((7 - (c.line[2] - '1')) * 9 + (c.line[1] - 'a'));
        EXPECT_EQ(board[sq], c.line[0] == 'x' ? '.' : static_cast<char>(c.line[0] + 32));
    }
}

// After the handshake "sd N" makes the engine's searches min(N, 4) plies deep until the next
// "new": the move and the nodes of the search at that depth. A protocol-1 session ignores "sd"
// as it always has.
TEST(WinBoardEdges, SdSetsTheDepthAfterTheHandshake) {
    Board board;
    board = board.applyMove(Move("e2e4", board));
    // (Beyond four plies, "sd" asks for the deep search.)
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        SearchRequest request;
        request.depth = depth;
        const SearchResult expected = ProtocolChoice::newSearch()->search(board, request);
        Session s;
        s.send("xboard");
        s.send("protover 2");
        s.send("new");
        EXPECT_TRUE(s.send("sd " + std::to_string(depth)).empty());
        std::vector<std::string> reply = s.send("e2e4");
        ASSERT_EQ(reply.size(), 4U) << testing::PrintToString(reply);
        EXPECT_EQ(reply[1], "# " + std::to_string(expected.nodes));
        EXPECT_EQ(reply[2], "move " + expected.move->toText(board));
    }
    // "new" takes the limit away; without the handshake "sd" is one of the ignored keywords.
    const SearchResult four = ProtocolChoice::newSearch()->search(board, {});
    for (const bool handshake : {true, false}) {
        SCOPED_TRACE(handshake ? "sd, then new" : "protocol 1");
        Session s;
        s.send("xboard");
        if (handshake) {
            s.send("protover 2");
        }
        s.send("new");
        EXPECT_TRUE(s.send("sd 1").empty());
        if (handshake) {
            s.send("new");
        }
        const std::vector<std::string> reply = s.send("e2e4");
        ASSERT_EQ(reply.size(), 4U) << testing::PrintToString(reply);
        EXPECT_EQ(reply[1], (handshake ? "# " : "") + std::to_string(four.nodes));
        EXPECT_EQ(reply[2], "move " + four.move->toText(board));
    }
}

// "sd" without a whole number of 1 or more is refused and changes nothing.
TEST(WinBoardEdges, SdRefusesWhatIsNoDepth) {
    Session s;
    s.send("xboard");
    s.send("protover 2");
    s.send("new");
    s.send("sd 2");
    for (const char* line : {"sd", "sd 0", "sd -1", "sd x", "sd 1.5", "sd 9999999999999999999"}) {
        EXPECT_EQ(s.send(line),
                  std::vector<std::string>{std::string("Error (sd needs a whole number of 1 or "
                                                       "more): ") +
                                           line});
    }
    Board board;
    board = board.applyMove(Move("e2e4", board));
    SearchRequest request;
    request.depth = 2;
    const SearchResult two = ProtocolChoice::newSearch()->search(board, request);
    EXPECT_EQ(s.send("e2e4")[1], "# " + std::to_string(two.nodes));
}

// Where an en passant capture is the only legal move, a session after the handshake plays it,
// taking the pawn as an opponent's capture would; a protocol-1 session resigns as it always has.
TEST(WinBoardEdges, PlaysTheEnPassantCaptureThatIsTheOnlyLegalMoveAfterTheHandshake) {
    const std::string fen = "setboard 5r1k/8/1nn5/2Pp4/4K3/7r/8/8 w - d6 0 1";
    Session before;
    before.send("xboard");
    before.send(fen);
    std::vector<std::string> reply = before.send("go");
    ASSERT_EQ(reply.size(), 3U) << testing::PrintToString(reply);
    EXPECT_EQ(reply[1], "resign");
    EXPECT_EQ(reply[2], "0-1 {White resigns}");

    Session after;
    after.send("xboard");
    after.send("protover 2");
    after.send(fen);
    reply = after.send("go");
    ASSERT_EQ(reply.size(), 3U) << testing::PrintToString(reply);
    EXPECT_EQ(reply[1], "move c5d6");
    EXPECT_EQ(after.choice.getWinBoard()->getBoard()->toString(),
              ".....r.k\n........\n.nnP....\n........\n....K...\n.......r\n........\n........\n");
    // It is an ordinary move of the game: "undo" takes it back.
    after.send("force");
    after.send("undo");
    EXPECT_EQ(after.choice.getWinBoard()->getBoard()->toString(),
              ".....r.k\n........\n.nn.....\n..Pp....\n....K...\n.......r\n........\n........\n");
}

}  // namespace
}  // namespace ostrel::test
