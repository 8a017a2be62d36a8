// The time a move may take, for a table of clocks.
#include <gtest/gtest.h>

#include "ostrel/search/TimeRules.h"

namespace ostrel::test {
namespace {

TEST(TimeRules, PlansAShareAndNeverMoreThanTheClockHolds) {
    struct Case {
        const char* name;
        TimeRules::Clock clock;
        std::int64_t soft;
        std::int64_t hard;
    };
    const Case cases[] = {
        // 60 s for the game: a thirtieth of what is left after the reserve (3 s and 30 ms).
        {"1 min, no increment", {60000, 0, 0, {}}, 1899, 5697},
        // Most of the increment is spent on top.
        {"1 min + 1 s", {60000, 1000, 0, {}}, 2649, 7947},
        // 40 moves in 1 min, all 40 still to go.
        {"40 moves in 1 min", {60000, 0, 40, {}}, 1424, 4272},
        // The last move before the control plans a third of what is left, and half at most.
        {"last move of the control", {10000, 0, 1, {}}, 3156, 4735},
        {"two moves to the control", {4050, 0, 2, {}}, 1272, 1909},
        {"the last move with 1 s left", {1030, 0, 1, {}}, 316, 316},
        // Little time left: the reserve is kept, and no move takes more than its share.
        {"300 ms left", {300, 0, 0, {}}, 8, 8},
        {"40 ms left", {40, 0, 0, {}}, 1, 1},
        {"2 s left", {2000, 0, 0, {}}, 62, 62},
        {"2 s left, 40 moves to go", {2000, 0, 40, {}}, 46, 46},
        // Little time but an increment: the increment carries the game.
        {"100 ms + 1 s", {100, 1000, 0, {}}, 21, 32},
        // After pondering the move keeps to its share.
        {"1 min, pondered", {60000, 0, 0, {}, true}, 1899, 1899},
        {"1 min + 1 s, pondered", {60000, 1000, 0, {}, true}, 2649, 2649},
        {"movetime 500", {{}, 0, 0, 500}, 470, 470},
        {"movetime 10", {{}, 0, 0, 10}, 1, 1},
        // No usable clock: the fixed time of a move.
        {"no clock at all", {{}, 0, 0, {}}, 1000, 1000},
        {"level 40 0 0", {0, 0, 40, {}}, 1000, 1000},
    };
    for (const Case& c : cases) {
        const TimeRules::Plan plan = TimeRules::plan(c.clock);
        EXPECT_EQ(plan.soft, c.soft) << c.name;
        EXPECT_EQ(plan.hard, c.hard) << c.name;
        EXPECT_LE(plan.soft, plan.hard) << c.name;
        if (c.clock.remaining && *c.clock.remaining > 0) {
            EXPECT_LE(plan.hard, *c.clock.remaining / 2) << c.name;
        }
    }
}

TEST(TimeRules, MovesToGoOfAControlOfSomeMoves) {
    struct Case {
        int perControl;
        int made;
        int toGo;
    };
    const Case cases[] = {{40, 0, 40}, {40, 39, 1}, {40, 40, 40}, {40, 41, 39}, {0, 17, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimeRules::movesToGo(c.perControl, c.made), c.toGo)
            << c.perControl << " moves a control, " << c.made << " made";
    }
}

}  // namespace
}  // namespace ostrel::test
