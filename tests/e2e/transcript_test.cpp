// Whole engine sessions replayed through the real binary: each case's input, and the exact
// output expected, byte for byte but for the board identity numbers (lines "#ID").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"
#include "support/Transcripts.h"

namespace ostrel::test {
namespace {

const std::string CASES = std::string(OSTREL_TEST_DATA) + "/e2e/cases/";

// The names of the cases whose input holds a "protover" line.
std::vector<std::string> namesWithHandshake() {
    std::vector<std::string> names;
    for (const std::string& name : transcriptNames(CASES)) {
        const std::string input = readFile(CASES + name + ".in");
        if (input != withoutHandshake(input)) {
            names.push_back(name);
        }
    }
    return names;
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

class Transcript : public testing::TestWithParam<std::string> {};

// Without the handshake the engine writes exactly the reference output.
TEST_P(Transcript, OutputMatchesLineByLine) {
    TempDir tmp;
    const ProcessResult run =
        runEngine(tmp, withoutHandshake(readFile(CASES + GetParam() + ".in")));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, readFile(CASES + GetParam() + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, testing::ValuesIn(transcriptNames(CASES)), caseName);

class HandshakeTranscript : public testing::TestWithParam<std::string> {};

// With "protover 2" the same session starts with the feature line, and the identity numbers
// and node counts are debug comments.
TEST_P(HandshakeTranscript, NumbersAreComments) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, readFile(CASES + GetParam() + ".in"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, readFile(CASES + GetParam() + ".out"), true));
}

INSTANTIATE_TEST_SUITE_P(Cases, HandshakeTranscript, testing::ValuesIn(namesWithHandshake()),
                         caseName);

}  // namespace
}  // namespace ostrel::test
