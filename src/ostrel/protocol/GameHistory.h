#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ostrel/board/Board.h"

namespace ostrel {

// The boards of a game before each of its moves, for taking moves back. It keeps the last
// LIMIT of them: in a longer game the oldest are dropped, and only the last LIMIT moves can be
// taken back. Its memory is bounded by LIMIT boards whatever the game's length.
class GameHistory final {
  public:
    // Plies kept; far longer than any real game.
    static constexpr std::size_t LIMIT = 2048;

    // Forgets every board: the game starts here.
    void clear();
    // Keeps the board a move is about to be played on.
    void record(const Board& before);
    // The number of moves that can be taken back.
    std::size_t size() const { return count; }
    // The boards kept, oldest first: the game's positions before the current one.
    std::vector<Board> boardsKept() const;
    // The board before the last n moves, which are forgotten; none, and nothing forgotten, when
    // fewer than n moves are kept.
    std::optional<Board> takeBack(std::size_t n);

  private:
    // A ring once it holds LIMIT boards: the i-th kept board is at (oldest + i) % LIMIT.
    std::vector<Board> boards;
    std::size_t oldest = 0;
    std::size_t count = 0;
};

}  // namespace ostrel
