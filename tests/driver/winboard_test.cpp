// The xboard driver's core lines, with a scripted strategy in place of the search: what each
// kind of line writes, how it changes the board and force mode, and when the strategy is asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Boards.h"
#include "support/OutputLines.h"
#include "support/ScriptedDriver.h"

namespace ostrel::test {
namespace {

TEST(WinBoardOstrel, WritesTheRepliesOfEachKindOfLine) {
    struct Case {
        const char* what;
        std::vector<const char*> setup;
        const char* line;
        std::vector<std::optional<std::string>> replies;
        std::vector<std::string> expected;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"move, engine replies", {"new"}, "e2e4\n", {"e7e5"}, {ID, COUNT_LINE, "move e7e5", ID}},
        {"move, engine resigns",
         {"new"},
         "e2e4\n",
         {none},
         {ID, COUNT_LINE, "resign", "1-0 {Black resigns}"}},
        {"move in force mode", {"new", "force"}, "e2e4\n", {}, {ID}},
        {"illegal move", {"new"}, "e2e5\n", {"e7e6"}, {ID, COUNT_LINE, "move e7e6", ID}},
        {"five-character move", {"new", "force"}, "e2e4x\n", {}, {ID}},
        {"go, engine moves", {"new"}, "go\n", {"e2e4"}, {COUNT_LINE, "move e2e4", ID}},
        {"go, engine resigns",
         {"new"},
         "go\n",
         {none},
         {COUNT_LINE, "resign", "0-1 {White resigns}"}},
        {"go in force mode", {"new", "force"}, "go\n", {"e2e4"}, {COUNT_LINE, "move e2e4", ID}},
        {"print", {"new"}, "print\n", {}, {INITIAL_BOARD_TEXT}},
        {"print without a board", {}, "print\n", {}, {"null"}},
        {"new", {}, "new\n", {}, {}},
        {"force", {"new"}, "force\n", {}, {}},
        {"nopost", {"new"}, "nopost\n", {}, {}},
        {"post", {"new"}, "post\n", {}, {}},
        {"xboard", {}, "xboard\n", {}, {}},
        {"protover 1", {}, "protover 1\n", {}, {}},
        {"level", {"new"}, "level 40 5 0\n", {}, {}},
        {"usermove", {"new"}, "usermove e2e4\n", {}, {}},
        {"result", {"new"}, "result 1-0 {White mates}\n", {}, {}},
        {"name matching the keyword", {"new"}, "name Xavier\n", {}, {}},
        {"empty line", {"new"}, "\n", {}, {}},
        {"blanks only", {"new"}, " \t \r\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d(c.replies);
        for (const char* line : c.setup) {
            d.send(std::string(line) + "\n");
        }
        const std::string before = d.boardText();
        const std::vector<std::string> lines = d.send(c.line);
        EXPECT_TRUE(linesMatch(lines, c.expected));
        EXPECT_EQ(d.strategy->seen.size(), c.replies.size());
        // Lines that write nothing leave the board alone, "new" apart.
        if (c.expected.empty() && std::string_view(c.line) != "new\n") {
            EXPECT_EQ(d.boardText(), before);
        }
        // The identity number written last is that of the driver's board.
        if (!c.expected.empty() && c.expected.back() == ID && !lines.empty()) {
            EXPECT_EQ(lines.back(), d.identity());
        }
    }
}

TEST(WinBoardOstrel, QuitEndsWithoutOutput) {
    for (const char* line : {"quit\n", "  quit\r\n", "xquitx\n", "new quit\n"}) {
        Driver d;
        d.send("new\n");
        EXPECT_TRUE(d.send(line, false).empty()) << line;
        EXPECT_TRUE(d.strategy->seen.empty());
    }
}

// The strategy sees the board after the opponent's move; the driver's board then follows the
// engine's move as well.
TEST(WinBoardOstrel, BoardFollowsBothSides) {
    Driver d({"e7e5", "b8c6"});
    d.send("new\n");
    const std::vector<std::string> lines = d.send("e2e4\n");
    ASSERT_EQ(lines.size(), 4U);
    ASSERT_EQ(d.strategy->seen.size(), 1U);
    EXPECT_EQ(d.strategy->seen[0].board, afterMoves({"e2e4"}).toString());
    EXPECT_FALSE(d.strategy->seen[0].whiteToMove);
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "e7e5"}).toString());
    EXPECT_TRUE(d.driver->getBoard()->getWhiteToMove());
    // Two boards, two different identity numbers; the last one is the driver's board.
    EXPECT_NE(lines[0], lines[3]);
    EXPECT_EQ(lines[3], d.identity());

    const std::vector<std::string> next = d.send("g1f3\n");
    ASSERT_EQ(next.size(), 4U);
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "e7e5", "g1f3", "b8c6"}).toString());
    EXPECT_NE(next[0], lines[3]);
    EXPECT_NE(next[0], next[3]);
}

TEST(WinBoardOstrel, ForceModeAppliesMovesUntilGo) {
    Driver d({"e7e5", "b8c6"});
    d.send("new\n");
    d.send("force\n");
    EXPECT_TRUE(d.driver->getForceModeOn());
    const std::vector<std::string> first = d.send("e2e4\n");
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0], d.identity());
    EXPECT_TRUE(d.strategy->seen.empty());

    // "go" leaves force mode and moves for the side to move, here Black.
    EXPECT_TRUE(linesMatch(d.send("go\n"), {COUNT_LINE, "move e7e5", ID}));
    EXPECT_FALSE(d.driver->getForceModeOn());
    ASSERT_EQ(d.strategy->seen.size(), 1U);
    EXPECT_FALSE(d.strategy->seen[0].whiteToMove);
    // Out of force mode the next move is answered.
    EXPECT_TRUE(linesMatch(d.send("g1f3\n"), {ID, COUNT_LINE, "move b8c6", ID}));
}

// Also across "new": a new game's first board is not the last one of the game before.
TEST(WinBoardOstrel, IdentityNumbersDifferFromMoveToMove) {
    Driver d;
    std::vector<std::string> ids;
    for (const char* line : {"new\n", "force\n", "e2e4\n", "e7e5\n", "g1f3\n", "b8c6\n", "new\n",
                             "force\n", "d2d4\n", "d7d5\n"}) {
        // "new" and "force" write nothing, each move its board's number.
        const std::vector<std::string> lines = d.send(line);
        ASSERT_LE(lines.size(), 1U) << line;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0], d.identity());
            ids.push_back(lines[0]);
        }
    }
    ASSERT_EQ(ids.size(), 6U);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], ids[i - 1]) << "moves " << i << " and " << i + 1;
    }
    EXPECT_NE(ids[0], ids[2]);
}

TEST(WinBoardOstrel, NewResetsTheBoardAndEndsForceMode) {
    Driver d({"e7e5"});
    d.send("new\n");
    d.send("force\n");
    d.send("e2e4\n");
    EXPECT_TRUE(d.send("new\n").empty());
    EXPECT_EQ(d.boardText(), INITIAL_BOARD_TEXT);
    EXPECT_FALSE(d.driver->getForceModeOn());
    // Out of force mode the move is answered: identity, node count, the reply, identity.
    const std::vector<std::string> lines = d.send("e2e4\n");
    EXPECT_TRUE(linesMatch(lines, {ID, COUNT_LINE, "move e7e5", ID}));
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_NE(lines[0], lines[3]);
    ASSERT_EQ(d.strategy->seen.size(), 1U);
    EXPECT_EQ(d.strategy->seen[0].board, afterMoves({"e2e4"}).toString());
}

TEST(WinBoardOstrel, ResignLeavesTheBoardAndAnswersTheNextMove) {
    Driver d({std::nullopt, "g8f6"});
    d.send("new\n");
    EXPECT_TRUE(linesMatch(d.send("e2e4\n"), {ID, COUNT_LINE, "resign", "1-0 {Black resigns}"}));
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4"}).toString());
    EXPECT_FALSE(d.driver->getForceModeOn());
    // White plays on for the opponent; the engine answers for Black again.
    EXPECT_TRUE(linesMatch(d.send("d2d4\n"), {ID, COUNT_LINE, "move g8f6", ID}));
    EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "d2d4", "g8f6"}).toString());
}

// The first of "quit", "go", "new", "force", "print", "nopost", "post" found in a line decides.
TEST(WinBoardOstrel, KeywordsMatchAsSubstringsInTableOrder) {
    {
        SCOPED_TRACE("\"gone\" is go");
        Driver d({"e7e5"});
        d.send("new\n");
        d.send("force\n");
        d.send("e2e4\n");
        EXPECT_TRUE(linesMatch(d.send("gone\n"), {COUNT_LINE, "move e7e5", ID}));
        EXPECT_FALSE(d.driver->getForceModeOn());
    }
    {
        SCOPED_TRACE("\"new go\" moves on the current board");
        Driver d({"e7e5"});
        d.send("new\n");
        d.send("force\n");
        d.send("e2e4\n");
        EXPECT_TRUE(linesMatch(d.send("new go\n"), {COUNT_LINE, "move e7e5", ID}));
        ASSERT_EQ(d.strategy->seen.size(), 1U);
        EXPECT_EQ(d.strategy->seen[0].board, afterMoves({"e2e4"}).toString());
        EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "e7e5"}).toString());
    }
    {
        SCOPED_TRACE("\"force print\" only forces");
        Driver d;
        d.send("new\n");
        EXPECT_TRUE(d.send("force print\n").empty());
        EXPECT_TRUE(d.driver->getForceModeOn());
    }
    {
        SCOPED_TRACE("post and nopost");
        Driver d;
        d.send("new\n");
        EXPECT_TRUE(d.send("post\n").empty());
        EXPECT_TRUE(d.driver->getPost());
        // "nopost" also holds "post"; it is looked for first.
        EXPECT_TRUE(d.send("nopost\n").empty());
        EXPECT_FALSE(d.driver->getPost());
        d.send("post\n");
        d.send("new\n");
        EXPECT_TRUE(d.driver->getPost()) << "\"new\" keeps it";
        d.send("post nopost\n");
        EXPECT_FALSE(d.driver->getPost());
    }
    {
        SCOPED_TRACE("usermove is not played");
        Driver d;
        d.send("new\n");
        EXPECT_TRUE(d.send("usermove e2e4\n").empty());
        EXPECT_EQ(d.boardText(), INITIAL_BOARD_TEXT);
    }
}

// Blanks and control characters go from both ends; bytes above 127 are ordinary characters.
TEST(WinBoardOstrel, TrimsBlanksAndControlCharactersOnly) {
    struct Case {
        const char* line;
        std::vector<std::string> expected;
        bool played;
    };
    const Case cases[] = {
        {" e2e4\r\n", {ID}, true},
        {"\t\x01 e2e4 \x1f\r\r\n", {ID}, true},
        {"e2e4\xa0\n", {ID}, true},
        // Past the fourth character nothing is read.
        {"e2e4\xff\xfe\n", {ID}, true},
        {"\xa0\n", {"Error (unknown command): \\xa0"}, false},
        {"\xa0"
         "e2e4\n",
         {"Error (unknown command): \\xa0e2e4"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        Driver d;
        d.send("new\n");
        d.send("force\n");
        EXPECT_TRUE(linesMatch(d.send(c.line), c.expected));
        EXPECT_EQ(d.boardText(), c.played ? afterMoves({"e2e4"}).toString() : INITIAL_BOARD_TEXT);
    }
}

// The opening every line below interrupts in force mode; Black is to move.
const std::vector<const char*> OPENING = {"e2e4", "e7e5", "g1f3"};

// Starts a game and plays the opening in force mode.
void playOpening(Driver& d) {
    d.send("new\n");
    d.send("force\n");
    for (const char* move : OPENING) {
        d.send(std::string(move) + "\n");
    }
}

// Lines that hold the keyword of a command other than the acting ones, and blank lines, read
// from the input as the engine reads it: they write nothing and leave the board and force mode
// as they are.
TEST(WinBoardOstrel, OtherKeywordsAndBlankLinesWriteNothingAndChangeNothing) {
    const std::vector<std::string> lines = {
        "xboard",
        "protover 1",
        "accepted setboard",
        "accepted debug",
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
        "usermove b8c6",
        "?",
        "draw",
        "result 1-0 {White mates}",
        "hint",
        "bk",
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
        // Trimming removes bytes up to 32 at both ends; what is left empty is no line at all.
        "",
        " \t ",
        "\r",
        "  \t \r\r",
        " \x01\x1f\r",
        "\x01\x02\x1b\x1f",
        std::string(3, '\0'),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        Driver d;
        playOpening(d);
        const std::string before = d.identity();
        const std::string written = d.out.str();
        EXPECT_EQ(runOn(d, line + "\n"), 0);
        EXPECT_EQ(d.out.str(), written) << "nothing written";
        EXPECT_EQ(d.identity(), before) << "the board was replaced";
        EXPECT_TRUE(d.driver->getForceModeOn());
        EXPECT_TRUE(d.strategy->seen.empty());
        // Still in force mode: the next move gets its identity number only.
        EXPECT_TRUE(linesMatch(d.send("b8c6\n"), {ID}));
        EXPECT_EQ(d.boardText(), afterMoves({"e2e4", "e7e5", "g1f3", "b8c6"}).toString());
    }
}

// Lines that are neither commands nor readable moves: shorter than four characters after
// trimming, or naming a square off the board. Each is answered with the trimmed text and
// changes nothing, before any game, out of force mode and in the middle of a forced game.
TEST(WinBoardOstrel, AnswersUnreadableMovesAsUnknownCommands) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#", "#"},
        {"e2", "e2"},
        {"e2e", "e2e"},
        {"Pa2", "Pa2"},
        {"c", "c"},
        {"  .\t\r", "."},
        {"z9a1", "z9a1"},
        {"a1a9", "a1a9"},
        {"a9a1", "a9a1"},
        {"h1h9", "h1h9"},
        {"A1a2", "A1a2"},
        {"name Fred", "name Fred"},
        {" exit \r", "exit"},
        {" book off\r", "book off"},
        // DEL (127) is not blank, and bytes up to 32 inside the text stay. Bytes outside
        // printable ASCII are quoted escaped, so that a carriage return cannot end the reply.
        {"\x7f", "\\x7f"},
        {"a\x01"
         "b\x02",
         "a\\x01b"},
        {"b8\0c6"s, "b8\\x00c6"},
        {"zz\rmove e2e4", "zz\\rmove e2e4"},
        // 'x' is column 23 and row 71: the squares lie off the board. 80 bytes are quoted.
        {std::string(1000, 'x'), std::string(80, 'x') + "..."},
        // Bytes above 127 are characters, not blanks, and give squares far off the board.
        {"\xe9\xe8\xff\xfe", "\\xe9\\xe8\\xff\\xfe"},
        {" \xa0"
         "e2e4\xa0 ",
         "\\xa0e2e4\\xa0"},
    };
    enum class When { BeforeNew, AfterNew, InForcedGame };
    for (const When when : {When::BeforeNew, When::AfterNew, When::InForcedGame}) {
        for (const auto& [line, text] : cases) {
            SCOPED_TRACE(testing::PrintToString(line) + " case " +
                         std::to_string(static_cast<int>(when)));
            Driver d;
            if (when == When::AfterNew) {
                d.send("new\n");
            } else if (when == When::InForcedGame) {
                playOpening(d);
            }
            const std::string before = d.boardText();
            const std::optional<std::uint64_t> id =
                d.driver->getBoard() ? std::optional(d.driver->getBoard()->hashCode())
                                     : std::nullopt;
            const std::size_t written = d.out.str().size();
            EXPECT_EQ(runOn(d, line + "\n"), 0);
            EXPECT_TRUE(linesMatch(Driver::split(d.out.str().substr(written)),
                                   {"Error (unknown command): " + text}));
            EXPECT_EQ(d.boardText(), before);
            if (id) {
                EXPECT_EQ(d.driver->getBoard()->hashCode(), *id) << "the board was replaced";
            }
            EXPECT_EQ(d.driver->getForceModeOn(), when == When::InForcedGame);
            EXPECT_TRUE(d.strategy->seen.empty());
        }
    }
}

TEST(WinBoardOstrel, MovesAndGoBeforeAnyBoardPlayOnTheInitialPosition) {
    // The double plays e7e5 on whatever board it is given, so also for White after "go".
    struct Case {
        const char* line;
        bool force;
        std::vector<std::string> expected;
        std::string searched;  // the board the strategy saw, if any
        bool forceAfter;
    };
    const std::string e4 = afterMoves({"e2e4"}).toString();
    const Case cases[] = {
        {"e2e4\n", false, {ID, COUNT_LINE, "move e7e5", ID}, e4, false},
        {" e2e4\r\n", false, {ID, COUNT_LINE, "move e7e5", ID}, e4, false},
        {"e2e4\n", true, {ID}, "", true},
        {"go\n", false, {COUNT_LINE, "move e7e5", ID}, INITIAL_BOARD_TEXT, false},
        {"gone\r\n", true, {COUNT_LINE, "move e7e5", ID}, INITIAL_BOARD_TEXT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.force ? " in force mode" : ""));
        Driver d({"e7e5"});
        if (c.force) {
            d.send("force\n");
        }
        EXPECT_TRUE(linesMatch(d.send(c.line), c.expected));
        ASSERT_EQ(d.strategy->seen.size(), c.searched.empty() ? 0u : 1u);
        if (!c.searched.empty()) {
            EXPECT_EQ(d.strategy->seen[0].board, c.searched);
        }
        EXPECT_EQ(d.driver->getForceModeOn(), c.forceAfter);
        // The game runs on from there, as after "new": the move can be taken back.
        EXPECT_TRUE(linesMatch(d.send("undo\n"), {ID}));
    }
    // Lines that are no moves start no game, and "print" before any board still has none.
    Driver d;
    EXPECT_TRUE(linesMatch(d.send("name Fred\n"), {"Error (unknown command): name Fred"}));
    EXPECT_TRUE(linesMatch(d.send("print\n"), {"null"}));
    EXPECT_FALSE(d.driver->getBoard().has_value());
}

// The engine's own moves as written: promotions carry the queen's letter, castling is its king
// move, and the board follows them.
TEST(WinBoardOstrel, WritesTheEnginesMoves) {
    struct Case {
        const char* what;
        std::vector<const char*> moves;
        const char* reply;
        const char* written;
        std::string boardAfter;
    };
    const Case cases[] = {
        {"white promotes",
         {"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6", "c6b7", "f6g8"},
         "b7a8",
         "move b7a8q",
         "Qnbqkbnr\np...pppp\n........\n........\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        // The opponent's moves are applied unchecked, so a black pawn can be put on b2.
        {"black promotes",
         {"e2e4", "f7b2", "h2h3"},
         "b2a1",
         "move b2a1q",
         "rnbqkbnr\nppppp.pp\n........\n........\n....P...\n.......P\nP.PP.PP.\nqNBQKBNR\n"},
        {"pawn to the seventh row",
         {"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6"},
         "c6b7",
         "move c6b7",
         "rnbqkb.r\npP..pppp\n.....n..\n........\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"knight to the last row",
         {"g1f3", "b8c6", "f3e5", "c6b8", "e5d7", "b8c6"},
         "d7b8",
         "move d7b8",
         "rNbqkbnr\nppp.pppp\n..n.....\n........\n........\n........\nPPPPPPPP\nRNBQKB.R\n"},
        {"white castles short",
         {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"},
         "e1g1",
         "move e1g1",
         "r.bqkb.r\npppp.ppp\n..n..n..\n....p...\n..B.P...\n.....N..\nPPPP.PPP\nRNBQ.RK.\n"},
        {"black castles long",
         {"d2d4", "d7d5", "c1f4", "c8f5", "b1c3", "b8c6", "d1d2", "d8d7", "e2e3"},
         "e8c8",
         "move e8c8",
         "..kr.bnr\npppqpppp\n..n.....\n...p.b..\n...P.B..\n..N.P...\nPPPQ.PPP\nR...KBNR\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d({c.reply});
        d.send("new\n");
        d.send("force\n");
        for (const char* move : c.moves) {
            d.send(std::string(move) + "\n");
        }
        EXPECT_TRUE(linesMatch(d.send("go\n"), {COUNT_LINE, c.written, ID}));
        EXPECT_EQ(d.boardText(), c.boardAfter);
    }
}

// Echoed text is cut to 80 bytes and escaped in the other replies too.
TEST(WinBoardOstrel, EchoesReceivedTextEscapedAndBounded) {
    const std::string x100(100, 'x');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\x01\x1b[2Jb\\c\x7f\xff\n", "Error (unknown command): a\\x01\\x1b[2Jb\\\\c\\x7f\\xff"},
        {x100 + "\n", "Error (unknown command): " + x100.substr(0, 80) + "..."},
        {"ping\r" + x100 + "\n",
         "Error (ping needs a number): ping\\r" + x100.substr(0, 75) + "..."},
        {"undo\rmove\n", "Error (not enough moves to take back): undo\\rmove"},
    };
    for (const auto& [line, reply] : cases) {
        SCOPED_TRACE(testing::PrintToString(line));
        Driver d;
        EXPECT_TRUE(linesMatch(d.send(line), {reply}));
    }
}
}  // namespace
}  // namespace ostrel::test
