// Building diagrams and generating moves happens at every search node and must not touch the
// heap. This binary counts every allocation.
#include <gtest/gtest.h>

#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/AllocationCounter.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

// Kept outside the measured window, so that the window holds only the calls under test.
std::vector<int> control;

std::vector<Board> boards() {
    std::vector<Board> result{Board()};
    result.push_back(afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}));
    result.push_back(afterMoves(result.back(), {"e1g1", "g8f6", "d2d4", "e5d4"}));
    // Crowded with sliders, for the longest lists.
    result.emplace_back(
        "QRBQRBQR"
        "qrbqrbqr"
        "........"
        "...K...."
        "....k..."
        "........"
        "RBQRBQRB"
        "rbqrbqrb",
        true);
    return result;
}

TEST(NoAllocation, DiagramsAndMoveListsStayOffTheHeap) {
    const std::vector<Board> positions = boards();
    const AttackDiagramBuilder builder;
    const MoveGenerator generator;
    long sink = 0;
    // Warm up: any first-use work happens here, not in the window.
    for (const Board& b : positions) {
        sink += generator.generateMoves(b).size();
        sink += builder.buildAttackDiagram(b).getWhiteTotal();
    }

    const std::size_t during = allocationsDuring([&] {
        for (int round = 0; round < 1000; ++round) {
            for (const Board& b : positions) {
                const AttackDiagram d = builder.buildAttackDiagram(b);
                sink += d.getWhiteTotal() + d.getBlackTotal() + d.isCheckToWhite();
                sink += d.getWhiteAttacks()[20] + d.getBlackAttacks()[40];
                const MoveList own = generator.generateMoves(b);
                const MoveList given = generator.generateMoves(b, d);
                sink += static_cast<long>(own.size() + given.size());
                sink += own.empty() ? 0 : own[own.size() - 1].getTo();
            }
        }
    });

    // The same window with one vector growth in it must count, or the check proves nothing.
    control.clear();
    control.shrink_to_fit();
    const std::size_t controlCount =
        allocationsDuring([&] { control.push_back(static_cast<int>(sink)); });

    EXPECT_EQ(during, 0u);
    EXPECT_EQ(controlCount, 1u);
    EXPECT_GT(sink, 0);
}

}  // namespace
}  // namespace ostrel::test
