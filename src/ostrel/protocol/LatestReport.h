#pragma once

#include <mutex>

#include "ostrel/search/SearchResult.h"
#include "ostrel/search/ThinkingOutput.h"

namespace ostrel {

// Hands a search's progress reports on to the lines that show them, and keeps the latest, which
// the driver's own thread may read while the search thinks on its thread (xboard's "." and
// "hint" in analysis mode).
class LatestReport final : public ThinkingOutput {
  public:
    explicit LatestReport(ThinkingOutput& lines) : lines(lines) {}

    void bestMoveChanged(const SearchResult& sofar) override;

    // The search so far, as last reported; an empty result before the first report.
    SearchResult latest() const;
    // Forgets the last report: a new search begins.
    void clear();

  private:
    ThinkingOutput& lines;
    mutable std::mutex guard;
    SearchResult last;
};

}  // namespace ostrel
