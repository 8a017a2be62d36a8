// The first session the README shows under Set-up is what the engine writes: its node count,
// its move and the board exactly, identity numbers as any number, since they differ as the
// code changes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

// The lines typed in the README's session, in order.
const std::vector<std::string> TYPED = {"new", "e2e4", "print", "quit"};

// The lines of the README's block that starts with the engine's command, up to the block's end.
std::vector<std::string> readmeSession() {
    const std::string readme = readFile(std::string(OSTREL_TEST_DATA) + "/../README.md");
    const std::string start = "```text\n$ ./build/ostrel\n";
    const std::size_t from = readme.find(start);
    const std::size_t to = readme.find("```\n", from + start.size());
    if (from == std::string::npos || to == std::string::npos) {
        ADD_FAILURE() << "no session block in the README";
        return {};
    }
    std::vector<std::string> lines;
    std::string_view block(readme);
    block = block.substr(from + start.size(), to - from - start.size());
    for (std::size_t end; (end = block.find('\n')) != std::string_view::npos;) {
        lines.emplace_back(block.substr(0, end));
        block.remove_prefix(end + 1);
    }
    return lines;
}

TEST(ReadmeSession, IsWhatTheEngineWrites) {
    TempDir tmp;
    std::string input;
    for (const std::string& line : TYPED) {
        input += line + "\n";
    }
    const ProcessResult run = runEngine(tmp, input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    // Each typed line, then what the engine wrote for it: the board's rows end with bare line
    // feeds and the board with CR LF, which shows as an empty line.
    std::vector<std::string> expected = {"new", "e2e4"};
    std::string output;
    for (const std::string& line : splitCrLf(run.out)) {
        output += line + "\n";
    }
    std::string_view rest(output);
    for (int k = 0; k < 4; ++k) {
        const std::size_t end = rest.find('\n');
        ASSERT_NE(end, std::string_view::npos) << output;
        expected.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    expected.emplace_back("print");
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
        expected.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    expected.emplace_back("quit");
    std::vector<std::string> shown = readmeSession();
    // The identity numbers, the answer's first and fourth lines, may be any number.
    for (const std::size_t id : {std::size_t{2}, std::size_t{5}}) {
        ASSERT_GT(expected.size(), id);
        EXPECT_TRUE(isDecimal(expected[id])) << expected[id];
        expected[id] = ID;
    }
    EXPECT_TRUE(linesMatch(shown, expected));
}

}  // namespace
}  // namespace ostrel::test
