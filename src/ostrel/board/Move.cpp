/*
 * Turns coordinate text into moves and moves back into text. The throwing constructor and read()
 * both check the length before they share parse(), which leaves castling unset. Only the
 * constructor then compares the move with a board to mark a castling, and toText() asks a board
 * whether a promotion letter belongs at the end.
 */
#include "ostrel/board/Move.h"

#include <stdexcept>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Position.h"
#include "ostrel/board/Types.h"

namespace ostrel {

Move Move::parse(std::string_view notation) {
    // "e7e8q" gives squares 52 and 60 and the letter q.
    Move move(Position::getPosition(notation.substr(0, 2)),
              Position::getPosition(notation.substr(2, 2)));
    // A fifth character may name the promotion piece.
    return notation.size() < 5 ? move : move.withPromotion(notation[4]);
}

Move::Move(std::string_view notation, const Board& board) {
    if (notation.size() < 4) {
        throw std::out_of_range("move text \"" + std::string(notation) +
                                "\" is shorter than four characters");
    }
    *this = parse(notation).withCastlingFrom(board);
}

std::optional<Move> Move::read(std::string_view notation) {
    if (notation.size() < 4) {
        return std::nullopt;
    }
    const Move move = parse(notation);
    auto onBoard = [](int square) { return square >= 0 && square < Position::SIZE; };
    // "a9" is rejected as 64, but "i1" passes because it computes to 8, the number of a2.
    if (!onBoard(move.from) || !onBoard(move.to)) {
        return std::nullopt;
    }
    return move;
}

Move Move::withPromotion(char letter) const {
    Move move = *this;
    const std::optional<PieceKind> kind = Figure::promotionKind(letter);
    // The black code supplies the lower-case letter whichever side promotes.
    move.promotion = kind ? Figure::toChar(Figure::code(Color::BLACK, *kind)) : 0;
    return move;
}

Move Move::withCastlingFrom(const Board& board) const {
    Move move = *this;
    // The board is read only for the four castlings' squares, so text naming squares off the
    // board never reaches getFigure.
    for (const Color color : {Color::WHITE, Color::BLACK}) {
        for (const bool kingSide : {true, false}) {
            const CastlingSquares squares = castlingSquares(color, kingSide);
            // White's short castling needs 4 to 6 with the white king on 4; without the figure
            // test, a rook going from e1 to g1 would be marked too.
            if (from == squares.kingFrom && to == squares.kingTo &&
                board.getFigure(from) == Figure::code(color, PieceKind::KING)) {
                move.castling = kingSide ? CASTLING_SHORT : CASTLING_LONG;
            }
        }
    }
    return move;
}

std::string Move::toString() const {
    return Position::positionToString(from) + Position::positionToString(to);
}

std::string Move::toText(const Board& on) const {
    if (!on.promotes(*this)) {
        return toString();
    }
    return toString() + (promotion != 0 ? promotion : 'q');
}

}  // namespace ostrel
