#pragma once

#include <cstddef>

namespace ostrel::test {

// Counts heap allocations. A test binary that links AllocationCounter.cpp has every global
// operator new replaced by a counting one (the test runs on one thread).
std::size_t allocationCount();

// The number of allocations made while `work` runs.
template <typename Work>
std::size_t allocationsDuring(Work work) {
    const std::size_t before = allocationCount();
    work();
    return allocationCount() - before;
}

}  // namespace ostrel::test
