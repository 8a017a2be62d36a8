#pragma once

#include <optional>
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

    // Reads coordinate text such as "e2e4" as read() does, without its square check, and
    // recognises castling as withCastlingFrom() does: for tests and tools, whose texts are
    // known. Throws std::out_of_range on a text shorter than four characters.
    Move(std::string_view notation, const Board& board);

    // The move in coordinate text such as "e2e4", or nothing when the text is shorter than four
    // characters or a square's number lies outside 0..63. The squares are read as arithmetic on
    // the characters, so "i1" runs on into the next row. A fifth character q, r, b or n (either
    // case) names the piece an opponent's pawn promotes to; any other is ignored. The move read
    // is never a castling.
    static std::optional<Move> read(std::string_view notation);

    // This move as a castling when it is a king's two-step along its home row from its home
    // square, with that king standing there on the board.
    Move withCastlingFrom(const Board& board) const;

    constexpr int getFrom() const { return from; }
    constexpr int getTo() const { return to; }
    constexpr int getCastling() const { return castling; }

    // The lower-case letter q, r, b or n the text asked a promotion for, or 0 for none (queen).
    constexpr char getPromotion() const { return promotion; }

    // The same move promoting to the piece the letter names (q, r, b or n, either case); any
    // other letter asks for none, which is a queen.
    Move withPromotion(char letter) const;

    // Equal from, to and castling kind: the validator's notion of the same move. The
    // promotion letter is an input detail of the opponent's moves and takes no part.
    constexpr bool equals(const Move& m) const {
        return from == m.from && to == m.to && castling == m.castling;
    }

    // The four-character coordinate text, "e2e4"; a castling move prints as its king move.
    std::string toString() const;

    // The move as both protocols write it when played on `on`: the coordinate text, and for a
    // pawn reaching its last row the piece's letter, the one the text named or else q, since
    // the engine's own promotions are queens.
    std::string toText(const Board& on) const;

  private:
    // The squares and the promotion letter of a text of four characters at least, unchecked.
    static Move parse(std::string_view notation);

    int from = 0;
    int to = 0;
    int castling = NO_CASTLING;
    char promotion = 0;
};

}  // namespace ostrel
