#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// How long the deep search may think about a move, from what the GUI says of the clock: a
// planned share of the time left, after most of which no new iteration is begun, and a hard
// limit, at which the search stops in the middle of one, never more than half of the time left. The
// hard limit keeps a reserve for the engine's and the GUI's own delays, so that a game is never
// lost on time.
class TimeRules final {
  public:
    TimeRules() = delete;

    // The clock as the protocols give it, in milliseconds.
    struct Clock {
        // The engine's own time left, when known.
        std::optional<std::int64_t> remaining;
        std::int64_t increment = 0;
        // Moves until the next time control; 0 when the time is for the rest of the game.
        int movesToGo = 0;
        // A fixed time for this move (UCI movetime, xboard st).
        std::optional<std::int64_t> moveTime;
        // Whether the search pondered first, on the opponent's time (UCI "go ponder"): the clock
        // counts from the "ponderhit", and the move keeps to its share.
        bool pondered = false;
    };

    struct Plan {
        std::int64_t soft;
        std::int64_t hard;
    };

    // The time a move takes when no clock can be used: none given, or none left and no
    // increment (as "level 40 0 0" says).
    static constexpr std::int64_t DEFAULT_MOVE_TIME = 1000;
    // Kept back from every limit for the delays outside the search.
    static constexpr std::int64_t OVERHEAD = 30;
    // The moves left that a clock for the rest of the game is planned for.
    static constexpr int ESTIMATED_MOVES = 30;
    // The most moves a control's time is planned for.
    static constexpr int MAX_MOVES_TO_GO = 50;
    // Below this, without an increment, no move takes more than its share.
    static constexpr std::int64_t LOW_TIME = 3000;

    static Plan plan(const Clock& clock);

    // The moves to the next time control of a clock of `perControl` moves a control (xboard's
    // level MPS; 0 for one period for the whole game), after `made` of the side's own moves.
    static int movesToGo(int perControl, int made) {
        return perControl > 0 ? perControl - made % perControl : 0;
    }
};

}  // namespace ostrel
