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

TEST_P(Transcript, OutputMatchesLineByLine) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, readFile(CASES + GetParam() + ".in"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matchesTranscript(run.out, readFile(CASES + GetParam() + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, testing::ValuesIn(transcriptNames(CASES)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace ostrel::test
