// The UCI driver in process, with the real search: the reply to every command, the lines it
// rejects without changing anything, the moves it reads and writes, the scores, and that a game
// through it plays the moves and counts the nodes of the same game through the WinBoard driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "support/ChoiceSession.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// "info depth D score S nodes N nps N time MS[ pv M...]": the depth, the score text, the node
// count, the first move of the line and the whole line.
struct Info {
    int depth = 0;
    std::string score;
    std::uint64_t nodes = 0;
    std::string pv;
    std::vector<std::string> line;
};

Info readInfo(const std::string& line) {
    std::istringstream words(line);
    std::string info, depth, d, score, kind, value, nodes, count, nps, perSecond, time, ms, pv;
    words >> info >> depth >> d >> score >> kind >> value >> nodes >> count >> nps >> perSecond >>
        time >> ms >> pv;
    EXPECT_EQ(info + " " + depth, "info depth") << line;
    EXPECT_TRUE(isDecimal(d) && d[0] != '-') << line;
    EXPECT_EQ(score, "score") << line;
    EXPECT_EQ(nodes, "nodes") << line;
    EXPECT_TRUE(isDecimal(count) && count[0] != '-') << line;
    EXPECT_EQ(nps, "nps") << line;
    EXPECT_TRUE(isDecimal(perSecond) && perSecond[0] != '-') << line;
    EXPECT_EQ(time, "time") << line;
    EXPECT_TRUE(isDecimal(ms) && ms[0] != '-') << line;
    EXPECT_TRUE(pv.empty() || pv == "pv") << line;
    Info read{isDecimal(d) ? std::stoi(d) : 0,
              kind + " " + value,
              isDecimal(count) ? std::stoull(count) : 0,
              "",
              {}};
    for (std::string move; words >> move;) {
        read.line.push_back(move);
    }
    EXPECT_EQ(pv.empty(), read.line.empty()) << line;
    read.pv = read.line.empty() ? "" : read.line.front();
    return read;
}

TEST(UciOstrel, AnswersTheHandshakeAndTheQuietCommands) {
    Session s;
    const std::vector<std::string> id = s.send("uci");
    ASSERT_EQ(id.size(), 5U);
    EXPECT_TRUE(id[0].starts_with("id name ostrel ")) << id[0];
    EXPECT_GT(id[0].size(), std::string("id name ostrel ").size());
    EXPECT_TRUE(id[1].starts_with("id author ")) << id[1];
    EXPECT_EQ(id[2], "option name Search type combo default classic var classic var deep");
    EXPECT_EQ(id[3], "option name Hash type spin default 16 min 1 max 1024");
    EXPECT_EQ(id[4], "uciok");
    EXPECT_EQ(s.send("isready"), std::vector<std::string>{"readyok"});
    // A second "uci" is answered again.
    EXPECT_EQ(s.send("uci").size(), 5U);
    for (const char* quiet :
         {"ucinewgame", "debug on", "debug off", "setoption name Hash value 16",
          "setoption name Ponder", "register later", "register name A code 1", "stop", "ponderhit",
          "", " \t\r", "position startpos", "position startpos moves"}) {
        EXPECT_TRUE(s.send(quiet).empty()) << quiet;
    }
    EXPECT_EQ(s.board().toString(), Board().toString());
    EXPECT_TRUE(s.send("quit", false).empty());
}

// Each line gets one "info string" line naming what is wrong, and the board, the side to move
// and the search's count stay as they were.
TEST(UciOstrel, RejectsMalformedLinesAndChangesNothing) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"foo", "unknown command"},
        {"Go", "unknown command"},
        {"xboard", "unknown command"},
        {"e2e4", "unknown command"},
        {"uci now", "uci takes no arguments"},
        {"isready 1", "isready takes no arguments"},
        {"ucinewgame x", "ucinewgame takes no arguments"},
        {"stop now", "stop takes no arguments"},
        {"quit now", "quit takes no arguments"},
        {"debug", "debug takes on or off"},
        {"debug maybe", "debug takes on or off"},
        {"setoption", "setoption takes name"},
        {"setoption value 1", "setoption takes name"},
        {"register", "register takes later"},
    };
    UciSession s;
    s.send("position startpos moves e2e4 e7e5");
    const std::string board = s.board().toString();
    const std::uint64_t nodes = s.nodes();
    for (const Case& c : cases) {
        const std::vector<std::string> reply = s.send(c.line);
        ASSERT_EQ(reply.size(), 1U) << c.line << ": " << testing::PrintToString(reply);
        EXPECT_TRUE(reply[0].starts_with("info string " + std::string(c.reason)))
            << c.line << ": " << reply[0];
        EXPECT_TRUE(reply[0].ends_with(c.line)) << reply[0];
        EXPECT_EQ(s.board().toString(), board) << c.line;
        EXPECT_TRUE(s.board().getWhiteToMove()) << c.line;
        EXPECT_EQ(s.nodes(), nodes) << c.line;
    }
}

// A refused "position" line gets one "info string" line naming what is wrong, and leaves no
// position: "go" then answers "bestmove 0000" without a search, until a position is accepted.
TEST(UciOstrel, RefusedPositionLeavesNoPosition) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"position", "position takes startpos or fen"},
        {"position e2e4", "position takes startpos or fen"},
        {"position startpos e2e4", "expected moves after the position"},
        {"position startpos moves e2e5", "not a legal move here: e2e5"},
        {"position startpos moves e7e5", "not a legal move here: e7e5"},
        {"position startpos moves e2e4 e2e4", "not a legal move here: e2e4"},
        {"position startpos moves e2e4q", "not a legal move here: e2e4q"},
        {"position startpos moves e1g1", "not a legal move here: e1g1"},
        {"position startpos moves e2", "not a legal move here: e2"},
        {"position startpos moves e2e4e", "not a legal move here: e2e4e"},
        {"position startpos moves i2i4", "not a legal move here: i2i4"},
        {"position startpos moves 0000", "not a legal move here: 0000"},
        {"position fen", "illegal position"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "illegal position"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
         "illegal position"},
        {"position fen 8/P7/8/8/8/8/k7/7K w - - 0 1 moves a7a8k", "not a legal move here: a7a8k"},
    };
    UciSession s;
    const std::string noPosition =
        "info string no position to search, as the last position line was refused: go";
    for (const Case& c : cases) {
        s.send("position startpos moves e2e4 e7e5");
        const std::uint64_t nodes = s.nodes();
        const std::vector<std::string> reply = s.send(c.line);
        ASSERT_EQ(reply.size(), 1U) << c.line << ": " << testing::PrintToString(reply);
        EXPECT_TRUE(reply[0].starts_with("info string " + std::string(c.reason)))
            << c.line << ": " << reply[0];
        EXPECT_TRUE(reply[0].ends_with(c.line)) << reply[0];
        EXPECT_FALSE(s.choice.getUci()->getBoard().has_value()) << c.line;
        // Neither "ucinewgame" nor "isready" brings a position back; "go infinite" holds its
        // reply for "stop" as ever.
        EXPECT_TRUE(s.send("ucinewgame").empty());
        EXPECT_EQ(s.send("isready"), std::vector<std::string>{"readyok"});
        EXPECT_EQ(s.send("go"), (std::vector<std::string>{noPosition, "bestmove 0000"}));
        EXPECT_EQ(s.send("go infinite"), std::vector<std::string>{noPosition + " infinite"});
        EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove 0000"});
        EXPECT_EQ(s.nodes(), nodes) << c.line;
    }
    // The next accepted position is searched.
    EXPECT_TRUE(s.send("position startpos").empty());
    EXPECT_EQ(s.send("go").back(), "bestmove e2e4");
    // A reason that quotes the FEN's text quotes it escaped once.
    EXPECT_EQ(s.send("position fen 8/8/8/8/8/8/8/\xe9 w - - 0 1"),
              std::vector<std::string>{"info string illegal position (the placement holds "
                                       "\"\\xe9\", which is neither a piece letter nor a digit "
                                       "1-8): position fen 8/8/8/8/8/8/8/\\xe9 w - - 0 1"});
}

TEST(UciOstrel, SearchesTheInitialPositionBeforeAnyPosition) {
    UciSession s;
    const std::vector<std::string> reply = s.send("go");
    ASSERT_EQ(reply.size(), 2U) << testing::PrintToString(reply);
    const Info info = readInfo(reply[0]);
    // The root value of the initial position is -0.2.
    EXPECT_EQ(info.score, "cp -20");
    EXPECT_EQ(info.nodes, s.nodes());
    EXPECT_EQ(info.pv, "e2e4");
    EXPECT_EQ(reply[1], "bestmove e2e4");
    // "go" does not play the move on the driver's board.
    EXPECT_EQ(s.board().toString(), Board().toString());
}

// Time, node and mate limits are accepted and give the four-ply search's reply, as does a depth
// of four, with the nodes of that search alone. (A depth beyond four is the deep search's.)
TEST(UciOstrel, AcceptsEveryLimitOfGoAndSearchesTheSame) {
    UciSession s;
    s.send("position startpos moves e2e4 e7e5 d2d4");
    const std::vector<std::string> plain = withoutTimes(s.send("go"));
    for (const char* line :
         {"go wtime 300000 btime 300000 winc 0 binc 0 movestogo 40", "go wtime -5 btime 10",
          "go depth 4", "go nodes 1000", "go movetime 50", "go mate 3", "go depth 4 movetime 1"}) {
        EXPECT_EQ(withoutTimes(s.send(line)), plain) << line;
    }
    EXPECT_EQ(plain.back(), "bestmove d8h4");
}

// "go ponder" keeps its bestmove until "stop" or "ponderhit". A new "go" first writes the
// bestmove still held. ("go infinite" is the deep search's, on a thread of its own.)
TEST(UciOstrel, HoldsTheBestMoveOfPonderSearches) {
    UciSession s;
    std::vector<std::string> reply = s.send("go ponder");
    ASSERT_EQ(reply.size(), 1U);
    EXPECT_EQ(readInfo(reply[0]).pv, "e2e4");
    EXPECT_EQ(s.send("isready"), std::vector<std::string>{"readyok"});
    EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove e2e4"});
    EXPECT_TRUE(s.send("stop").empty());
    EXPECT_TRUE(s.send("ponderhit").empty());

    s.send("position startpos moves e2e4");
    EXPECT_EQ(s.send("go ponder wtime 100 btime 100").size(), 1U);
    EXPECT_EQ(s.send("ponderhit"), std::vector<std::string>{"bestmove e7e5"});
    EXPECT_EQ(s.send("go ponder").size(), 1U);
    EXPECT_EQ(s.send("stop"), std::vector<std::string>{"bestmove e7e5"});

    EXPECT_EQ(s.send("go ponder").size(), 1U);
    reply = s.send("go");
    ASSERT_EQ(reply.size(), 3U);
    EXPECT_EQ(reply[0], "bestmove e7e5");
    EXPECT_EQ(reply[2], "bestmove e7e5");
}

// Moves in long algebraic notation: castling as the king's move, promotions with their letter,
// and an en passant capture only right after the double step.
TEST(UciOstrel, ReadsCastlingPromotionsAndEnPassant) {
    struct Case {
        const char* moves;
        const char* boardAfter;
    };
    const Case cases[] = {
        {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
         "r.bqkb.r\npppp.ppp\n..n..n..\n....p...\n..B.P...\n.....N..\nPPPP.PPP\nRNBQ.RK.\n"},
        {"a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8n",
         "N..qkbnr\n..pppppp\n..n.....\n........\n........\n........\n.PPPPPPP\nRNBQKBNR\n"},
        {"a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q",
         "Q..qkbnr\n..pppppp\n..n.....\n........\n........\n........\n.PPPPPPP\nRNBQKBNR\n"},
        {"e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr\n.pp.pppp\np..P....\n........\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"fen 8/P7/8/8/8/8/k7/7K w - - 0 1 moves a7a8n",
         "N.......\n........\n........\n........\n........\n........\nk.......\n.......K\n"},
        // The FEN's en passant square allows the capture.
        {"fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3 moves e5f6",
         "rnbqkbnr\nppp.p.pp\n.....P..\n...p....\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1",
         "....k...\n........\n........\n........\n........\n........\n........\n.....RK.\n"},
    };
    for (const Case& c : cases) {
        UciSession s;
        const std::string moves = c.moves;
        const std::string line =
            moves.starts_with("fen ") ? "position " + moves : "position startpos moves " + moves;
        EXPECT_TRUE(s.send(line).empty()) << line;
        EXPECT_EQ(s.board().toString(), c.boardAfter) << c.moves;
    }
    // The same capture a move late is refused.
    UciSession late;
    const std::vector<std::string> reply =
        late.send("position startpos moves e2e4 d7d5 e4e5 f7f5 a2a3 a7a6 e5f6");
    ASSERT_EQ(reply.size(), 1U);
    EXPECT_TRUE(reply[0].starts_with("info string not a legal move here: e5f6")) << reply[0];
}

// The engine's own promotion is to a queen, written with its letter.
TEST(UciOstrel, WritesTheEnginesPromotionWithItsLetter) {
    UciSession s;
    s.send("position fen 8/P7/8/8/8/8/k7/7K w - - 0 1");
    const std::vector<std::string> reply = s.send("go");
    ASSERT_EQ(reply.size(), 2U);
    EXPECT_EQ(readInfo(reply[0]).pv, "a7a8q");
    EXPECT_EQ(reply[1], "bestmove a7a8q");
}

// Mating: "score mate 1" when the opponent has no reply, "mate 2" when the mate comes with the
// next move. Mated: "mate -1" while a valid move remains, which is played though the search
// keeps none (UCI has no resignation), and "bestmove 0000" with "mate 0" when none remains.
TEST(UciOstrel, WritesMatesAndTheNullMove) {
    struct Case {
        const char* position;
        const char* score;
        const char* bestMove;
    };
    const Case cases[] = {
        {"startpos moves f2f3 e7e5 g2g4", "mate 1", "d8h4"},
        {"startpos moves f2f3 e7e5 g2g4 d8h4", "mate 0", "0000"},
        // Rb1-g1 and then Ra6-h6.
        {"fen 8/7k/R7/8/8/8/8/KR6 w - - 0 1", "mate 2", "b1g1"},
        // Every white move is met by a mate; the first valid one is played.
        {"fen 8/8/8/8/8/1q6/2k4P/K7 w - - 0 1", "mate -1", "h2h3"},
    };
    UciSession s;
    for (const Case& c : cases) {
        s.send(std::string("position ") + c.position);
        const std::vector<std::string> reply = s.send("go");
        ASSERT_EQ(reply.size(), 2U) << c.position;
        const Info info = readInfo(reply[0]);
        EXPECT_EQ(info.score, c.score) << c.position;
        EXPECT_EQ(info.pv, std::string(c.bestMove) == "0000" ? "" : c.bestMove) << c.position;
        EXPECT_EQ(reply[1], std::string("bestmove ") + c.bestMove) << c.position;
    }
}

// The first non-empty line decides by its first word: a command only UCI has makes a UCI
// session. A UCI session writes no identity numbers and no node count lines.
TEST(ProtocolChoice, TakesTheFirstNonEmptyLine) {
    struct Case {
        std::vector<const char*> lines;
        bool uci;
    };
    const Case cases[] = {
        {{"uci"}, true},
        {{"", " \t", "uci"}, true},
        {{" uci\r"}, true},
        {{"uci x"}, true},
        {{"ucinewgame"}, true},
        {{"isready", "uci"}, true},
        {{"setoption name Hash value 32", "isready"}, true},
        {{"position startpos"}, true},
        {{"register later"}, true},
        {{"debug off"}, true},
        {{"\tdebug\ton"}, true},
        {{"xboard"}, false},
        {{"new"}, false},
        {{"UCI"}, false},
        {{"ucix"}, false},
        {{"protover 2"}, false},
        {{"go"}, false},
        {{"stop"}, false},
        {{"e2e4 uci"}, false},
    };
    for (const Case& c : cases) {
        Session s;
        for (const char* line : c.lines) {
            s.send(line);
        }
        EXPECT_EQ(s.choice.getUci() != nullptr, c.uci) << c.lines.back();
        EXPECT_EQ(s.choice.getWinBoard() != nullptr, !c.uci) << c.lines.back();
    }
    Session uci;
    uci.send("uci");
    uci.send("position startpos moves e2e4");
    for (const std::string& line : uci.send("go")) {
        EXPECT_FALSE(isDecimal(line)) << line;
    }
    Session winBoard;
    winBoard.send("new");
    const std::vector<std::string> reply = winBoard.send("go");
    ASSERT_EQ(reply.size(), 3U);
    EXPECT_TRUE(isDecimal(reply[0]));
    EXPECT_EQ(reply[1], "move e2e4");
}

// Self-play for 24 plies: UCI "position startpos moves ..." and "go" before each ply, against
// one WinBoard session answering "go" after "go". The same moves, and each UCI search counts
// the nodes by which the WinBoard session's cumulative count grows.
TEST(UciOstrel, PlaysTheGameOfTheWinBoardDriverNodeForNode) {
    Session winBoard;
    winBoard.send("new");
    UciSession uci;
    std::string moves;
    std::uint64_t previousCount = 0;
    for (int ply = 0; ply < 24; ++ply) {
        const std::string searched = winBoard.choice.getWinBoard()->getBoard()->toString();
        const std::vector<std::string> wb = winBoard.send("go");
        ASSERT_EQ(wb.size(), 3U) << "ply " << ply << ": " << testing::PrintToString(wb);
        ASSERT_TRUE(isDecimal(wb[0]));
        ASSERT_TRUE(wb[1].starts_with("move "));
        const std::string played = wb[1].substr(std::string_view("move ").size());
        const std::uint64_t count = std::stoull(wb[0]);

        EXPECT_TRUE(
            uci.send("position startpos" + (moves.empty() ? "" : " moves" + moves)).empty());
        const std::vector<std::string> reply = uci.send("go");
        ASSERT_EQ(reply.size(), 2U) << "ply " << ply;
        const Info info = readInfo(reply[0]);
        EXPECT_EQ(reply[1], "bestmove " + played) << "ply " << ply;
        EXPECT_EQ(info.pv, played);
        EXPECT_EQ(info.nodes, count - previousCount) << "ply " << ply;
        previousCount = count;
        moves.append(" ").append(played);
    }
}

// Throws from the search, to show how a failure ends a UCI session.
class FailingStrategy final : public Strategy {
  public:
    SearchResult search(const Board&, const SearchRequest&) override {
        throw std::runtime_error("the search broke");
    }
};

TEST(UciOstrel, ReportsAFailureAsInfoStringsAndStops) {
    Session s;
    s.replacement = std::make_unique<FailingStrategy>();
    std::string input = "uci\ngo\nisready\n";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(CommandLoop(nullptr).run(in, s.choice), 1);
    std::fclose(in);
    const std::vector<std::string> lines = splitCrLf(s.out.str());
    ASSERT_EQ(lines.size(), 7U) << s.out.str();
    EXPECT_EQ(lines[4], "uciok");
    EXPECT_EQ(lines[5], "info string Error (failure): the search broke");
    EXPECT_EQ(lines[6], "info string     while handling the line \"go\"");
}

// Quoted text is escaped and cut as in every reply, and a line too long to keep changes nothing.
TEST(UciOstrel, QuotesEscapedAndRefusesOverlongLines) {
    UciSession s;
    std::vector<std::string> reply = s.send("foo\rbestmove\x01 e2e4");
    ASSERT_EQ(reply.size(), 1U);
    EXPECT_EQ(reply[0], "info string unknown command: foo\\rbestmove\\x01 e2e4");
    reply = s.send("position startpos moves e2e4 " + std::string(100, 'e'));
    ASSERT_EQ(reply.size(), 1U);
    EXPECT_TRUE(reply[0].ends_with("...")) << reply[0];
    EXPECT_LT(reply[0].size(), 250U);

    Session loop;
    const std::string start = "position startpos moves e2e4 ";
    std::string input = "uci\n" + start + std::string(200, 'x') + "\ngo\n";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(CommandLoop(nullptr).run(in, loop.choice, 64), 0);
    std::fclose(in);
    const std::vector<std::string> lines = splitCrLf(loop.out.str());
    ASSERT_EQ(lines.size(), 8U) << loop.out.str();
    EXPECT_EQ(lines[5],
              "info string line too long: " + start + std::string(64 - start.size(), 'x') + "...");
    // The position was not set: White is still to move.
    EXPECT_EQ(lines[7], "bestmove e2e4");
}

}  // namespace
}  // namespace ostrel::test
