#pragma once

#include <optional>

#include "ostrel/search/MoveSet.h"

namespace ostrel {

// What a driver asks of one search.
struct SearchRequest {
    // The depth every protocol searches unless told otherwise.
    static constexpr int DEFAULT_DEPTH = 4;

    // The plies to search. A strategy may search fewer: the backtracking search searches at
    // least 1 and at most 4.
    int depth = DEFAULT_DEPTH;
    // The root moves to search ("searchmoves"); all of them when none. The move found is one of
    // these, or none.
    std::optional<MoveSet> rootMoves;
    // Whether the search is the game's own, for the move the engine plays: only such a search
    // may change what the strategy keeps from one search to the next (the backtracking search's
    // kept move). An analysis or a hint search leaves everything as if it had not run.
    bool forGame = true;
    // The limits of a search that decides its own depth by the clock belong here too; the
    // backtracking search has none.
};

}  // namespace ostrel
