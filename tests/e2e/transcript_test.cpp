// Whole engine sessions replayed through the real binary: each case's input, and the exact
// output expected, byte for byte but for the board identity numbers (lines "#ID"). The
// expected lines keep the empty tail after the last CR LF, so an unfinished line shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(OSTREL_TEST_DATA) + "/e2e/cases")) {
        if (entry.path().extension() == ".in") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, OutputMatchesLineByLine) {
    const std::string base = std::string(OSTREL_TEST_DATA) + "/e2e/cases/" + GetParam();
    const std::string input = readFile(base + ".in");
    const std::vector<std::string> expected = splitWithTail(readFile(base + ".out"));
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> ids;
    ASSERT_TRUE(linesMatch(splitWithTail(run.out), expected, &ids));
    // The numbers written around one answered move belong to two boards alive in turn.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], ids[i - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace ostrel::test
