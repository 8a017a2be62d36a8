// The bench tool's figures: every line and the total describe one pass over the suite, however
// many passes it makes, and the nodes are the same with one pass or several; the deep search's
// bench at a fixed depth and for a fixed time, and the options that do not go together.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

struct Figures {
    std::uint64_t nodes = 0;
    double ms = 0;
    std::uint64_t perSecond = 0;
};

struct BenchOutput {
    std::vector<Figures> positions;
    Figures total;
};

// Reads the position lines "#  nodes  ms  nodes/s" and the line "bench: N nodes in M ms, R
// nodes/s".
BenchOutput parse(const std::string& out) {
    BenchOutput result;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (line.rfind("bench: ", 0) == 0 || line.rfind("deep bench: ", 0) == 0) {
            if (line[0] == 'd') {
                std::string deep;
                words >> deep;
            }
            std::string word;
            words >> word >> result.total.nodes >> word >> word >> result.total.ms >> word >>
                result.total.perSecond;
            continue;
        }
        std::size_t index = 0;
        Figures f;
        if (words >> index >> f.nodes >> f.ms >> f.perSecond) {
            EXPECT_EQ(index, result.positions.size() + 1) << line;
            result.positions.push_back(f);
        }
    }
    return result;
}

// Whether a rate printed as a whole number fits nodes over a time printed rounded to `step` ms.
testing::AssertionResult rateFits(const Figures& f, double step) {
    if (f.ms < step) {
        return testing::AssertionSuccess();
    }
    const double low = static_cast<double>(f.nodes) * 1000 / (f.ms + step / 2) - 1;
    const double high = static_cast<double>(f.nodes) * 1000 / (f.ms - step / 2) + 1;
    const auto rate = static_cast<double>(f.perSecond);
    if (rate >= low && rate <= high) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << f.perSecond << " nodes/s for " << f.nodes << " nodes in " << f.ms << " ms";
}

TEST(BenchTool, FiguresOfRepeatedPassesAreThoseOfOnePass) {
    const ProcessResult once = runProcess(OSTREL_BENCH_PATH, {}, "");
    const ProcessResult thrice = runProcess(OSTREL_BENCH_PATH, {"--repeat", "3"}, "");
    ASSERT_EQ(once.exitStatus, 0) << once.err;
    ASSERT_EQ(thrice.exitStatus, 0) << thrice.err;
    const BenchOutput one = parse(once.out);
    const BenchOutput three = parse(thrice.out);
    ASSERT_FALSE(one.positions.empty()) << once.out;
    ASSERT_EQ(three.positions.size(), one.positions.size()) << thrice.out;
    EXPECT_NE(thrice.out.find("fastest of 3 passes"), std::string::npos) << thrice.out;

    for (const BenchOutput* run : {&one, &three}) {
        std::uint64_t nodes = 0;
        double ms = 0;
        for (const Figures& f : run->positions) {
            nodes += f.nodes;
            ms += f.ms;
            EXPECT_TRUE(rateFits(f, 0.1));
        }
        EXPECT_EQ(run->total.nodes, nodes);
        // Each line's time is rounded to a tenth, the total to a whole millisecond.
        EXPECT_NEAR(run->total.ms, ms, 0.05 * static_cast<double>(run->positions.size()) + 0.5)
            << "the total time is not the sum of the lines'";
        EXPECT_TRUE(rateFits(run->total, 1.0));
    }
    for (std::size_t i = 0; i < one.positions.size(); ++i) {
        EXPECT_EQ(three.positions[i].nodes, one.positions[i].nodes) << "position " << i + 1;
    }
    EXPECT_EQ(three.total.nodes, one.total.nodes);
}

TEST(BenchTool, DeepSearchAtAFixedDepthCountsTheSameNodesInEveryPass) {
    const ProcessResult once = runProcess(OSTREL_BENCH_PATH, {"--search=deep", "--depth", "4"}, "");
    const ProcessResult twice =
        runProcess(OSTREL_BENCH_PATH, {"--search=deep", "--depth", "4", "--repeat", "2"}, "");
    ASSERT_EQ(once.exitStatus, 0) << once.err;
    ASSERT_EQ(twice.exitStatus, 0) << twice.err;
    EXPECT_NE(once.out.find(" nodes/s at depth 4\n"), std::string::npos) << once.out;
    const BenchOutput one = parse(once.out);
    const BenchOutput two = parse(twice.out);
    ASSERT_EQ(one.positions.size(), 48U) << once.out;
    ASSERT_EQ(two.positions.size(), one.positions.size()) << twice.out;
    std::uint64_t nodes = 0;
    for (std::size_t i = 0; i < one.positions.size(); ++i) {
        EXPECT_EQ(two.positions[i].nodes, one.positions[i].nodes) << "position " << i + 1;
        nodes += one.positions[i].nodes;
    }
    EXPECT_EQ(one.total.nodes, nodes);
    EXPECT_EQ(two.total.nodes, nodes);
}

TEST(BenchTool, DeepSearchForAFixedTimeReportsTheDepthReached) {
    const ProcessResult run =
        runProcess(OSTREL_BENCH_PATH, {"--search=deep", "--movetime", "5"}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(parse(run.out).positions.size(), 48U) << run.out;
    const std::size_t at = run.out.find("depth reached: min ");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::istringstream words(run.out.substr(at));
    std::string word;
    int least = 0;
    int most = 0;
    double median = 0;
    words >> word >> word >> word >> least >> word >> word >> median >> word >> word >> most;
    EXPECT_GE(least, 1) << run.out;
    EXPECT_LE(least, median) << run.out;
    EXPECT_LE(median, most) << run.out;
}

TEST(BenchTool, RefusesOptionsThatDoNotGoTogether) {
    const std::vector<std::vector<std::string>> cases = {
        {"--depth", "5"},       // the four-ply search's own depth
        {"--movetime", "100"},  // the four-ply search is not timed
        {"--search=classic", "--depth", "5"},
        {"--search=deep", "--depth", "0"},
        {"--search=deep", "--depth", "65"},
        {"--search=deep", "--depth", "5x"},
        {"--search=deep", "--depth"},
        {"--search=deep", "--movetime", "0"},
        {"--search=deep", "--depth", "5", "--movetime", "100"},
        {"--search=deep", "--movetime", "100", "--repeat", "2"},  // a timed search varies
        {"--search=fast"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ProcessResult run = runProcess(OSTREL_BENCH_PATH, args, "");
        std::string named;
        for (const std::string& arg : args) {
            named += arg + ' ';
        }
        EXPECT_EQ(run.exitStatus, 2) << named;
        EXPECT_NE(run.err.find("usage: ostrel-bench"), std::string::npos) << named;
        EXPECT_EQ(run.out, "") << named;
    }
}

}  // namespace
}  // namespace ostrel::test
