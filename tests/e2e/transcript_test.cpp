// Whole engine sessions replayed through the real binary: each case's input, and the exact
// output expected, byte for byte but for the board identity numbers (lines "#ID").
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
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    const ProcessResult run = runProcess(OSTREL_ENGINE_PATH, {}, input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> actual = splitWithTail(run.out);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (expected[i] == "#ID") {
            ASSERT_TRUE(isDecimal(actual[i]))
                << "line " << i + 1 << ": expected an identity number, got \"" << actual[i] << "\"";
            ids.push_back(actual[i]);
        } else {
            ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
        }
    }
    ASSERT_EQ(actual.size(), expected.size()) << "number of lines";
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
