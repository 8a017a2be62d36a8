// The command loop's two ways in: a C stream read to its end, and lines handed over in pieces
// (as the web page's worker hands over one at a time). Both must give the handler the same
// calls, in the same order, and end at the same point.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/LineHandler.h"

namespace ostrel::test {
namespace {

// Records every call; "quit" ends the engine and "boom" throws.
class RecordingHandler final : public LineHandler {
  public:
    bool process(std::string_view line) override {
        calls.push_back("line " + std::string(line));
        if (line.starts_with("boom")) {
            throw std::out_of_range("square 64 is outside 0..63");
        }
        return !line.starts_with("quit");
    }
    void refuseLongLine(std::string_view start, std::string_view firstWord) override {
        calls.push_back("long " + std::string(start) + " [" + std::string(firstWord) + "]");
    }
    void writeDiagnostic(std::string_view text) override {
        calls.push_back("diagnostic " + std::string(text));
    }

    std::vector<std::string> calls;
};

constexpr std::size_t MAX_LINE = 8;

std::vector<std::string> readFromStream(std::string input) {
    RecordingHandler handler;
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    EXPECT_NE(in, nullptr);
    CommandLoop(nullptr).run(in, handler, MAX_LINE);
    std::fclose(in);
    return handler.calls;
}

// The lines handed over one by one until the loop says the engine ends.
std::vector<std::string> handLines(const std::vector<std::string>& lines, bool& ended) {
    RecordingHandler handler;
    CommandLoop loop(nullptr);
    ended = false;
    for (const std::string& line : lines) {
        if (!loop.handleLines(line, handler, MAX_LINE)) {
            ended = true;
            break;
        }
    }
    return handler.calls;
}

struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool ends;
};

TEST(HandedLines, HandsOverLinesAsItReadsThem) {
    const std::vector<Case> cases{
        {"plain lines", {"uci\n", "\n", "isready\n"}, false},
        {"a last line without a line feed", {"uci\n", "go"}, false},
        {"a line of exactly the limit", {"12345678\n", "go\n"}, false},
        {"a line one byte over the limit", {"123456789\n", "go\n"}, false},
        {"an over-long last line", {"go\n", "1234567890abc"}, false},
        {"an over-long line of blanks before its first word", {"          uci x\n"}, false},
        {"two lines handed over at once", {"uci\nisready\n", "go\n"}, false},
        {"quit ends the engine", {"uci\n", "quit\n", "isready\n"}, true},
        {"a failure ends the engine", {"uci\n", "boom\n", "isready\n"}, true},
    };
    for (const Case& c : cases) {
        std::string input;
        for (const std::string& line : c.lines) {
            input += line;
        }
        bool ended = false;
        EXPECT_EQ(handLines(c.lines, ended), readFromStream(input)) << c.name;
        EXPECT_EQ(ended, c.ends) << c.name;
    }
}

TEST(HandedLines, ReportsAFailureOfAHandedLineAndTheLine) {
    bool ended = false;
    const std::vector<std::string> calls = handLines({"boom e2\n"}, ended);
    EXPECT_TRUE(ended);
    const std::vector<std::string> expected{
        "line boom e2\n",
        "diagnostic Error (out of range): square 64 is outside 0..63",
        "diagnostic     while handling the line \"boom e2\"",
    };
    EXPECT_EQ(calls, expected);
}

TEST(HandedLines, RefusesTheKeptStartOfAnOverlongHandedLine) {
    bool ended = false;
    const std::vector<std::string> calls = handLines({"123456789\n", "go\n"}, ended);
    EXPECT_FALSE(ended);
    const std::vector<std::string> expected{"long 12345678 [123456789]", "line go\n"};
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace ostrel::test
