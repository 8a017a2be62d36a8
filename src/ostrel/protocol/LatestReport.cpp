#include "ostrel/protocol/LatestReport.h"

namespace ostrel {

void LatestReport::bestMoveChanged(const SearchResult& sofar) {
    {
        const std::lock_guard<std::mutex> hold(guard);
        last = sofar;
    }
    lines.bestMoveChanged(sofar);
}

SearchResult LatestReport::latest() const {
    const std::lock_guard<std::mutex> hold(guard);
    return last;
}

void LatestReport::clear() {
    const std::lock_guard<std::mutex> hold(guard);
    last = SearchResult{};
}

}  // namespace ostrel
