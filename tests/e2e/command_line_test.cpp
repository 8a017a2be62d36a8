// The engine's command line: --search=classic or --search=deep chooses the search that plays,
// a --search argument that names none is warned about, and other arguments are not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/EngineRun.h"

namespace ostrel::test {
namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    // Whether the deep search is the default of the option Search.
    bool deep;
    // Whether a warning goes to standard error.
    bool warned;
};

TEST(CommandLine, SearchArgumentsChooseOrWarn) {
    const std::vector<CommandLineCase> cases = {
        {{}, false, false},
        {{"--search=deep"}, true, false},
        {{"--search=classic"}, false, false},
        {{"--search=deep", "--search=classic"}, false, false},
        {{"--search=bogus"}, false, true},
        {{"--search="}, false, true},
        // The value as a second word, as many programs take it.
        {{"--search", "deep"}, false, true},
        {{"--search"}, false, true},
        // Any other argument is not read.
        {{"--hash=64"}, false, false},
        {{"deep"}, false, false},
    };
    for (const CommandLineCase& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += " " + arg;
        }
        SCOPED_TRACE("ostrel" + shown);
        TempDir tmp;
        RunOptions options;
        options.env = {tmp.tmpdirEnv()};
        const ProcessResult run = runProcess(OSTREL_ENGINE_PATH, c.args, "uci\nquit\n", options);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::string option = std::string("option name Search type combo default ") +
                                   (c.deep ? "deep" : "classic") + " var classic var deep";
        EXPECT_NE(run.out.find(option), std::string::npos) << run.out;
        if (c.warned) {
            EXPECT_NE(run.err.find("ostrel: warning: --search"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
}  // namespace ostrel::test
