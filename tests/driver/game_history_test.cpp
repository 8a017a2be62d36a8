// The game's history of boards, from which moves are taken back.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/GameHistory.h"

namespace ostrel::test {
namespace {

TEST(GameHistory, KeepsTheLastLimitBoards) {
    // The knights walk out and back; the k-th board recorded was made by CYCLE[(k - 1) % 4].
    constexpr std::array<const char*, 4> CYCLE{"g1f3", "g8f6", "f3g1", "f6g8"};
    GameHistory history;
    Board board;
    for (std::size_t k = 0; k < GameHistory::LIMIT + 10; ++k) {
        history.record(board);
        board = board.applyMove(Move(CYCLE[k % 4], board));
    }
    EXPECT_EQ(history.size(), GameHistory::LIMIT);
    EXPECT_FALSE(history.takeBack(GameHistory::LIMIT + 1));
    EXPECT_EQ(history.size(), GameHistory::LIMIT);
    const std::optional<Board> last = history.takeBack(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getLastMove()->toString(), CYCLE[(GameHistory::LIMIT + 8) % 4]);
    const std::optional<Board> oldest = history.takeBack(GameHistory::LIMIT - 1);
    ASSERT_TRUE(oldest);
    EXPECT_EQ(history.size(), 0u);
    // The first ten were dropped: the oldest kept is the eleventh, k = 10.
    EXPECT_EQ(oldest->getLastMove()->toString(), CYCLE[9 % 4]);
    history.record(board);
    history.clear();
    EXPECT_FALSE(history.takeBack(1));
}
}  // namespace
}  // namespace ostrel::test
