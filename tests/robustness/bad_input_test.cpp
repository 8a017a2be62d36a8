// Lines a GUI may send that are no moves, sent to the real engine in the middle of a game: each
// gets its reply and leaves the board as it was, and the engine reads on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ostrel/Board.h"
#include "ostrel/Move.h"
#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

using namespace std::string_literals;

// Stands for any identity number in an expected reply.
const std::string ID = "<identity number>";

// Non-printable bytes as \xNN, long texts cut, for readable failure messages.
std::string shown(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 120)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    if (text.size() > 120) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

testing::AssertionResult linesMatch(const std::vector<std::string>& actual,
                                    const std::vector<std::string>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = expected[i] == ID ? isDecimal(actual[i]) : actual[i] == expected[i];
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "expected " << expected.size() << " lines:\n";
    for (const std::string& line : expected) {
        failure << "  " << shown(line) << "\n";
    }
    failure << "got " << actual.size() << " lines:\n";
    for (const std::string& line : actual) {
        failure << "  " << shown(line) << "\n";
    }
    return failure;
}

ProcessResult runEngine(const TempDir& tmp, const std::string& input) {
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    options.timeout = std::chrono::seconds(30);
    return runProcess(OSTREL_ENGINE_PATH, {}, input, options);
}

// The game every row interrupts: three moves in force mode, Black to move.
const std::vector<std::string> OPENING = {"e2e4", "e7e5", "g1f3"};

Board boardAfter(const std::vector<std::string>& moves) {
    Board board;
    for (const std::string& text : moves) {
        board = board.applyMove(Move(text, board));
    }
    return board;
}

std::string unknown(const std::string& text) {
    return "Error (unknown command): " + text;
}

struct Row {
    const char* name;
    // Sent as one line, a line feed added.
    std::string line;
    std::vector<std::string> reply;
    // The move the line is read as, when it is one: the board then advances by it.
    std::string applied = "";
    // Sent before any "new" rather than mid-game.
    bool beforeNew = false;
};

const std::vector<Row> ROWS = {
    // Trimming removes bytes up to 32 at both ends; what is left empty is no line at all.
    {"empty", "", {}},
    {"blanks", "  \t \r\r", {}},
    {"control characters", "\x01\x02\x1b\x1f", {}},
    {"NUL bytes", "\0\0\0"s, {}},
    // DEL (127) is not blank; bytes up to 32 inside the text stay.
    {"DEL", "\x7f", {unknown("\x7f")}},
    {"control characters inside",
     "a\x01"
     "b\x02",
     {unknown("a\x01"
              "b")}},
    {"NUL inside", "b8\0c6"s, {unknown("b8\0c6"s)}},
    // 'x' is column 23 and row 71: the squares lie off the board.
    {"100 000 characters", std::string(100000, 'x'), {unknown(std::string(100000, 'x'))}},
    // Bytes above 127 are characters, not blanks, and give squares far off the board.
    {"bytes above 127", "\xe9\xe8\xff\xfe", {unknown("\xe9\xe8\xff\xfe")}},
    {"bytes above 127 at the ends",
     " \xa0"
     "e2e4\xa0 ",
     {unknown("\xa0"
              "e2e4\xa0")}},
    // Past the fourth character nothing is read: this is Black's b8c6, and it is applied.
    {"bytes above 127 after a move", "b8c6\xff\xfe", {ID}, "b8c6"},
    // Edit-mode lines and other lines that hold no keyword.
    {"hash", "#", {unknown("#")}},
    {"piece placement", "Pa2", {unknown("Pa2")}},
    {"colour switch", "c", {unknown("c")}},
    {"name with no keyword", "name Fred", {unknown("name Fred")}},
    {"square off the board", "z9a1", {unknown("z9a1")}},
    {"three characters", "e2e", {unknown("e2e")}},
    {"exit", "exit", {unknown("exit")}},
    {"book off", "book off", {unknown("book off")}},
    // Keyword lines that act on nothing.
    {"usermove", "usermove e2e4", {}},
    {"setboard", "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", {}},
    {"question mark while idle", "?", {}},
    {"undo", "undo", {}},
    {"ping", "ping 7", {}},
    {"edit", "edit", {}},
    // With no board yet: an unreadable move is unknown before anything else; a readable one
    // and "go" have no game.
    {"move before new", "e2e4", {"Error (no game in progress): e2e4"}, "", true},
    {"go before new", "go", {"Error (no game in progress): go"}, "", true},
    {"unreadable move before new", "z9a1", {unknown("z9a1")}, "", true},
};

TEST(BadInput, RepliesAndLeavesTheBoardAsItWas) {
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        TempDir tmp;
        std::string input;
        std::vector<std::string> expected;
        if (row.beforeNew) {
            input = "print\n" + row.line + "\nprint\n";
            expected.push_back("null");
            expected.insert(expected.end(), row.reply.begin(), row.reply.end());
            expected.push_back("null");
        } else {
            input = "new\nforce\n";
            for (const std::string& move : OPENING) {
                input += move + "\n";
                expected.push_back(ID);
            }
            input += "print\n" + row.line + "\nprint\n";
            expected.push_back(boardAfter(OPENING).toString());
            expected.insert(expected.end(), row.reply.begin(), row.reply.end());
            std::vector<std::string> played = OPENING;
            if (!row.applied.empty()) {
                played.push_back(row.applied);
            }
            expected.push_back(boardAfter(played).toString());
        }
        const ProcessResult run = runEngine(tmp, input);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(run.out.ends_with("\r\n"));
        EXPECT_TRUE(linesMatch(splitCrLf(run.out), expected));
    }
}

// The input ends inside a line: that line is handled like a complete one, then the engine ends
// with status 0.
TEST(BadInput, EndOfInputInsideALine) {
    struct Case {
        std::string tail;
        std::vector<std::string> reply;
    };
    const std::vector<Case> cases = {
        {"b8c6", {ID}},  {"z9a1", {unknown("z9a1")}}, {"Pa", {unknown("Pa")}},
        {"\x01 \t", {}}, {"pri", {unknown("pri")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.tail));
        TempDir tmp;
        const ProcessResult run = runEngine(tmp, "new\nforce\ne2e4\ne7e5\ng1f3\n" + c.tail);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        std::vector<std::string> expected = {ID, ID, ID};
        expected.insert(expected.end(), c.reply.begin(), c.reply.end());
        EXPECT_TRUE(linesMatch(splitCrLf(run.out), expected));
        // The unfinished line reached the log too, with the terminator the log adds.
        const std::string log = readFile(tmp.logPath());
        EXPECT_TRUE(log.ends_with("g1f3\n\r\n" + c.tail + "\r\n")) << shown(log);
    }
}

}  // namespace
}  // namespace ostrel::test
