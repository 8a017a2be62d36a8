// The xboard driver's commands beyond the core ones: the handshake and its debug comments,
// ping, setboard, edit mode and taking moves back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Position.h"
#include "ostrel/io/LineText.h"
#include "support/Boards.h"
#include "support/OutputLines.h"
#include "support/ScriptedDriver.h"

namespace ostrel::test {
namespace {

using namespace std::string_literals;

TEST(WinBoardOstrel, HandshakeDeclaresFeaturesAndTurnsNumbersIntoComments) {
    for (const char* line : {"protover 2\n", "protover 3\n", " protover 10\r\n"}) {
        SCOPED_TRACE(line);
        Driver d({"e7e5", "d7d5"});
        EXPECT_TRUE(linesMatch(d.send("xboard\n"), {}));
        EXPECT_TRUE(linesMatch(d.send(line), {FEATURES}));
        // The GUI's answers to each feature are silent.
        for (const char* answer : {"accepted ping\n", "accepted debug\n", "rejected usermove\n"}) {
            EXPECT_TRUE(linesMatch(d.send(answer), {}));
        }
        d.send("new\n");
        const std::vector<std::string> lines = d.send("e2e4\n");
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].substr(0, 2), "# ");
        EXPECT_TRUE(isDecimal(lines[0].substr(2))) << lines[0];
        EXPECT_EQ(lines[1], std::string("# ") + COUNT_LINE);
        EXPECT_EQ(lines[2], "move e7e5");
        EXPECT_EQ(lines[3], "# " + d.identity());
        // Refused, the comments stop: bare numbers again.
        EXPECT_TRUE(linesMatch(d.send("rejected debug\n"), {}));
        EXPECT_TRUE(linesMatch(d.send("g1f3\n"), {ID, COUNT_LINE, "move d7d5", ID}));
    }
    // Protocol version 1, or no number: no reply, and the numbers stay bare.
    for (const char* line : {"protover 1\n", "protover\n", "protover two\n", "protover 0\n"}) {
        SCOPED_TRACE(line);
        Driver d({"e7e5"});
        EXPECT_TRUE(linesMatch(d.send(line), {}));
        d.send("new\n");
        EXPECT_TRUE(linesMatch(d.send("e2e4\n"), {ID, COUNT_LINE, "move e7e5", ID}));
    }
}

TEST(WinBoardOstrel, PingIsAnsweredWithItsNumber) {
    Driver d({"e7e5"});
    EXPECT_TRUE(linesMatch(d.send("ping 5\n"), {"pong 5"}));
    d.send("new\n");
    // The search of the move before it comes first.
    EXPECT_TRUE(linesMatch(d.send("e2e4\n"), {ID, COUNT_LINE, "move e7e5", ID}));
    EXPECT_TRUE(linesMatch(d.send("ping 6\r\n"), {"pong 6"}));
    EXPECT_TRUE(linesMatch(d.send("ping -1\n"), {"pong -1"}));
    // The number comes back as it was sent, up to the digit limit of every number read.
    const std::string longest = "-0" + std::string(LineText::MAX_DIGITS - 1, '9');
    EXPECT_TRUE(linesMatch(d.send("ping " + longest + "\n"), {"pong " + longest}));
    const std::string before = d.identity();
    for (const std::string& bad : {"ping"s, "ping x"s, "ping 1 2"s, "ping -"s,
                                   "ping 1" + std::string(LineText::MAX_DIGITS, '0')}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(linesMatch(d.send(bad + "\n"), {"Error (ping needs a number): " + bad}));
    }
    EXPECT_EQ(d.identity(), before);
    EXPECT_EQ(d.strategy->seen.size(), 1u);
}

// "option" after the handshake sets the one option the engine declares; an option it does not
// have, or a form that does not read, gets an Error naming what is wrong and changes nothing:
// the four-ply search (here the scripted one) still plays.
TEST(WinBoardOstrel, OptionRefusalsNameWhatIsWrong) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const std::string searchValues = "option Search takes classic or deep";
    const std::string needsName = "option needs NAME=VALUE";
    for (const Case& c :
         {Case{"option Bogus=1", "unknown option Bogus, the one option is Search"},
          Case{"option Bogus", "unknown option Bogus, the one option is Search"},
          Case{"option search=deep", "unknown option search, the one option is Search"},
          Case{"option", needsName}, Case{"option =deep", needsName},
          Case{"option  = deep", needsName}, Case{"option Search", searchValues},
          Case{"option Search=", searchValues}, Case{"option Search=deeper", searchValues}}) {
        SCOPED_TRACE(c.line);
        Driver d({"e7e5"});
        d.send("protover 2\n");
        EXPECT_TRUE(linesMatch(d.send(c.line + "\n"), {"Error (" + c.reason + "): " + c.line}));
        d.send("new\n");
        const std::vector<std::string> lines = d.send("e2e4\n");
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "move e7e5");
        EXPECT_EQ(d.strategy->seen.size(), 1u);
    }
    // Blanks around the name and the value are allowed; "classic" keeps the four-ply search.
    Driver d({"e7e5"});
    d.send("protover 2\n");
    EXPECT_TRUE(linesMatch(d.send("option Search = classic\n"), {}));
    d.send("new\n");
    const std::vector<std::string> lines = d.send("e2e4\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "move e7e5");
}

TEST(WinBoardOstrel, SetboardSetsTheGameBoard) {
    // After 1. e4 c5 2. Nf3 d6: Black to move, White may castle only on the king's side.
    const std::string fen = "rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQK2R b Kkq - 0 3";
    const std::string text =
        "rnbqkbnr\npp..pppp\n...p....\n..p.....\n....P...\n.....N..\nPPPP.PPP\nRNBQK..R\n";
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "in force mode" : "");
        Driver d({"b8c6"});
        d.send("new\n");
        if (force) {
            d.send("force\n");
        }
        const std::vector<std::string> lines = d.send("setboard " + fen + "\n");
        EXPECT_TRUE(linesMatch(lines, {ID}));
        EXPECT_EQ(lines[0], d.identity());
        EXPECT_EQ(d.boardText(), text);
        EXPECT_FALSE(d.driver->getBoard()->getWhiteToMove());
        EXPECT_FALSE(d.driver->getBoard()->getWhiteKingMoved());
        EXPECT_TRUE(d.driver->getBoard()->getRooka1Moved());
        EXPECT_EQ(d.driver->getForceModeOn(), force);
        EXPECT_TRUE(d.strategy->seen.empty());
        // The game starts there: nothing to take back, and "go" moves for Black.
        EXPECT_TRUE(linesMatch(d.send("undo\n"), {"Error (not enough moves to take back): undo"}));
        EXPECT_TRUE(linesMatch(d.send("go\n"), {COUNT_LINE, "move b8c6", ID}));
        EXPECT_EQ(d.strategy->seen[0].board, text);
    }
}

TEST(WinBoardOstrel, SetboardRefusesBadPositionsAndKeepsTheBoard) {
    const char* const bad[] = {
        "setboard",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "setboard 8/8/8/8/8/8/8/K7 w - - 0 1",
        "setboard k7/8/8/8/8/8/8/KK6 w - - 0 1",
        "setboard k6P/8/8/8/8/8/8/K7 w - - 0 1",
        "setboard k7/8/8/8/8/8/8/K5p1 b - - 0 1",
        // What pychess sends to stop an analysis.
        "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
    };
    for (const bool comments : {false, true}) {
        for (const char* line : bad) {
            SCOPED_TRACE(line);
            Driver d;
            if (comments) {
                d.send("protover 2\n");
            }
            d.send("new\n");
            d.send("force\n");
            d.send("e2e4\n");
            const std::string before = d.identity();
            const std::vector<std::string> lines = d.send(std::string(line) + "\n");
            ASSERT_EQ(lines.size(), comments ? 2u : 1u);
            // The FEN is quoted, as pychess needs it to know its own refused empty board.
            const std::string fen = std::string(line).substr(std::string("setboard").size());
            EXPECT_EQ(lines[0], "tellusererror Illegal position" + (fen.empty() ? "" : ":" + fen));
            // With the handshake, the reason follows as a debug comment.
            if (comments) {
                EXPECT_EQ(lines[1].substr(0, 2), "# ");
            }
            EXPECT_EQ(d.identity(), before);
            EXPECT_TRUE(d.driver->getForceModeOn());
            // The game goes on as it was: its move can still be taken back.
            const std::vector<std::string> undone = d.send("undo\n");
            ASSERT_EQ(undone.size(), 1u);
            EXPECT_EQ(undone[0], (comments ? "# " : "") + d.identity());
            EXPECT_EQ(d.boardText(), INITIAL_BOARD_TEXT);
        }
    }
}

TEST(WinBoardOstrel, EditModeSetsUpAPositionSquareBySquare) {
    // xboard's way to set up Black to move: a move first, then the edit lines.
    Driver d({"e8g8"});
    for (const char* line : {"new\n", "force\n", "a2a3\n"}) {
        d.send(line);
    }
    const std::string before = d.identity();
    for (const char* line : {"edit\n", "#\n", "Ke1\n", "Rh1\n", "Ra1\n", "Pe4\n", "Pd2\r\n",
                             "xd2\n", "c\n", "Ke8\n", "Rh8\n", "Ra8\n", "xa8\n", "Pe5\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(linesMatch(d.send(line), {}));
        EXPECT_TRUE(d.driver->getEditing());
        EXPECT_EQ(d.identity(), before);
    }
    // Other lines are refused while editing, and change nothing.
    for (const char* line : {"e2e4", "Pe9", "Ze4", "new", "Ke1x"}) {
        EXPECT_TRUE(linesMatch(
            d.send(std::string(line) + "\n"),
            {std::string("Error (not an edit command, \".\" ends edit mode): ") + line}));
    }
    EXPECT_TRUE(linesMatch(d.send("ping 3\n"), {"pong 3"}));
    const std::vector<std::string> lines = d.send(".\n");
    EXPECT_TRUE(linesMatch(lines, {ID}));
    EXPECT_FALSE(d.driver->getEditing());
    EXPECT_EQ(d.boardText(),
              "....k..r\n........\n........\n....p...\n....P...\n........\n........\nR...K..R\n");
    const Board& b = *d.driver->getBoard();
    EXPECT_FALSE(b.getWhiteToMove());
    // Castling where king and rook stand at home: both sides for White, the king's side only
    // for Black, whose a8 rook was taken off.
    EXPECT_FALSE(b.getWhiteKingMoved() || b.getRooka1Moved() || b.getRookh1Moved());
    EXPECT_FALSE(b.getBlackKingMoved() || b.getRookh8Moved());
    EXPECT_TRUE(b.getRooka8Moved());
    EXPECT_TRUE(d.driver->getForceModeOn());
    EXPECT_TRUE(linesMatch(d.send("undo\n"), {"Error (not enough moves to take back): undo"}));
    EXPECT_TRUE(linesMatch(d.send("go\n"), {COUNT_LINE, "move e8g8", ID}));
}

TEST(WinBoardOstrel, EditModeRefusesAnIllegalPositionAndEndsOnQuit) {
    Driver d;
    d.send("new\n");
    const std::string before = d.boardText();
    for (const char* line : {"edit\n", "#\n", "Ke1\n", "Pa8\n", "c\n", "Ke8\n"}) {
        EXPECT_TRUE(linesMatch(d.send(line), {}));
    }
    EXPECT_TRUE(linesMatch(d.send(".\n"), {"tellusererror Illegal position"}));
    EXPECT_FALSE(d.driver->getEditing());
    EXPECT_EQ(d.boardText(), before);
    // Before any board, editing starts from the initial position; "quit" still ends.
    Driver fresh;
    fresh.send("edit\n");
    fresh.send("xe2\n");
    EXPECT_TRUE(linesMatch(fresh.send(".\n"), {ID}));
    EXPECT_EQ(fresh.boardText(),
              "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPP.PPP\nRNBQKBNR\n");
    fresh.send("edit\n");
    fresh.send("quit\n", false);
}

TEST(WinBoardOstrel, UndoAndRemoveTakeMovesBack) {
    Driver d({"e7e5", "b8c6"});
    d.send("new\n");
    d.send("e2e4\n");
    d.send("g1f3\n");
    const std::size_t searches = d.strategy->seen.size();
    // Neither starts a search, in force mode or not.
    std::vector<std::string> lines = d.send("undo\n");
    EXPECT_TRUE(linesMatch(lines, {ID}));
    EXPECT_EQ(lines[0], d.identity());
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "e7e5", "g1f3"}).toString());
    EXPECT_FALSE(d.driver->getBoard()->getWhiteToMove());
    EXPECT_TRUE(linesMatch(d.send("remove\n"), {ID}));
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4"}).toString());
    EXPECT_EQ(d.strategy->seen.size(), searches);
    EXPECT_FALSE(d.driver->getForceModeOn());
    // Past the start: one error, and the board stays.
    const std::string before = d.identity();
    EXPECT_TRUE(linesMatch(d.send("remove\n"), {"Error (not enough moves to take back): remove"}));
    EXPECT_EQ(d.identity(), before);
    EXPECT_TRUE(linesMatch(d.send("undo\n"), {ID}));
    EXPECT_EQ(d.boardText(), INITIAL_BOARD_TEXT);
    EXPECT_TRUE(linesMatch(d.send("undo\n"), {"Error (not enough moves to take back): undo"}));
    // "new" starts the history again.
    d.send("force\n");
    d.send("d2d4\n");
    d.send("new\n");
    EXPECT_TRUE(linesMatch(d.send("undo\n"), {"Error (not enough moves to take back): undo"}));
    // Without any board there is nothing to take back either.
    Driver fresh;
    EXPECT_TRUE(
        linesMatch(fresh.send("remove\n"), {"Error (not enough moves to take back): remove"}));
    EXPECT_FALSE(fresh.driver->getBoard().has_value());
}

TEST(WinBoardOstrel, TakingBackRestoresTheCastlingAndEnPassantState) {
    Driver d;
    d.send("new\n");
    d.send("force\n");
    for (const char* move : {"e2e4\n", "a7a6\n", "e4e5\n", "d7d5\n", "g1f3\n", "a6a5\n", "f1e2\n",
                             "a5a4\n", "e1g1\n"}) {
        d.send(move);
    }
    EXPECT_TRUE(d.driver->getBoard()->getCastledWhite());
    d.send("undo\n");
    EXPECT_FALSE(d.driver->getBoard()->getCastledWhite());
    EXPECT_FALSE(d.driver->getBoard()->getWhiteKingMoved());
    d.send("remove\n");
    d.send("remove\n");
    // Back to just after d7d5: the en passant capture takes the d5 pawn.
    ASSERT_EQ(d.driver->getBoard()->getLastMove()->toString(), "d7d5");
    d.send("e5d6\n");
    EXPECT_EQ(d.driver->getBoard()->getFigure(Position::getPosition("d5")), Figure::NONE);
}

TEST(WinBoardOstrel, NewCommandsAreKnownByTheirFirstWordOnly) {
    // Each holds a new command's name but not as its first word: classified as ever, by the
    // keyword test, so each is a silent command.
    for (const char* line : {"xboard ping 5", "ping5", "undone", "xundo", "result remove",
                             "usermove setboard 8/8/8/8/8/8/8/K6k w - - 0 1", "editor",
                             "accepted protover 2", "rejected debugging"}) {
        SCOPED_TRACE(line);
        Driver d;
        d.send("new\n");
        d.send("force\n");
        d.send("e2e4\n");
        const std::string before = d.identity();
        EXPECT_TRUE(linesMatch(d.send(std::string(line) + "\n"), {}));
        EXPECT_EQ(d.identity(), before);
        EXPECT_FALSE(d.driver->getEditing());
    }
}
}  // namespace
}  // namespace ostrel::test
