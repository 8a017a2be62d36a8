#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "ostrel/board/Board.h"
#include "ostrel/search/MoveSet.h"
#include "ostrel/search/TimeRules.h"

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
    // The limits of a search that decides its own depth by the clock, the deep search; the
    // backtracking search has none and reads none of what follows.
    //
    // The clock the GUI gave for this move; none for a search that only the depth, the nodes
    // or `stop` end (analysis, "go depth N", "go infinite").
    std::optional<TimeRules::Clock> clock;
    // The most nodes to search; 0 for no limit.
    std::uint64_t nodes = 0;
    // Set by the driver's thread to end the search as soon as it can.
    const std::atomic<bool>* stop = nullptr;
    // Set while the engine ponders ("go ponder"): the clock waits until the driver's thread
    // clears it ("ponderhit"), and counts from then.
    const std::atomic<bool>* pondering = nullptr;
    // The game's boards before the searched one, oldest first, for the repetition rule, and the
    // moves without a capture or pawn move before the first of them (a FEN's half-move clock).
    std::span<const Board> earlier;
    int halfmoveClock = 0;
};

}  // namespace ostrel
