// A search allocates nothing on the heap once the library is warmed up, with its progress
// reports or without. This binary counts every allocation.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "search/Positions.h"
#include "support/AllocationCounter.h"

namespace ostrel::test {
namespace {

// Keeps the compiler from dropping an allocation whose result is never read.
void* volatile sink = nullptr;

// Keeps the last progress report in place, so that listening allocates nothing of its own.
class LastReport final : public ThinkingOutput {
  public:
    void bestMoveChanged(const SearchResult& sofar) override {
        last = sofar;
        ++reports;
    }
    SearchResult last;
    int reports = 0;
};

TEST(SearchAllocation, CounterSeesAVectorAllocation) {
    const std::size_t counted = allocationsDuring([] {
        std::vector<int> v(1000, 7);
        sink = v.data();
    });
    EXPECT_GE(counted, 1U);
}

TEST(SearchAllocation, MakeMoveAllocatesNothingAfterAWarmUp) {
    const Board boards[] = {
        Board(),
        afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "d2d3", "g8f6"}),
        afterMoves(
            {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "d2d4", "c7c6", "g1f3", "g8f6"}),
    };
    BacktrackStrategy strategy{MoveGenerator(), AdvancedEvaluator()};
    strategy.makeMove(boards[0]);
    for (const Board& board : boards) {
        SearchResult result;
        const std::size_t counted =
            allocationsDuring([&] { result = strategy.search(board, SearchRequest{}); });
        EXPECT_EQ(counted, 0U) << board.toString();
        EXPECT_TRUE(result.move.has_value());
        EXPECT_GT(result.nodes, 0U);
    }
    LastReport thinking;
    strategy.setThinkingOutput(&thinking);
    strategy.setThinkingOutputOn(true);
    for (const Board& board : boards) {
        const std::size_t counted =
            allocationsDuring([&] { strategy.search(board, SearchRequest{}); });
        EXPECT_EQ(counted, 0U) << board.toString();
    }
    EXPECT_GE(thinking.reports, 3);
}

}  // namespace
}  // namespace ostrel::test
