/*
 * Turns coordinate text into a Move and back. The constructor checks the length first, then reads
 * the two squares and the optional promotion letter, and last asks the board whether a king is
 * making a castling step. Printing needs only the squares.
 */
#include "ostrel/Move.h"

#include <stdexcept>

#include "ostrel/Board.h"
#include "ostrel/Figure.h"
#include "ostrel/Position.h"

namespace ostrel {

namespace {

char promotionLetter(std::string_view notation) {
    if (notation.size() < 5) {
        return 0;
    }
    switch (notation[4]) {
        case 'q':
        case 'Q':
            return 'q';
        case 'r':
        case 'R':
            return 'r';
        case 'b':
        case 'B':
            return 'b';
        case 'n':
        case 'N':
            return 'n';
        default:
            return 0;
    }
}

}  // namespace

Move::Move(std::string_view notation, const Board& board) {
    // Without this check, substr would quietly cut a three-character text's second square to one
    // character.
    if (notation.size() < 4) {
        throw std::out_of_range("move text \"" + std::string(notation) +
                                "\" is shorter than four characters");
    }
    from = Position::getPosition(notation.substr(0, 2));
    to = Position::getPosition(notation.substr(2, 2));
    promotion = promotionLetter(notation);
    // The board is read only for these four square pairs, so text naming squares off the board
    // never reaches getFigure.
    if (from == 4 && to == 6 && board.getFigure(4) == Figure::WK) {
        // Squares and king alone decide: neither the rook nor the castling rights are tested here.
        castling = CASTLING_SHORT;
    } else if (from == 4 && to == 2 && board.getFigure(4) == Figure::WK) {
        castling = CASTLING_LONG;
    } else if (from == 60 && to == 62 && board.getFigure(60) == Figure::BK) {
        castling = CASTLING_SHORT;
    } else if (from == 60 && to == 58 && board.getFigure(60) == Figure::BK) {
        castling = CASTLING_LONG;
    }
}

std::string Move::toString() const {
    // The promotion letter is dropped: "e7e8n" prints as "e7e8".
    return Position::positionToString(from) + Position::positionToString(to);
}

}  // namespace ostrel
