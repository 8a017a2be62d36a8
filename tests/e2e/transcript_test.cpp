// Whole engine sessions replayed through the real binary: each case's input, and the exact
// output expected, byte for byte but for the board identity numbers (lines "#ID").
#include <gtest/gtest.h>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"
#include "support/Transcripts.h"

namespace ostrel::test {
namespace {

const std::string CASES = std::string(OSTREL_TEST_DATA) + "/e2e/cases/";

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

// With "protover 2" the same session starts with the feature line, and the identity numbers
// and node counts are debug comments.
TEST_P(Transcript, WithTheHandshakeNumbersAreComments) {
    const std::string input = readFile(CASES + GetParam() + ".in");
    if (input == withoutHandshake(input)) {
        GTEST_SKIP() << "no handshake in this case";
    }
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, readFile(CASES + GetParam() + ".out"), true));
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, testing::ValuesIn(transcriptNames(CASES)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace ostrel::test
