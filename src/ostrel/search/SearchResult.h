#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "ostrel/board/Move.h"
#include "ostrel/search/MoveLine.h"

namespace ostrel {

// What one search found, or has found so far while it runs.
struct SearchResult {
    // The move to play, or none (the driver resigns, or plays a valid move where the protocol
    // has no resignation).
    std::optional<Move> move;
    // The root board's value for its side to move, in pawns: +INF (the evaluator's getInf())
    // when that side can take the enemy king, -INF when every move loses its own.
    double value = 0;
    // The search nodes this search has visited.
    std::uint64_t nodes = 0;
    // The line the value came from, its first move the move to play; shorter than the depth
    // where it ends in a king capture or on a board with no move, empty when there is no move.
    MoveLine pv;
    // The time since the search started.
    std::chrono::steady_clock::duration elapsed{};
    // The plies searched.
    int depth = 0;
};

}  // namespace ostrel
