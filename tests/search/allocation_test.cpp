// A search allocates nothing on the heap once its stream and the library are warmed up. This
// binary counts every allocation.
#include <gtest/gtest.h>

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

#include "ostrel/io/LineWriter.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "search/Positions.h"
#include "support/AllocationCounter.h"

namespace ostrel::test {
namespace {

// Keeps the compiler from dropping an allocation whose result is never read.
void* volatile sink = nullptr;

// A stream buffer over a fixed array, so that writing the node count line never grows a string.
class FixedBuffer : public std::streambuf {
  public:
    FixedBuffer() { reset(); }
    void reset() { setp(data, data + sizeof data); }
    std::string text() const { return std::string(pbase(), pptr()); }

  private:
    char data[256];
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
    FixedBuffer buffer;
    std::ostream out(&buffer);
    BacktrackStrategy strategy{MoveGenerator(), AdvancedEvaluator(), LineWriter(out)};
    strategy.makeMove(boards[0]);
    for (const Board& board : boards) {
        buffer.reset();
        std::optional<Move> move;
        const std::size_t counted = allocationsDuring([&] { move = strategy.makeMove(board); });
        EXPECT_EQ(counted, 0U) << board.toString();
        EXPECT_TRUE(move.has_value());
        EXPECT_EQ(buffer.text(), std::to_string(strategy.getNodesSearched()) + "\r\n");
    }
}

}  // namespace
}  // namespace ostrel::test
