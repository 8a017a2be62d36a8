#pragma once

#include "ostrel/search/SearchResult.h"

namespace ostrel {

// Where a search reports its progress while it runs, for a driver to write as thinking or
// "info" lines.
class ThinkingOutput {
  public:
    virtual ~ThinkingOutput();

    // The search so far, each time the root's best move changes (a search that deepens step by
    // step may report each finished depth too): its move, value, line, nodes and time up to
    // now, and the depth it is searching.
    virtual void bestMoveChanged(const SearchResult& sofar) = 0;
};

}  // namespace ostrel
