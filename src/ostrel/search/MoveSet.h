#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ostrel/board/Move.h"

namespace ostrel {

// A set of moves known by their from and to squares, as a search's restriction of the root
// moves. The castling kind and the promotion letter take no part: on one board a from and a to
// square name one move (the engine's promotions are queens).
class MoveSet final {
  public:
    // Adds a move; one with a square off the board is not added.
    void add(const Move& move) {
        if (onBoard(move)) {
            tos[static_cast<std::size_t>(move.getFrom())] |= std::uint64_t{1} << move.getTo();
        }
    }
    bool contains(const Move& move) const {
        return onBoard(move) &&
               (tos[static_cast<std::size_t>(move.getFrom())] >> move.getTo() & 1) != 0;
    }
    bool empty() const {
        for (const std::uint64_t set : tos) {
            if (set != 0) {
                return false;
            }
        }
        return true;
    }

  private:
    static constexpr bool onBoard(const Move& move) {
        return move.getFrom() >= 0 && move.getFrom() < 64 && move.getTo() >= 0 && move.getTo() < 64;
    }

    // By from square, the to squares of the moves from it.
    std::array<std::uint64_t, 64> tos{};
};

}  // namespace ostrel
