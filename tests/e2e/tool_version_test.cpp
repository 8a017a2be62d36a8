// The tools' --version line carries the project's release number, and --version mixed with
// other arguments is a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

struct Tool {
    const char* name;
    const char* path;
};

const Tool TOOLS[] = {{"ostrel-perft", OSTREL_PERFT_PATH}, {"ostrel-bench", OSTREL_BENCH_PATH}};

TEST(ToolVersion, PrintsNameAndProjectVersion) {
    for (const Tool& tool : TOOLS) {
        SCOPED_TRACE(tool.name);
        const ProcessResult run = runProcess(tool.path, {"--version"}, "");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, std::string(tool.name) + " " + OSTREL_PROJECT_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(ToolVersion, WithOtherArgumentsIsAUsageError) {
    const std::vector<std::vector<std::string>> bad{{"--version", "2"}, {"2", "--version"}};
    for (const Tool& tool : TOOLS) {
        for (const auto& args : bad) {
            SCOPED_TRACE(std::string(tool.name) + " " + args[0] + " " + args[1]);
            const ProcessResult run = runProcess(tool.path, args, "");
            ASSERT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_NE(run.err.find(std::string("usage: ") + tool.name), std::string::npos);
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace ostrel::test
