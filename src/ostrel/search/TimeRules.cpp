#include "ostrel/search/TimeRules.h"

#include <algorithm>

namespace ostrel {

TimeRules::Plan TimeRules::plan(const Clock& clock) {
    if (clock.moveTime) {
        const std::int64_t limit = std::max<std::int64_t>(1, *clock.moveTime - OVERHEAD);
        return {limit, limit};
    }
    const std::int64_t remaining = clock.remaining.value_or(0);
    const std::int64_t increment = std::max<std::int64_t>(0, clock.increment);
    if (remaining <= 0 && increment == 0) {
        return {DEFAULT_MOVE_TIME, DEFAULT_MOVE_TIME};
    }
    // A twentieth of the time left stays in reserve besides the fixed overhead, so that a long
    // game in little time never runs the clock down to nothing.
    const std::int64_t available = std::max<std::int64_t>(1, remaining - OVERHEAD - remaining / 20);
    const int movesToGo =
        clock.movesToGo > 0 ? std::min(clock.movesToGo, MAX_MOVES_TO_GO) : ESTIMATED_MOVES;
    // Most of the increment comes back after the move, so most of it can be spent now. Even
    // the last move before a control plans a third of what is left and stops at half, so that
    // a slow GUI or a loaded machine never makes it lose on time.
    const std::int64_t share = available / movesToGo + increment * 3 / 4;
    const std::int64_t soft = std::max<std::int64_t>(1, std::min(share, available / 3));
    std::int64_t hard = std::min(soft * 3, std::max<std::int64_t>(1, available / 2));
    // Short of time with nothing coming back, a move keeps to its share: what the GUI itself
    // takes for every move (some xboard versions count their move animation) would soon eat
    // what an overrun left. A search that pondered keeps to it too: its iterations are deep
    // already, and one begun on the opponent's time would run on to the hard limit.
    if ((increment == 0 && remaining < LOW_TIME) || clock.pondered) {
        hard = soft;
    }
    return {soft, std::max(soft, hard)};
}

}  // namespace ostrel
