#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/board/Board.h"

namespace ostrel {

// Reads a position written in Forsyth-Edwards Notation (FEN) into a Board, or says why it
// cannot. Used by every front end that sets up positions from text; it lives with them rather
// than with the board model, as FEN is a text that GUIs send and judging a position needs the
// attack rules (a side not to move in check), which the board model may not include.
//
// A FEN has four to six fields separated by blanks: the placement (eight rows from rank 8 down,
// separated by '/', each of piece letters "KQBNRPkqbnrp" and digits 1-8 counting empty squares,
// eight squares a row), the side to move ("w" or "b"), the castling rights ("-" or some of
// "KQkq", each at most once), the en passant square ("-" or the square a pawn has just skipped
// with its double step), and optionally the half-move clock and the move number (decimal
// digits; the half-move clock is kept for the fifty-move rule, the move number is not used). Extra
// fields, or fewer than four, make it malformed.
//
// The board it gives: the pieces and the side to move as written; the castling history cleared
// of any castling, with a king or rook counted as moved wherever the FEN allows no castling with
// it, so that castling is allowed exactly where the FEN allows it; and, for an en passant
// square, the opponent's double step onto the square beyond it as the board's last move.
//
// Refused, with the reason: a malformed FEN; a position without exactly one king of each colour
// or with a pawn on the first or last row, or whose side not to move is in check; a castling right
// whose king and rook are not on their home squares; an en passant square on the wrong row, or
// without the enemy pawn that has just passed it, or with its own or the pawn's starting square
// occupied.
class FenReader final {
  public:
    FenReader() = delete;

    // The board, or none and the reason (one sentence without a final full stop).
    struct Result {
        std::optional<Board> board;
        std::string error;
        // The half-move clock: the moves since the last capture or pawn move, 0 when the FEN
        // has no such field (or a number too long to be one).
        int halfmoveClock = 0;
    };

    // A letter of the castling field and the castling it allows, whose king and rook must
    // stand on their home squares.
    struct CastlingRight {
        char letter;
        Color color;
        bool kingSide;

        constexpr int kingSquare() const { return castlingSquares(color, kingSide).kingFrom; }
        constexpr int rookSquare() const { return castlingSquares(color, kingSide).rookFrom; }
    };
    static constexpr std::array<CastlingRight, 4> CASTLING_RIGHTS{{{'K', Color::WHITE, true},
                                                                   {'Q', Color::WHITE, false},
                                                                   {'k', Color::BLACK, true},
                                                                   {'q', Color::BLACK, false}}};

    static Result read(std::string_view fen);

    // Why the position on the board cannot be played (kings, pawns on the first or last row),
    // or an empty text when it can. Checks the pieces only, not the side to move or the history.
    static std::string checkPieces(const Board& board);
};

}  // namespace ostrel
