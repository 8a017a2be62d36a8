#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ostrel/board/Move.h"

namespace ostrel {

// The ordered moves of one generation, held in place: no allocation per node.
class MoveList final {
  public:
    // The capacity holds for every board, not only for chess positions: the driver applies the
    // opponent's moves unchecked, so any arrangement of pieces can arise, up to 64 of one
    // colour. A piece lists at most 27 moves (a queen's 27 squares at most; a king's 8 steps
    // and 2 castlings; a pawn's 4; a rook's 14, a bishop's 13, a knight's 8), so 64 pieces list
    // at most 64 * 27.
    static constexpr std::size_t CAPACITY = 64 * 27;

    MoveList() {}

    std::size_t size() const { return count; }
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    Move operator[](std::size_t i) const {
        assert(i < count);
        const std::uint32_t e = entries[i];
        return {static_cast<int>(e & 0xFF), static_cast<int>((e >> 8) & 0xFF),
                static_cast<int>(e >> 16)};
    }

    void add(int from, int to, int castling = Move::NO_CASTLING) {
        assert(count < CAPACITY);
        entries[count++] = pack(from, to, castling);
    }

    // Appends without touching the count until done, for the generator's inner loops.
    class Appender {
      public:
        explicit Appender(MoveList& list) : list(list), next(list.entries.data() + list.count) {}
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        ~Appender() { list.count = static_cast<std::size_t>(next - list.entries.data()); }
        void add(int from, int to, int castling = Move::NO_CASTLING) {
            assert(next < list.entries.data() + CAPACITY);
            *next++ = pack(from, to, castling);
        }

      private:
        MoveList& list;
        std::uint32_t* next;
    };

    class Iterator {
      public:
        Iterator(const MoveList& list, std::size_t i) : list(&list), i(i) {}
        Move operator*() const { return (*list)[i]; }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }

      private:
        const MoveList* list;
        std::size_t i;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count}; }

  private:
    // Generated moves always name squares 0..63: from, to and castling kind a byte each.
    static constexpr std::uint32_t pack(int from, int to, int castling) {
        return static_cast<std::uint32_t>(from) | static_cast<std::uint32_t>(to) << 8 |
               static_cast<std::uint32_t>(castling) << 16;
    }

    std::size_t count = 0;
    // Left uninitialised: only the first `count` entries are ever read.
    std::array<std::uint32_t, CAPACITY> entries;
};

}  // namespace ostrel
