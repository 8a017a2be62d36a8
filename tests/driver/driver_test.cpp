// The command driver in process, with a scripted strategy in place of the search: what each
// kind of line writes, how it changes the board and force mode, and when the strategy is asked.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/io/LineReader.h"
#include "ostrel/io/LineWriter.h"
#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/GameHistory.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/search/Strategy.h"
#include "support/Boards.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// What the double writes where the search writes its node count.
constexpr const char* COUNT_LINE = "4242";

const std::string INITIAL_TEXT =
    "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nRNBQKBNR\n";

// Plays the scripted replies in order, as move texts read against the board it is given, or
// none; records every board it is asked about.
class ScriptedStrategy final : public Strategy {
  public:
    struct Seen {
        std::string board;
        bool whiteToMove;
    };

    ScriptedStrategy(std::ostream& out, std::vector<std::optional<std::string>> replies)
        : out(out), replies(std::move(replies)) {}

    std::optional<Move> makeMove(const Board& board) override {
        seen.push_back({board.toString(), board.getWhiteToMove()});
        out.writeLine(getCommentLines() ? std::string("# ") + COUNT_LINE : COUNT_LINE);
        if (failure) {
            throw std::runtime_error(*failure);
        }
        if (next >= replies.size()) {
            ADD_FAILURE() << "searched more often than scripted";
            return std::nullopt;
        }
        const std::optional<std::string>& reply = replies[next++];
        if (!reply) {
            return std::nullopt;
        }
        return Move(*reply, board);
    }
    double getRootValue() const override { return 0; }
    std::uint64_t getNodesSearched() const override { return next; }

    std::vector<Seen> seen;
    std::optional<std::string> failure;

  private:
    LineWriter out;
    std::vector<std::optional<std::string>> replies;
    std::size_t next = 0;
};

class Driver {
  public:
    explicit Driver(std::vector<std::optional<std::string>> replies = {}) {
        auto owned = std::make_unique<ScriptedStrategy>(out, std::move(replies));
        strategy = owned.get();
        driver = std::make_unique<WinBoardOstrel>(std::move(owned), out);
    }

    // Handles one line and returns the lines written meanwhile, without their CR LF.
    std::vector<std::string> send(std::string_view line, bool expectedResult = true) {
        const std::size_t before = out.str().size();
        EXPECT_EQ(driver->process(line), expectedResult) << "line \"" << line << "\"";
        return split(out.str().substr(before));
    }

    // Lines of output: every one ends with CR LF; bare line feeds stay inside a line.
    static std::vector<std::string> split(const std::string& text) {
        EXPECT_TRUE(text.empty() || text.ends_with("\r\n"))
            << "output not ended by CR LF: \"" << text << "\"";
        return splitCrLf(text);
    }

    std::string boardText() const {
        return driver->getBoard() ? driver->getBoard()->toString() : "none";
    }
    std::string identity() const { return std::to_string(driver->getBoard()->hashCode()); }

    std::ostringstream out;
    ScriptedStrategy* strategy;
    std::unique_ptr<WinBoardOstrel> driver;
};

// Hands `input` to the command loop as the engine's standard input and returns its result.
int runOn(Driver& d, std::string input) {
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    EXPECT_NE(in, nullptr);
    if (in == nullptr) {
        return -1;
    }
    const int result = CommandLoop(nullptr).run(in, *d.driver);
    std::fclose(in);
    return result;
}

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
        {"move, engine resigns", {"new"}, "e2e4\n", {none}, {ID, COUNT_LINE, "resign"}},
        {"move in force mode", {"new", "force"}, "e2e4\n", {}, {ID}},
        {"illegal move", {"new"}, "e2e5\n", {"e7e6"}, {ID, COUNT_LINE, "move e7e6", ID}},
        {"five-character move", {"new", "force"}, "e2e4x\n", {}, {ID}},
        {"go, engine moves", {"new"}, "go\n", {"e2e4"}, {COUNT_LINE, "move e2e4", ID}},
        {"go, engine resigns", {"new"}, "go\n", {none}, {COUNT_LINE, "resign"}},
        {"go in force mode", {"new", "force"}, "go\n", {"e2e4"}, {COUNT_LINE, "move e2e4", ID}},
        {"print", {"new"}, "print\n", {}, {INITIAL_TEXT}},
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
    EXPECT_EQ(d.boardText(), INITIAL_TEXT);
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
    EXPECT_TRUE(linesMatch(d.send("e2e4\n"), {ID, COUNT_LINE, "resign"}));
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
        EXPECT_TRUE(d.strategy->getThinkingOutputOn());
        // "nopost" also holds "post"; it is looked for first.
        EXPECT_TRUE(d.send("nopost\n").empty());
        EXPECT_FALSE(d.strategy->getThinkingOutputOn());
        d.send("post\n");
        d.send("new\n");
        EXPECT_TRUE(d.strategy->getThinkingOutputOn()) << "\"new\" keeps the strategy as it is";
        d.send("post nopost\n");
        EXPECT_FALSE(d.strategy->getThinkingOutputOn());
    }
    {
        SCOPED_TRACE("usermove is not played");
        Driver d;
        d.send("new\n");
        EXPECT_TRUE(d.send("usermove e2e4\n").empty());
        EXPECT_EQ(d.boardText(), INITIAL_TEXT);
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
        EXPECT_EQ(d.boardText(), c.played ? afterMoves({"e2e4"}).toString() : INITIAL_TEXT);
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
        {"go\n", false, {COUNT_LINE, "move e7e5", ID}, INITIAL_TEXT, false},
        {"gone\r\n", true, {COUNT_LINE, "move e7e5", ID}, INITIAL_TEXT, false},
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

// The command loop reads the lines of a stream, hands them over one by one and stops at "quit".
TEST(WinBoardOstrel, RunHandlesInputUntilQuit) {
    Driver d;
    EXPECT_EQ(runOn(d, "xboard\nnew\nforce\ne2e4\ne7e5\nprint\nquit\nprint\n"), 0);
    EXPECT_TRUE(
        linesMatch(Driver::split(d.out.str()), {ID, ID, afterMoves({"e2e4", "e7e5"}).toString()}));
}

TEST(WinBoardOstrel, RunHandlesAnUnfinishedLastLineAtEndOfInput) {
    Driver d;
    EXPECT_EQ(runOn(d, "new\nforce\ne2e4\nprint"), 0);
    EXPECT_TRUE(linesMatch(Driver::split(d.out.str()), {ID, afterMoves({"e2e4"}).toString()}));
}

// A failure below the driver ends the loop with a diagnostic and a non-zero result.
TEST(WinBoardOstrel, RunReportsAFailureAndStops) {
    Driver d;
    d.strategy->failure = "the search broke";
    EXPECT_EQ(runOn(d, "new\ngo\nprint\n"), 1);
    const std::vector<std::string> lines = Driver::split(d.out.str());
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], COUNT_LINE);
    EXPECT_NE(lines[1].find("the search broke"), std::string::npos) << lines[1];
    // Nothing after the failing line is handled.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("rnbqkbnr"), std::string::npos);
    }
}

// A line of the longest length allowed is handled; one byte more and the line gets one reply
// quoting its first 80 characters, and changes nothing, whatever commands it holds past what
// is kept.
TEST(WinBoardOstrel, RunRefusesOverlongLinesAndChangesNothing) {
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

// The failure report quotes the failing line as replies do.
TEST(WinBoardOstrel, FailureReportQuotesTheLineEscaped) {
    Driver d;
    d.strategy->failure = "the search broke";
    EXPECT_EQ(runOn(d, "new\ngo\r\x01" + std::string(200, 'y') + "\n"), 1);
    const std::vector<std::string> lines = Driver::split(d.out.str());
    const std::string quoted = "go\\r\\x01" + std::string(76, 'y') + "...";
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[2], "    while handling the line \"" + quoted + "\"");
}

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
    const std::string before = d.identity();
    for (const char* bad : {"ping", "ping x", "ping 1 2", "ping -"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(linesMatch(d.send(std::string(bad) + "\n"),
                               {std::string("Error (ping needs a number): ") + bad}));
    }
    EXPECT_EQ(d.identity(), before);
    EXPECT_EQ(d.strategy->seen.size(), 1u);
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
            EXPECT_EQ(lines[0], "tellusererror Illegal position");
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
            EXPECT_EQ(d.boardText(), INITIAL_TEXT);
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
                             "xd2\n", "c\n", "Ke8\n", "Rh8\n", "Ra8\n", "xa8\n", "pe5\n"}) {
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
    EXPECT_EQ(d.boardText(), INITIAL_TEXT);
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

TEST(GameHistory, KeepsTheLastLimitBoards) {
    // The knights walk out and back; the k-th board recorded was made by CYCLE[(k - 1) % 4].
    constexpr std::array<const char*, 4> CYCLE{"g1f3", "g8f6", "f3g1", "f6g8"};
    GameHistory history;
    Board board;
    for (std::size_t k = 0; k < GameHistory::LIMIT + 10; ++k) {
        history.record(board);
        board = board.applyMove(Move(CYCLE[k % 4], board));
    }
    EXPECT_EQ(history.size(), GameHistory::LIMIT);
    EXPECT_FALSE(history.takeBack(GameHistory::LIMIT + 1));
    EXPECT_EQ(history.size(), GameHistory::LIMIT);
    const std::optional<Board> last = history.takeBack(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getLastMove()->toString(), CYCLE[(GameHistory::LIMIT + 8) % 4]);
    const std::optional<Board> oldest = history.takeBack(GameHistory::LIMIT - 1);
    ASSERT_TRUE(oldest);
    EXPECT_EQ(history.size(), 0u);
    // The first ten were dropped: the oldest kept is the eleventh, k = 10.
    EXPECT_EQ(oldest->getLastMove()->toString(), CYCLE[9 % 4]);
    history.record(board);
    history.clear();
    EXPECT_FALSE(history.takeBack(1));
}

}  // namespace
}  // namespace ostrel::test
