// The tools' --version line carries the project's release number, --help writes the usage to
// standard output, and either mixed with other arguments is a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

// Runs each command-line tool as a separate process and checks its exit status and which of the
// two output streams it writes to. The tests share one table of tools and loop over it, so an
// entry added there is held to every check. The name must be the one the tool prints about itself,
// since it is compared with the output as well as labelling failures.
struct Tool {
    const char* name;
    const char* path;
};

const Tool TOOLS[] = {{"ostrel-perft", OSTREL_PERFT_PATH}, {"ostrel-bench", OSTREL_BENCH_PATH}};

TEST(ToolVersion, PrintsNameAndProjectVersion) {
    for (const Tool& tool : TOOLS) {
        SCOPED_TRACE(tool.name);
        const ProcessResult run = runProcess(tool.path, {"--version"}, "");
        // A timeout ends the whole test, so later tools are not tried; a failed EXPECT lets the
        // loop go on.
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, std::string(tool.name) + " " + OSTREL_PROJECT_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// Asked for, the usage is the output and no error.
TEST(ToolHelp, WritesTheUsageToStandardOutput) {
    for (const Tool& tool : TOOLS) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(tool.name) + " " + option);
            const ProcessResult run = runProcess(tool.path, {option}, "");
            ASSERT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitStatus, 0);
            // Searching back from position 0 can match only at the very start, so text before the
            // usage fails.
            EXPECT_EQ(run.out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << run.out;
            EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(ToolOptions, VersionOrHelpWithOtherArgumentsIsAUsageError) {
    // Both orders are tried, so a tool that looks only at its first argument fails. Each row needs
    // two entries, as the trace reads both.
    const std::vector<std::vector<std::string>> bad{
        {"--version", "2"}, {"2", "--version"}, {"--help", "2"}, {"2", "--help"}};
    for (const Tool& tool : TOOLS) {
        for (const auto& args : bad) {
            SCOPED_TRACE(std::string(tool.name) + " " + args[0] + " " + args[1]);
            const ProcessResult run = runProcess(tool.path, args, "");
            ASSERT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitStatus, 2);
            // Found anywhere in the error stream, so a message may come before the usage.
            EXPECT_NE(run.err.find(std::string("usage: ") + tool.name), std::string::npos);
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace ostrel::test
