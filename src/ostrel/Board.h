#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/AttackTables.h"
#include "ostrel/Figure.h"
#include "ostrel/Move.h"
#include "ostrel/PieceSets.h"
#include "ostrel/Position.h"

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

    // The code on square pos; throws std::out_of_range outside 0..63.
    int getFigure(int pos) const;
    // The same without the range check, for squares known to be on the board.
    int figureAt(int pos) const { return field[static_cast<std::size_t>(pos)]; }

    bool getWhiteToMove() const { return whiteToMove; }
    bool getCastledWhite() const { return has(CASTLED_WHITE); }
    bool getCastledBlack() const { return has(CASTLED_BLACK); }
    bool getRooka1Moved() const { return has(ROOK_A1_MOVED); }
    bool getRooka8Moved() const { return has(ROOK_A8_MOVED); }
    bool getRookh1Moved() const { return has(ROOK_H1_MOVED); }
    bool getRookh8Moved() const { return has(ROOK_H8_MOVED); }
    bool getWhiteKingMoved() const { return has(WHITE_KING_MOVED); }
    bool getBlackKingMoved() const { return has(BLACK_KING_MOVED); }
    CastlingHistory getHistory() const;
    const std::optional<Move>& getLastMove() const { return lastMove; }

    // The squares holding a code (NONE gives the empty squares).
    Bitboard pieces(int figure) const { return sets.of(figure); }
    const PieceSets& getSets() const { return sets; }
    Bitboard whitePieces() const {
        return sets.of(Figure::WK) | sets.of(Figure::WQ) | sets.of(Figure::WB) |
               sets.of(Figure::WN) | sets.of(Figure::WR) | sets.of(Figure::WP);
    }
    Bitboard blackPieces() const {
        return sets.of(Figure::BK) | sets.of(Figure::BQ) | sets.of(Figure::BB) |
               sets.of(Figure::BN) | sets.of(Figure::BR) | sets.of(Figure::BP);
    }
    Bitboard occupied() const { return ~sets.of(Figure::NONE); }
    // The sum of Figure::VALUES over the squares, kings included.
    int getMaterial() const { return sets.material; }
    // The squares reached by the kings, knights and pawns of a side (0 white, 1 black).
    int getStepReach(int side) const { return sets.stepReach[static_cast<std::size_t>(side)]; }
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

    // Whether a move of one of the side to move's pieces brings a pawn to its last row.
    bool promotes(const Move& move) const {
        const int piece = figureAt(move.getFrom());
        const int row = move.getTo() / LEN;
        return whiteToMove ? piece == Figure::WP && row == 7 : piece == Figure::BP && row == 0;
    }

    // The board after the move; this board is unchanged. Throws std::out_of_range when from or
    // to lies outside 0..63. Nothing else about the move is checked.
    Board applyMove(const Move& move) const;

    // Eight lines of eight letters, rank 8 first, each ended by a line feed.
    std::string toString() const;

    // Identifies this board's storage, not its content: a sequence number given when the
    // storage is made, never shared by two boards.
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
    // Puts the rook beside the castled king and empties its corner, and records the castling.
    void castleRook(bool kingSide, bool white);
    static std::uint8_t castlingFlags(bool kingSide, bool white);
    // The square of the pawn that moving `piece` from `from` to `to` takes en passant, or -1.
    // Only a real en passant takes one: a pawn stepping one row forward for its colour and
    // diagonally onto an empty square, beside an enemy pawn whose double step from its start
    // row is this board's last move. The generator never lists such a move; the opponent's
    // text may hold one.
    int enPassantVictim(int from, int to, int piece) const;
    // The corner a castling rook leaves and the square beside the king it lands on.
    struct RookJump {
        int from;
        int to;
    };
    static constexpr RookJump rookJump(bool kingSide, bool white) {
        const int row = white ? 0 : 56;
        return kingSide ? RookJump{row + 7, row + 5} : RookJump{row, row + 3};
    }
    static std::uint64_t newIdentity();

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
    flags[0] = Board::ROOK_A1_MOVED;
    flags[7] = Board::ROOK_H1_MOVED;
    flags[56] = Board::ROOK_A8_MOVED;
    flags[63] = Board::ROOK_H8_MOVED;
    flags[4] = Board::WHITE_KING_MOVED;
    flags[60] = Board::BLACK_KING_MOVED;
    return flags;
}
constexpr std::array<std::uint8_t, 64> makeLandFlags() {
    std::array<std::uint8_t, 64> flags{};
    flags[0] = Board::ROOK_A1_MOVED;
    flags[7] = Board::ROOK_H1_MOVED;
    flags[56] = Board::ROOK_A8_MOVED;
    flags[63] = Board::ROOK_H8_MOVED;
    return flags;
}

inline constexpr std::array<std::uint8_t, 64> LEAVE_FLAGS = makeLeaveFlags();
inline constexpr std::array<std::uint8_t, 64> LAND_FLAGS = makeLandFlags();

}  // namespace board_detail

inline Board::Successor Board::successor(const Move& generated) const {
    // A generated move names an own piece on `from` and another square `to`, and a pawn's
    // diagonal step always captures, so the steps of applyMove reduce to these.
    const int from = generated.getFrom();
    const int to = generated.getTo();
    const int piece = figureAt(from);
    Successor next{sets,
                   static_cast<std::uint8_t>(
                       history | board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)] |
                       board_detail::LAND_FLAGS[static_cast<std::size_t>(to)]),
                   !whiteToMove};
    next.sets.move(from, to, piece, figureAt(to));
    if (generated.getCastling() != Move::NO_CASTLING) {
        const bool kingSide = generated.getCastling() == Move::CASTLING_SHORT;
        const auto [rookFrom, rookTo] = rookJump(kingSide, whiteToMove);
        // On a board made up with a king away from its home square and its rights kept, the
        // rook squares may be the king's own: read them as the king's move has left them.
        auto current = [&](int sq) {
            return sq == to ? piece : sq == from ? Figure::NONE : figureAt(sq);
        };
        next.sets.put(rookTo, current(rookTo), whiteToMove ? Figure::WR : Figure::BR);
        next.sets.put(rookFrom, current(rookFrom), Figure::NONE);
        next.history |= castlingFlags(kingSide, whiteToMove);
    }
    if (promotes(generated)) {
        next.sets.put(to, piece, whiteToMove ? Figure::WQ : Figure::BQ);
    }
    return next;
}

}  // namespace ostrel
