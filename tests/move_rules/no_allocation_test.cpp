// Building diagrams and generating moves happens at every search node and must not touch the
// heap. This binary replaces the global allocation functions with counting ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "board_model/TestBoards.h"
#include "ostrel/AttackDiagramBuilder.h"
#include "ostrel/Board.h"
#include "ostrel/MoveGenerator.h"

namespace {

// A plain counter: the test runs on one thread.
unsigned long allocations = 0;

void* counted(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t align) {
    ++allocations;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants the size to be a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return countedAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return countedAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace ostrel::test {
namespace {

// Kept outside the measured window, so that the window holds only the calls under test.
std::vector<int> control;

std::vector<Board> boards() {
    std::vector<Board> result{Board()};
    result.push_back(afterMoves(Board(), {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}));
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

    const unsigned long before = allocations;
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
    const unsigned long during = allocations - before;

    // The same window with one vector growth in it must count, or the check proves nothing.
    control.clear();
    control.shrink_to_fit();
    const unsigned long controlBefore = allocations;
    control.push_back(static_cast<int>(sink));
    const unsigned long controlCount = allocations - controlBefore;

    EXPECT_EQ(during, 0u);
    EXPECT_EQ(controlCount, 1u);
    EXPECT_GT(sink, 0);
}

}  // namespace
}  // namespace ostrel::test
