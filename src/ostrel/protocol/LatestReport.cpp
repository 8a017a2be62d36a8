#include "ostrel/protocol/LatestReport.h"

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

void LatestReport::clear() {
    const std::lock_guard<std::recursive_mutex> hold(driverLock);
    last = SearchResult{};
}

}  // namespace ostrel
