#pragma once

#include <array>
#include <cstdint>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Move.h"

namespace ostrel {

namespace key_detail {

// A fixed stream of well-mixed 64-bit numbers (splitmix64), so that every build and platform
// gives every position the same key.
constexpr std::uint64_t mix(std::uint64_t n) {
    std::uint64_t z = n * 0x9E3779B97F4A7C15ULL + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// One number per piece code and square (the empty square's are 0), per set of castling
// rights and castlings done, per en passant file, and one for Black to move.
struct KeyTables {
    std::array<std::array<std::uint64_t, 64>, Figure::COUNT> squares{};
    std::array<std::uint64_t, 64> rights{};
    std::array<std::uint64_t, 8> enPassant{};
    std::uint64_t blackToMove = 0;
};

constexpr KeyTables makeKeyTables() {
    KeyTables t;
    std::uint64_t n = 1;
    for (std::size_t figure = Figure::WK; figure < Figure::COUNT; ++figure) {
        for (auto& square : t.squares[figure]) {
            square = mix(n++);
        }
    }
    // No rights and no castling done adds nothing, as a start from scratch does.
    for (std::size_t r = 1; r < t.rights.size(); ++r) {
        t.rights[r] = mix(n++);
    }
    for (auto& file : t.enPassant) {
        file = mix(n++);
    }
    t.blackToMove = mix(n++);
    return t;
}

inline constexpr KeyTables KEY_TABLES = makeKeyTables();

}  // namespace key_detail

// A position's key: a 64-bit number computed from the board's content (pieces, side to move,
// castling rights and castlings done, and the file of a pawn that may be taken en passant),
// equal for equal positions and, with a chance of about 2^-64, different for different ones.
// Two boards with the same key are the same position for the repetition rule; the castlings
// done take part because the evaluator reads them. Unlike the board's identity number, the
// key never depends on where or when a board was made.
class PositionKey final {
  public:
    PositionKey() = delete;

    // The key of the board, from all its squares.
    static std::uint64_t of(const Board& board);

    // The key of `after`, the board that `move` made from `before`, whose key is `key`: only
    // the squares the move touched are read.
    static std::uint64_t after(std::uint64_t key, const Board& before, const Move& move,
                               const Board& after) {
        return PositionKey::after(key, before, move, after, state(before));
    }
    // The same given state(before), for a search that keys many moves from one board.
    static std::uint64_t after(std::uint64_t key, const Board& before, const Move& move,
                               const Board& after, std::uint64_t beforeState);

    // The part of a board's key that is not its pieces: side to move, rights, en passant file.
    static std::uint64_t state(const Board& board);

    // The rights part of the key: the four castlings still allowed and the two done.
    static int rights(const Board& board);

    // The file of the pawn that the side to move may take en passant (one of its pawns stands
    // beside it, just after its double step), or -1.
    static int enPassantFile(const Board& board);
};

}  // namespace ostrel
