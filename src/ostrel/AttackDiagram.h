#pragma once

#include <array>
#include <cstdint>

#include "ostrel/AttackTables.h"
#include "ostrel/Figure.h"
#include "ostrel/PieceSets.h"

namespace ostrel {

class Board;

// For one board: how many pieces of each colour reach each square (own pieces' squares
// included), and whether either king stands on a square the other colour reaches. A king is
// looked for as the highest-numbered square holding it, a1 when there is none.
//
// A diagram keeps the board's piece sets and answers each question from them when asked, so
// that a search node pays only for what it reads: a check flag at every node, the attack totals
// at the horizon. The answers are those of the full per-square counts, which getWhiteAttacks()
// and getBlackAttacks() still give in whole. A diagram never changes once built.
class AttackDiagram final {
  public:
    using Counts = std::array<std::int32_t, 64>;

    Counts getWhiteAttacks() const { return counts(0); }
    Counts getBlackAttacks() const { return counts(1); }

    bool isCheckToWhite() const { return attackedBy(-1, kingSquare(Figure::WK)); }
    bool isCheckToBlack() const { return attackedBy(1, kingSquare(Figure::BK)); }

    // Whether a piece of the colour (1 white, -1 black) reaches square sq: its count is above 0.
    bool attackedBy(int color, int sq) const;

    // The sums of the 64 counts of each colour.
    int getWhiteTotal() const { return total(0); }
    int getBlackTotal() const { return total(1); }

  private:
    friend class AttackDiagramBuilder;
    explicit AttackDiagram(const PieceSets& sets)
        : byCode(sets.byCode), stepReach{sets.stepReach[0], sets.stepReach[1]} {}

    Bitboard set(int figure) const { return byCode[static_cast<std::size_t>(figure)]; }
    Bitboard occupied() const { return ~byCode[Figure::NONE]; }
    int kingSquare(int king) const;
    // side: 0 white, 1 black.
    int total(int side) const;
    Counts counts(int side) const;

    std::array<Bitboard, Figure::COUNT> byCode;
    // The kings', knights' and pawns' part of each side's total, kept by the board.
    std::array<int, 2> stepReach;
};

inline int AttackDiagram::kingSquare(int king) const {
    const Bitboard kings = set(king);
    return kings == 0 ? 0 : 63 - std::countl_zero(kings);
}

inline bool AttackDiagram::attackedBy(int color, int sq) const {
    const int offset = color == 1 ? 0 : Figure::BK - Figure::WK;
    const int defender = color == 1 ? AttackTables::BLACK : AttackTables::WHITE;
    // A pawn of the attacking colour reaches sq exactly when it stands where a pawn of the
    // other colour on sq would reach.
    if ((AttackTables::pawn(defender, sq) & set(Figure::WP + offset)) != 0 ||
        (AttackTables::knight(sq) & set(Figure::WN + offset)) != 0 ||
        (AttackTables::king(sq) & set(Figure::WK + offset)) != 0) {
        return true;
    }
    const Bitboard queens = set(Figure::WQ + offset);
    const Bitboard occ = occupied();
    return (AttackTables::bishop(sq, occ) & (set(Figure::WB + offset) | queens)) != 0 ||
           (AttackTables::rook(sq, occ) & (set(Figure::WR + offset) | queens)) != 0;
}

inline int AttackDiagram::total(int side) const {
    const int offset = side == 0 ? 0 : Figure::BK - Figure::WK;
    const Bitboard occ = occupied();
    int sum = stepReach[static_cast<std::size_t>(side)];
    const Bitboard queens = set(Figure::WQ + offset);
    for (Bitboard b = set(Figure::WB + offset) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::bishopCount(std::countr_zero(b), occ);
    }
    for (Bitboard b = set(Figure::WR + offset) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::rookCount(std::countr_zero(b), occ);
    }
    return sum;
}

}  // namespace ostrel
