#pragma once

#include <array>
#include <cassert>
#include <cstddef>

#include "ostrel/board/Move.h"

namespace ostrel {

// A line of moves played one after the other from a board, such as a search's principal
// variation: held in place, up to CAPACITY moves.
class MoveLine final {
  public:
    // Room for the deepest line any search reports.
    static constexpr std::size_t CAPACITY = 64;

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    void clear() { length = 0; }
    const Move& operator[](std::size_t i) const {
        assert(i < length);
        return moves[i];
    }
    const Move* begin() const { return moves.data(); }
    const Move* end() const { return moves.data() + length; }

    // Appends a move; a line that is full stays as it is.
    void push(const Move& move) {
        if (length < CAPACITY) {
            moves[length++] = move;
        }
    }

  private:
    std::array<Move, CAPACITY> moves{};
    std::size_t length = 0;
};

}  // namespace ostrel
