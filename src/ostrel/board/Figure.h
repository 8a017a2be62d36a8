#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ostrel/board/Types.h"

namespace ostrel {

// The kinds of piece, numbered as White's piece codes.
enum class PieceKind { KING = 1, QUEEN, BISHOP, KNIGHT, ROOK, PAWN };

// A Figure is a piece code, an int 0..12 naming what stands on a square. This class holds the
// codes, their letters, the colour rule and the board's direction tables, from which every step
// and ray table of the engine is built. Codes below BK are white and codes from BK up are black;
// the colour rule rests on that order.
class Figure final {
  public:
    Figure() = delete;

    static constexpr int NONE = 0;
    static constexpr int WK = 1;
    static constexpr int WQ = 2;
    static constexpr int WB = 3;
    static constexpr int WN = 4;
    static constexpr int WR = 5;
    static constexpr int WP = 6;
    static constexpr int BK = 7;
    static constexpr int BQ = 8;
    static constexpr int BB = 9;
    static constexpr int BN = 10;
    static constexpr int BR = 11;
    static constexpr int BP = 12;
    static constexpr int COUNT = 13;

    // Row steps (dx) and column steps (dy) of each piece's attack directions: the one
    // definition of the board's geometry.
    static constexpr std::array<int, 8> dxQueen{1, 1, 1, -1, -1, -1, 0, 0};
    static constexpr std::array<int, 8> dyQueen{0, 1, -1, 0, 1, -1, 1, -1};
    static constexpr std::array<int, 4> dxRook{1, -1, 0, 0};
    static constexpr std::array<int, 4> dyRook{0, 0, 1, -1};
    static constexpr std::array<int, 4> dxBishop{1, 1, -1, -1};
    static constexpr std::array<int, 4> dyBishop{-1, 1, -1, 1};
    static constexpr std::array<int, 8> dxKnight{1, 1, -1, -1, 2, 2, -2, -2};
    static constexpr std::array<int, 8> dyKnigth{2, -2, 2, -2, 1, -1, 1, -1};
    static constexpr std::array<int, 8> dxKing{1, 1, 1, -1, -1, -1, 0, 0};
    static constexpr std::array<int, 8> dyKing{0, 1, -1, 0, 1, -1, 1, -1};
    static constexpr std::array<int, 2> dxWhitePawn{1, 1};
    static constexpr std::array<int, 2> dyWhitePawn{-1, 1};
    static constexpr std::array<int, 2> dxBlackPawn{-1, -1};
    static constexpr std::array<int, 2> dyBlackPawn{-1, 1};

    // Material of each code in whole pawns, kings included; the evaluator's piece values.
    static constexpr std::array<int, COUNT> VALUES{0,      10000, 9,  3,  3,  5, 1,
                                                   -10000, -9,    -3, -3, -5, -1};

    // The letter of a code: ".KQBNRPkqbnrp". Throws std::out_of_range outside 0..12.
    static char toChar(int figure);

    // The code of a piece of the colour and kind.
    static constexpr int code(Color color, PieceKind kind) {
        return static_cast<int>(kind) + offset(color);
    }
    // What the colour adds to White's code of the same kind: 0 for White, BK - WK for Black.
    static constexpr int offset(Color color) { return color == Color::WHITE ? 0 : BK - WK; }

    // 1 for white, -1 for black, 0 for the empty square; any int is accepted. Inside the engine
    // colours are Color values; this int form is the one the engine's interfaces show.
    static constexpr int getColor(int figure) {
        if (figure == NONE) {
            return 0;
        }
        return figure < BK ? 1 : -1;
    }

    // The code with this letter, or NONE for any other character.
    static constexpr int fromChar(char letter) {
        for (int code = WK; code < COUNT; ++code) {
            if (chars[static_cast<std::size_t>(code)] == letter) {
                return code;
            }
        }
        return NONE;
    }

    // The kind a promotion letter names, in either case: q, r, b or n. None for any other
    // character, a king's or a pawn's letter included.
    static constexpr std::optional<PieceKind> promotionKind(char letter) {
        const int figure = fromChar(letter);
        const PieceKind kind =
            static_cast<PieceKind>(figure < BK ? figure : figure - offset(Color::BLACK));
        const bool promotable =
            figure != NONE && kind != PieceKind::KING && kind != PieceKind::PAWN;
        return promotable ? std::optional<PieceKind>(kind) : std::nullopt;
    }

  private:
    static constexpr std::array<char, COUNT> chars{'.', 'K', 'Q', 'B', 'N', 'R', 'P',
                                                   'k', 'q', 'b', 'n', 'r', 'p'};
};

}  // namespace ostrel
