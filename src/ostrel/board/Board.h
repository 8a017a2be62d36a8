#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/board/Figure.h"
#include "ostrel/board/Move.h"
#include "ostrel/board/PieceSets.h"
#include "ostrel/board/Position.h"
#include "ostrel/board/Types.h"

namespace ostrel {

// The castling history of a board: the whole record of castling rights.
struct CastlingHistory {
    bool castledWhite = false;
    bool castledBlack = false;
    bool rooka1Moved = false;
    bool rooka8Moved = false;
    bool rookh1Moved = false;
    bool rookh8Moved = false;
    bool whiteKingMoved = false;
    bool blackKingMoved = false;
};

// A position: a piece code per square, the side to move, the castling history and the move
// that produced it. Boards are values: applyMove returns a new board and never changes this
// one. Beside the 64 codes the board keeps a set of squares per code and its material sum, so
// that attacks and the evaluation need no scan of the squares.
class Board final {
  public:
    static constexpr int LEN = Position::LEN;
    static constexpr int SIZE = Position::SIZE;

    // The initial position, White to move, no castling history.
    Board();
    // A position from 64 piece letters, rank 8 first (the board text, without line feeds;
    // blanks and line feeds are skipped), and the move that led to it, if known: a double pawn
    // step there allows the en passant reply. Throws std::invalid_argument on a text that does
    // not hold exactly 64 letters of ".KQBNRPkqbnrp".
    Board(std::string_view placement, bool whiteToMove, CastlingHistory history = {},
          std::optional<Move> lastMove = std::nullopt);

    // Every board has square storage, and so an identity number, of its own.
    Board(const Board& b);
    Board& operator=(const Board& b);
    ~Board() = default;

    // The code on square pos, checked: throws std::out_of_range outside 0..63.
    int getFigure(int pos) const;
    // The code on square pos, unchecked: for squares known to be on the board.
    int figureAt(int pos) const { return field[static_cast<std::size_t>(pos)]; }

    bool getWhiteToMove() const { return whiteToMove; }
    Color sideToMove() const { return colorToMove(whiteToMove); }
    bool getCastledWhite() const { return has(CASTLED_WHITE); }
    bool getCastledBlack() const { return has(CASTLED_BLACK); }
    bool getRooka1Moved() const { return has(ROOK_A1_MOVED); }
    bool getRooka8Moved() const { return has(ROOK_A8_MOVED); }
    bool getRookh1Moved() const { return has(ROOK_H1_MOVED); }
    bool getRookh8Moved() const { return has(ROOK_H8_MOVED); }
    bool getWhiteKingMoved() const { return has(WHITE_KING_MOVED); }
    bool getBlackKingMoved() const { return has(BLACK_KING_MOVED); }
    const std::optional<Move>& getLastMove() const { return lastMove; }

    // The squares holding a code (NONE gives the empty squares).
    Bitboard pieces(int figure) const { return sets.of(figure); }
    const PieceSets& getSets() const { return sets; }
    // The squares holding a piece of the colour.
    Bitboard piecesOf(Color color) const {
        const int first = Figure::code(color, PieceKind::KING);
        return sets.of(first) | sets.of(first + 1) | sets.of(first + 2) | sets.of(first + 3) |
               sets.of(first + 4) | sets.of(first + 5);
    }
    // The sum of Figure::VALUES over the squares, kings included.
    int getMaterial() const { return sets.material; }
    // The castling history as the bits below.
    std::uint8_t getHistoryBits() const { return history; }

    // What the search reads of the board a generated move leads to, made without that board: the
    // same as applyMove gives for any move the generator lists on this board.
    struct Successor {
        PieceSets sets;
        std::uint8_t history;
        bool whiteToMove;
    };
    Successor successor(const Move& generated) const;

    // Whether the move is an en passant capture that applyMove carries out: a pawn stepping
    // diagonally forward onto an empty square beside an enemy pawn that has just made its double
    // step. The generator never lists one; an opponent may play one.
    bool takesEnPassant(const Move& move) const {
        return enPassantVictim(move.getFrom(), move.getTo(), figureAt(move.getFrom())) >= 0;
    }

    // Whether a move of one of the side to move's pieces brings a pawn to its last row.
    bool promotes(const Move& move) const {
        return figureAt(move.getFrom()) == Figure::code(sideToMove(), PieceKind::PAWN) &&
               move.getTo() / LEN == homeRow(~sideToMove());
    }

    // The board after the move; this board is unchanged. Throws std::out_of_range when from or
    // to lies outside 0..63. Nothing else about the move is checked.
    Board applyMove(const Move& move) const;
    // The same board for a move the generator lists on this board, made without the tests such
    // a move always passes (its squares, en passant).
    Board applyGenerated(const Move& generated) const;
    // The same pieces and history with the other side to move and no last move, so no en
    // passant: the board after a pass, which a search tries to learn whether the side to move
    // is doing well even without moving.
    Board passed() const;

    // Whether the piece sets and the material agree with the piece codes of the squares.
    // Checked after every applied move in debug and sanitizer builds.
    bool isConsistent() const;

    // Eight lines of eight letters, rank 8 first, each ended by a line feed.
    std::string toString() const;

    // The board's identity number, despite the name no hash of its content: a sequence number
    // given when the board's storage is made, never shared by two boards.
    std::uint64_t hashCode() const { return identity; }

    // The castling history as bits, one per flag.
    static constexpr std::uint8_t CASTLED_WHITE = 1;
    static constexpr std::uint8_t CASTLED_BLACK = 2;
    static constexpr std::uint8_t ROOK_A1_MOVED = 4;
    static constexpr std::uint8_t ROOK_A8_MOVED = 8;
    static constexpr std::uint8_t ROOK_H1_MOVED = 16;
    static constexpr std::uint8_t ROOK_H8_MOVED = 32;
    static constexpr std::uint8_t WHITE_KING_MOVED = 64;
    static constexpr std::uint8_t BLACK_KING_MOVED = 128;

  private:
    bool has(std::uint8_t flag) const { return (history & flag) != 0; }
    void setFigure(int pos, int figure);
    static std::uint8_t castlingFlags(bool kingSide, Color color);
    // The square of the pawn that moving `piece` from `from` to `to` takes en passant, or -1.
    // Only a real en passant takes one: a pawn stepping one row forward for its colour and
    // diagonally onto an empty square, beside an enemy pawn whose double step from its start
    // row is this board's last move. The generator never lists such a move; the opponent's
    // text may hold one.
    int enPassantVictim(int from, int to, int piece) const;

    // Where a move's square changes go: a new board's squares and sets, or a successor's sets.
    class BoardSquares;
    class GeneratedBoardSquares;
    class SetSquares;
    // The move's changes to the squares, written to `squares`, which reads them back as changed
    // so far; returns the castling history the move leaves. The one rule of applying a move,
    // for applyMove and successor alike.
    template <class Squares>
    std::uint8_t play(const Move& move, Squares& squares) const;
    // Plays the move onto `next`, a copy of this board, through squares of the kind given.
    template <class Squares>
    void playOnto(Board& next, const Move& move) const;

    static std::uint64_t newIdentity();
    // The kind an opponent's promotion letter asks for; a queen by default.
    static constexpr PieceKind promotedKind(char letter) {
        return Figure::promotionKind(letter).value_or(PieceKind::QUEEN);
    }

    // The mailbox: the code on each square.
    std::array<std::int8_t, SIZE> field{};
    PieceSets sets;
    bool whiteToMove = true;
    std::uint8_t history = 0;
    std::optional<Move> lastMove;
    std::uint64_t identity;
};

namespace board_detail {

// The history bits that leaving, and landing on, each square sets. Leaving a king or rook
// square spends that right whatever piece moves; landing on a rook corner spends it too, since
// the rook that stood there has been taken and must not castle.
constexpr std::array<std::uint8_t, 64> makeLeaveFlags() {
    std::array<std::uint8_t, 64> flags{};
    flags[A1] = Board::ROOK_A1_MOVED;
    flags[H1] = Board::ROOK_H1_MOVED;
    flags[A8] = Board::ROOK_A8_MOVED;
    flags[H8] = Board::ROOK_H8_MOVED;
    flags[E1] = Board::WHITE_KING_MOVED;
    flags[E8] = Board::BLACK_KING_MOVED;
    return flags;
}
constexpr std::array<std::uint8_t, 64> makeLandFlags() {
    std::array<std::uint8_t, 64> flags{};
    flags[A1] = Board::ROOK_A1_MOVED;
    flags[H1] = Board::ROOK_H1_MOVED;
    flags[A8] = Board::ROOK_A8_MOVED;
    flags[H8] = Board::ROOK_H8_MOVED;
    return flags;
}

inline constexpr std::array<std::uint8_t, 64> LEAVE_FLAGS = makeLeaveFlags();
inline constexpr std::array<std::uint8_t, 64> LAND_FLAGS = makeLandFlags();

}  // namespace board_detail

// A new board's squares: its mailbox and its sets change together.
class Board::BoardSquares {
  public:
    // Any move may be applied to a board.
    static constexpr bool GENERATED_MOVES_ONLY = false;

    explicit BoardSquares(Board& board) : board(board) {}
    int at(int sq) const { return board.figureAt(sq); }
    void put(int sq, int figure) { board.setFigure(sq, figure); }
    void move(int from, int to, int piece, int captured) {
        board.sets.move(from, to, piece, captured);
        board.field[static_cast<std::size_t>(to)] = static_cast<std::int8_t>(piece);
        board.field[static_cast<std::size_t>(from)] = Figure::NONE;
    }

  private:
    Board& board;
};

// A new board's squares for a generated move.
class Board::GeneratedBoardSquares final : public BoardSquares {
  public:
    static constexpr bool GENERATED_MOVES_ONLY = true;

    using BoardSquares::BoardSquares;
};

// A successor's squares: its sets alone, which also tell what stands where.
class Board::SetSquares {
  public:
    // A successor is made for generated moves alone.
    static constexpr bool GENERATED_MOVES_ONLY = true;

    explicit SetSquares(PieceSets& sets) : sets(sets) {}
    int at(int sq) const { return sets.figureAt(sq); }
    void put(int sq, int figure) { sets.put(sq, sets.figureAt(sq), figure); }
    void move(int from, int to, int piece, int captured) { sets.move(from, to, piece, captured); }

  private:
    PieceSets& sets;
};

// Inlined into the search's horizon loop, where a call would cost about a sixth of the time.
template <class Squares>
[[gnu::always_inline]] inline std::uint8_t Board::play(const Move& move, Squares& squares) const {
    const int from = move.getFrom();
    const int to = move.getTo();
    const int piece = figureAt(from);
    const int captured = figureAt(to);
    // A generated move names an own piece on `from` and another square `to`, and a pawn's
    // diagonal step always captures: the tests that such a move always passes are left out.
    constexpr bool generated = Squares::GENERATED_MOVES_ONLY;
    // Whether `to` surely holds `piece` when the promotion rule reads it.
    bool landedKnown = true;
    if (generated || (piece != Figure::NONE && from != to)) [[likely]] {
        squares.move(from, to, piece, captured);
    } else {
        landedKnown = false;
        // Whatever stood on `to` is replaced by what stood on `from`, then `from` is emptied;
        // a move onto its own square so loses its piece.
        squares.put(to, piece);
        squares.put(from, Figure::NONE);
    }

    // An opponent's en passant capture takes the pawn beside; the generator never lists one.
    if constexpr (!generated) {
        if (const int taken = enPassantVictim(from, to, piece); taken >= 0) {
            squares.put(taken, Figure::NONE);
        }
    }

    auto next = static_cast<std::uint8_t>(
        history | board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)] |
        board_detail::LAND_FLAGS[static_cast<std::size_t>(to)]);

    // The rook's part of castling, chosen by the kind and the side to move. The rook squares are
    // written whatever the king's move has left on them.
    const Color mover = sideToMove();
    if (move.getCastling() != Move::NO_CASTLING) [[unlikely]] {
        const bool kingSide = move.getCastling() == Move::CASTLING_SHORT;
        next |= castlingFlags(kingSide, mover);
        const CastlingSquares castle = castlingSquares(mover, kingSide);
        landedKnown = false;
        squares.put(castle.rookTo, Figure::code(mover, PieceKind::ROOK));
        squares.put(castle.rookFrom, Figure::NONE);
    }

    // Promotion is decided by the side that moves and the row reached: a pawn of either colour
    // landing there becomes the mover's piece. The engine's own promotions are queens; an
    // opponent's text may name another piece.
    if (to / LEN == homeRow(~mover)) {
        const int landed = landedKnown ? piece : squares.at(to);
        if (landed == Figure::WP || landed == Figure::BP) {
            squares.put(to, Figure::code(mover, promotedKind(move.getPromotion())));
        }
    }
    return next;
}

inline Board::Successor Board::successor(const Move& generated) const {
    Successor next{sets, 0, !whiteToMove};
    SetSquares squares(next.sets);
    next.history = play(generated, squares);
    return next;
}

}  // namespace ostrel
