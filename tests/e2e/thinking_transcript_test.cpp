// Sessions that show the engine's thinking, replayed through the real binary: "post" and
// "nopost" after the handshake, analysis mode with ".", "undo" and "exit", "hint", and a
// protocol 1 session whose "post", "hint" and "analyze" leave its output as it always was. The
// output must be the case's exactly, but for the board identity numbers (lines "#ID", "# #ID")
// and the times of the thinking and "stat01" lines (words "#T").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"
#include "support/Transcripts.h"

namespace ostrel::test {
namespace {

const std::string CASES = std::string(OSTREL_TEST_DATA) + "/e2e/thinking/";

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Whether the line is the expected one, where "#ID" and "# #ID" stand for an identity number,
// bare or as a debug comment, and a word "#T" for a time.
bool lineMatches(const std::string& line, const std::string& expected) {
    if (expected == ID || expected == "# " + ID) {
        const std::string number =
            expected == ID ? line : line.substr(std::min<std::size_t>(2, line.size()));
        return (expected == ID || line.starts_with("# ")) && isDecimal(number);
    }
    const std::vector<std::string> words = wordsOf(line);
    const std::vector<std::string> wanted = wordsOf(expected);
    if (words.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (wanted[i] == "#T" ? !isDecimal(words[i]) || words[i][0] == '-'
                              : words[i] != wanted[i]) {
            return false;
        }
    }
    return true;
}

testing::AssertionResult outputMatches(const std::string& output, const std::string& expected) {
    const std::vector<std::string> lines = splitWithTail(output);
    const std::vector<std::string> wanted = splitWithTail(expected);
    for (std::size_t i = 0; i < lines.size() || i < wanted.size(); ++i) {
        const std::string got = i < lines.size() ? lines[i] : "(nothing)";
        const std::string want = i < wanted.size() ? wanted[i] : "(nothing)";
        if (i >= lines.size() || i >= wanted.size() || !lineMatches(got, want)) {
            return testing::AssertionFailure()
                   << "line " << i + 1 << ": expected \"" << shown(want) << "\", got \""
                   << shown(got) << "\"\nwhole output:\n"
                   << output;
        }
    }
    return testing::AssertionSuccess();
}

class ThinkingTranscript : public testing::TestWithParam<std::string> {};

TEST_P(ThinkingTranscript, OutputMatchesLineByLine) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, readFile(CASES + GetParam() + ".in"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(outputMatches(run.out, readFile(CASES + GetParam() + ".out")));
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkingTranscript, testing::ValuesIn(transcriptNames(CASES)),
                         caseName);

// The matching itself: a time stands for any number, and nothing else does.
TEST(ThinkingTranscriptLines, TimesAndIdentitiesAreTheOnlyFreeWords) {
    EXPECT_TRUE(lineMatches("4 -20 7 23022 e2e4", "4 -20 #T 23022 e2e4"));
    EXPECT_FALSE(lineMatches("4 -20 7 23023 e2e4", "4 -20 #T 23022 e2e4"));
    EXPECT_FALSE(lineMatches("4 -20 7 23022 e2e4 e7e5", "4 -20 #T 23022 e2e4"));
    EXPECT_FALSE(lineMatches("4 -20 x 23022 e2e4", "4 -20 #T 23022 e2e4"));
    EXPECT_TRUE(lineMatches("# 17", "# #ID"));
    EXPECT_FALSE(lineMatches("17", "# #ID"));
    EXPECT_FALSE(lineMatches("# 17", ID));
}

}  // namespace
}  // namespace ostrel::test
