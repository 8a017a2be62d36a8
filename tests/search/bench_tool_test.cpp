// The bench tool's figures: every line and the total describe one pass over the suite, however
// many passes it makes, and the nodes are the same with one pass or several.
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
        if (line.rfind("bench: ", 0) == 0) {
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

}  // namespace
}  // namespace ostrel::test
