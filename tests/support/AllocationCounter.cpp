// Replaces the global allocation functions with counting ones; linked only into the test
// binaries that check the search and the move rules stay off the heap.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Set to zero before any code runs, so allocations by static constructors count too. It only goes
// up, so a caller works with the difference of two readings.
std::size_t allocations = 0;

void* counted(std::size_t size) {
    ++allocations;
    // malloc may answer a request for 0 bytes with null, which would look like a failure here;
    // asking for 1 byte avoids that.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    // Rounding up, with numbers: 100 bytes at alignment 64 give (100 + 63) / 64 * 64 = 128.
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants the size to be a multiple of the alignment.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

std::size_t ostrel::test::allocationCount() {
    return allocations;
}

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
// The nothrow forms must turn the exception into null, since one leaving a noexcept function ends
// the program. A failed attempt still counts.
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
// Every form of delete ends in free, which takes memory from malloc and aligned_alloc alike, so
// size and alignment go unused.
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
