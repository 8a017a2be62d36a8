#pragma once

#include <cstddef>
#include <cstdint>

// The basic types that every layer of the engine shares: square sets, the two colours and the
// named squares.
namespace ostrel {

// A set of squares, bit n standing for square n.
using Bitboard = std::uint64_t;

// The set holding square sq alone.
constexpr Bitboard squareBit(int sq) {
    return Bitboard{1} << sq;
}

// The two sides of a game.
enum class Color : std::uint8_t { WHITE, BLACK };

// The other side.
constexpr Color operator~(Color color) {
    return color == Color::WHITE ? Color::BLACK : Color::WHITE;
}

// 0 for White and 1 for Black: the colour's place in tables kept per side.
constexpr std::size_t sideIndex(Color color) {
    return static_cast<std::size_t>(color);
}

// The colour of the side to move, from the board's flag.
constexpr Color colorToMove(bool whiteToMove) {
    return whiteToMove ? Color::WHITE : Color::BLACK;
}

// Square numbers by name: row * 8 + column, a1 = 0, h8 = 63.
// clang-format off
inline constexpr int A1 = 0,  B1 = 1,  C1 = 2,  D1 = 3,  E1 = 4,  F1 = 5,  G1 = 6,  H1 = 7;
inline constexpr int A2 = 8,  B2 = 9,  C2 = 10, D2 = 11, E2 = 12, F2 = 13, G2 = 14, H2 = 15;
inline constexpr int A3 = 16, B3 = 17, C3 = 18, D3 = 19, E3 = 20, F3 = 21, G3 = 22, H3 = 23;
inline constexpr int A4 = 24, B4 = 25, C4 = 26, D4 = 27, E4 = 28, F4 = 29, G4 = 30, H4 = 31;
inline constexpr int A5 = 32, B5 = 33, C5 = 34, D5 = 35, E5 = 36, F5 = 37, G5 = 38, H5 = 39;
inline constexpr int A6 = 40, B6 = 41, C6 = 42, D6 = 43, E6 = 44, F6 = 45, G6 = 46, H6 = 47;
inline constexpr int A7 = 48, B7 = 49, C7 = 50, D7 = 51, E7 = 52, F7 = 53, G7 = 54, H7 = 55;
inline constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;
// clang-format on

// The row a colour's pieces start on, and the row its pawns start on.
constexpr int homeRow(Color color) {
    return color == Color::WHITE ? 0 : 7;
}
constexpr int pawnRow(Color color) {
    return color == Color::WHITE ? 1 : 6;
}
// The row step of the colour's pawns: +1 for White, -1 for Black.
constexpr int forward(Color color) {
    return color == Color::WHITE ? 1 : -1;
}

// The squares of a castling: the king's two-step along its home row from its home square, and
// the rook's jump from its corner over the king.
struct CastlingSquares {
    int kingFrom;
    int kingTo;
    int rookFrom;
    int rookTo;
};

// The colour's castling on the king's side or on the queen's side.
constexpr CastlingSquares castlingSquares(Color color, bool kingSide) {
    const int rowStart = color == Color::WHITE ? A1 : A8;
    return kingSide ? CastlingSquares{rowStart + E1, rowStart + G1, rowStart + H1, rowStart + F1}
                    : CastlingSquares{rowStart + E1, rowStart + C1, rowStart + A1, rowStart + D1};
}

}  // namespace ostrel
