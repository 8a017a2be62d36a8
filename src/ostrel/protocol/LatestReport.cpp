/*
 * Reports arrive on the search's thread and are stored and shown under one lock, which readers of
 * the stored result take too.
 */
#include "ostrel/protocol/LatestReport.h"

#include <chrono>
#include <thread>

namespace ostrel {

void LatestReport::bestMoveChanged(const SearchResult& sofar) {
    const std::lock_guard<std::recursive_mutex> hold(driverLock);
    if (thread != nullptr && thread->abandoned()) {
        return;
    }
    last = sofar;
    lines.bestMoveChanged(sofar);
}

SearchResult LatestReport::latest() const {
    const std::lock_guard<std::recursive_mutex> hold(driverLock);
    return last;
}

void LatestReport::awaitMove() const {
    // latest() holds the lock only for its copy, so a report can come in between two looks.
    while (!latest().move && thread != nullptr && !thread->finished()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void LatestReport::clear() {
    const std::lock_guard<std::recursive_mutex> hold(driverLock);
    last = SearchResult{};
}

}  // namespace ostrel
