#pragma once

#include <string>
#include <string_view>

namespace ostrel {

class Board;

// A move by its two squares and its castling kind. The squares are not validated here: a move
// read from text may name squares off the board, and only Board::applyMove rejects them.
class Move final {
  public:
    static constexpr int NO_CASTLING = 0;
    static constexpr int CASTLING_SHORT = 1;
    static constexpr int CASTLING_LONG = 2;

    Move() = default;
    constexpr Move(int from, int to) : from(from), to(to) {}
    constexpr Move(int from, int to, int castling) : from(from), to(to), castling(castling) {}

    // Reads coordinate text such as "e2e4". The board is consulted only to recognise castling
    // from the king's squares. A fifth character q, r, b or n (either case) names the piece an
    // opponent's pawn promotes to; any other is ignored. Throws std::out_of_range on a text
    // shorter than four characters.
    Move(std::string_view notation, const Board& board);

    constexpr int getFrom() const { return from; }
    constexpr int getTo() const { return to; }
    constexpr int getCastling() const { return castling; }

    // The lower-case letter q, r, b or n the text asked a promotion for, or 0 for none (queen).
    constexpr char getPromotion() const { return promotion; }

    // Equal from, to and castling kind: the validator's notion of the same move. The
    // promotion letter is an input detail of the opponent's moves and takes no part.
    constexpr bool equals(const Move& m) const {
        return from == m.from && to == m.to && castling == m.castling;
    }

    // The four-character coordinate text, "e2e4"; a castling move prints as its king move.
    std::string toString() const;

  private:
    int from = 0;
    int to = 0;
    int castling = NO_CASTLING;
    char promotion = 0;
};

}  // namespace ostrel
