#pragma once

#include <mutex>

#include "ostrel/protocol/SearchThread.h"
#include "ostrel/search/SearchResult.h"
#include "ostrel/search/ThinkingOutput.h"

namespace ostrel {

// Hands the progress reports of a search on its thread on to the lines that show them, and
// keeps the latest, which the driver's own thread reads while the search thinks (xboard's "."
// and "hint" in analysis mode). Each report is passed on holding the driver's lock, and not at
// all once the search is abandoned: no line of an abandoned search comes after the line that
// ended it.
class LatestReport final : public ThinkingOutput {
  public:
    LatestReport(ThinkingOutput& lines, std::recursive_mutex& driverLock)
        : lines(lines), driverLock(driverLock) {}
    // The thread whose search reports here, asked whether the search is abandoned.
    void watch(const SearchThread& searchThread) { thread = &searchThread; }

    void bestMoveChanged(const SearchResult& sofar) override;

    // The search so far, as last reported; an empty result before the first report.
    SearchResult latest() const;
    // Waits, without the driver's lock, until a report names a move or the search has returned:
    // a search just begun finishes its first depth in moments, and "hint" then names its move.
    void awaitMove() const;
    // Forgets the last report: a new search begins.
    void clear();

  private:
    ThinkingOutput& lines;
    std::recursive_mutex& driverLock;
    const SearchThread* thread = nullptr;
    SearchResult last;
};

}  // namespace ostrel
