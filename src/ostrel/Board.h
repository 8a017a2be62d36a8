#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/AttackTables.h"
#include "ostrel/Figure.h"
#include "ostrel/Move.h"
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
    // blanks and line feeds are skipped). For tests and tools. Throws std::invalid_argument on
    // a text that does not hold exactly 64 letters of ".KQBNRPkqbnrp".
    Board(std::string_view placement, bool whiteToMove, CastlingHistory history = {});

    // Every board has square storage, and so an identity number, of its own.
    Board(const Board& b);
    Board& operator=(const Board& b);
    ~Board() = default;

    // The code on square pos; throws std::out_of_range outside 0..63.
    int getFigure(int pos) const;
    // The same without the range check, for squares known to be on the board.
    int figureAt(int pos) const { return field[static_cast<std::size_t>(pos)]; }

    bool getWhiteToMove() const { return whiteToMove; }
    bool getCastledWhite() const { return history.castledWhite; }
    bool getCastledBlack() const { return history.castledBlack; }
    bool getRooka1Moved() const { return history.rooka1Moved; }
    bool getRooka8Moved() const { return history.rooka8Moved; }
    bool getRookh1Moved() const { return history.rookh1Moved; }
    bool getRookh8Moved() const { return history.rookh8Moved; }
    bool getWhiteKingMoved() const { return history.whiteKingMoved; }
    bool getBlackKingMoved() const { return history.blackKingMoved; }
    const CastlingHistory& getHistory() const { return history; }
    const std::optional<Move>& getLastMove() const { return lastMove; }

    // The squares holding a code (NONE gives the empty squares).
    Bitboard pieces(int figure) const { return byCode[static_cast<std::size_t>(figure)]; }
    const std::array<Bitboard, Figure::COUNT>& getPieceSets() const { return byCode; }
    Bitboard whitePieces() const { return byColor[0]; }
    Bitboard blackPieces() const { return byColor[1]; }
    Bitboard occupied() const { return ~byCode[Figure::NONE]; }
    // The sum of Figure::VALUES over the squares, kings included.
    int getMaterial() const { return material; }
    // The squares reached by the kings, knights and pawns of a side (0 white, 1 black), counted
    // per piece: their part of the attack totals, which occupancy does not change.
    int getStepReach(int side) const { return stepReach[static_cast<std::size_t>(side)]; }

    // The board after the move; this board is unchanged. Throws std::out_of_range when from or
    // to lies outside 0..63. Nothing else about the move is checked.
    Board applyMove(const Move& move) const;

    // Eight lines of eight letters, rank 8 first, each ended by a line feed.
    std::string toString() const;

    // Identifies this board's storage, not its content: a sequence number given when the
    // storage is made, never shared by two boards.
    std::uint64_t hashCode() const { return identity; }

  private:
    void setFigure(int pos, int figure);
    static std::uint64_t newIdentity();

    std::array<std::int8_t, SIZE> field{};
    // byCode[c]: squares holding code c; byColor[0] white, [1] black, [2] empty.
    std::array<Bitboard, Figure::COUNT> byCode{};
    std::array<Bitboard, 3> byColor{};
    int material = 0;
    std::array<int, 3> stepReach{};
    bool whiteToMove = true;
    CastlingHistory history;
    std::optional<Move> lastMove;
    std::uint64_t identity;
};

}  // namespace ostrel
