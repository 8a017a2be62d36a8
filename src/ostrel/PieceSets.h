#pragma once

#include <array>
#include <cstdint>

#include "ostrel/AttackTables.h"
#include "ostrel/Figure.h"

namespace ostrel {

// What attacks and the evaluation read of a position, kept up to date move by move: the squares
// holding each code, the material sum, and the squares reached by each side's kings, knights and
// pawns (their part of the attack totals, which occupancy does not change).
struct PieceSets {
    // byCode[c]: the squares holding code c; byCode[NONE] the empty squares.
    std::array<Bitboard, Figure::COUNT> byCode{};
    // White, black, and a slot for the empty square that stays 0.
    std::array<int, 3> stepReach{};
    // The sum of Figure::VALUES over the squares, kings included.
    int material = 0;

    // The side of each code: 0 white, 1 black, 2 the empty square.
    static constexpr std::array<std::size_t, Figure::COUNT> SIDE{2, 0, 0, 0, 0, 0, 0,
                                                                 1, 1, 1, 1, 1, 1};

    Bitboard of(int figure) const { return byCode[static_cast<std::size_t>(figure)]; }
    Bitboard occupied() const { return ~byCode[Figure::NONE]; }

    // The square of a king code: the highest-numbered square holding it, a1 when there is none.
    int kingSquare(int king) const {
        const Bitboard kings = of(king);
        return kings == 0 ? 0 : 63 - std::countl_zero(kings);
    }

    // Whether a piece of the colour (1 white, -1 black) reaches square sq.
    bool attackedBy(int color, int sq) const;

    // Whether the king of the colour (1 white, -1 black) stands on a square the other colour
    // reaches.
    bool isCheckTo(int color) const {
        return attackedBy(-color, kingSquare(color == 1 ? Figure::WK : Figure::BK));
    }

    // The pieces of the colour (1 white, -1 black) that alone stand between square sq and an
    // enemy slider that would reach sq without them.
    Bitboard pinned(int color, int sq) const;

    // How many squares a bishop, rook or queen code on sq reaches; 0 for any other code.
    int sliderReach(int figure, int sq) const;

    // The sum over a side's pieces (0 white, 1 black) of the squares each reaches.
    int total(int side) const {
        return stepReach[static_cast<std::size_t>(side)] + sliderTotal(side);
    }
    // The bishops', rooks' and queens' part of it.
    int sliderTotal(int side) const;

    // Square sq changes from code `old` to code `figure`.
    void put(int sq, int old, int figure) {
        const Bitboard bit = squareBit(sq);
        const auto o = static_cast<std::size_t>(old);
        const auto f = static_cast<std::size_t>(figure);
        byCode[o] ^= bit;
        byCode[f] ^= bit;
        stepReach[SIDE[o]] -= AttackTables::stepReach(old, sq);
        stepReach[SIDE[f]] += AttackTables::stepReach(figure, sq);
        material += Figure::VALUES[f] - Figure::VALUES[o];
    }

    // `piece` moves from `from` to a different square `to`, over `captured`.
    void move(int from, int to, int piece, int captured) {
        const Bitboard fromBit = squareBit(from);
        const Bitboard toBit = squareBit(to);
        const auto p = static_cast<std::size_t>(piece);
        const auto c = static_cast<std::size_t>(captured);
        // Exclusive-or keeps the sets right even when the captured piece has the mover's code.
        byCode[c] ^= toBit;
        byCode[p] ^= fromBit | toBit;
        byCode[Figure::NONE] ^= fromBit;
        material -= Figure::VALUES[c];
        stepReach[SIDE[c]] -= AttackTables::stepReach(captured, to);
        stepReach[SIDE[p]] +=
            AttackTables::stepReach(piece, to) - AttackTables::stepReach(piece, from);
    }
};

inline bool PieceSets::attackedBy(int color, int sq) const {
    const int offset = color == 1 ? 0 : Figure::BK - Figure::WK;
    const int defender = color == 1 ? AttackTables::BLACK : AttackTables::WHITE;
    // A pawn of the attacking colour reaches sq exactly when it stands where a pawn of the
    // other colour on sq would reach.
    if ((AttackTables::pawn(defender, sq) & of(Figure::WP + offset)) != 0 ||
        (AttackTables::knight(sq) & of(Figure::WN + offset)) != 0 ||
        (AttackTables::king(sq) & of(Figure::WK + offset)) != 0) {
        return true;
    }
    const Bitboard queens = of(Figure::WQ + offset);
    const Bitboard diagonal = of(Figure::WB + offset) | queens;
    const Bitboard straight = of(Figure::WR + offset) | queens;
    const Bitboard occ = occupied();
    // The empty-board rays rule most sliders out before any lookup.
    return ((AttackTables::bishopRays(sq) & diagonal) != 0 &&
            (AttackTables::bishop(sq, occ) & diagonal) != 0) ||
           ((AttackTables::rookRays(sq) & straight) != 0 &&
            (AttackTables::rook(sq, occ) & straight) != 0);
}

inline Bitboard PieceSets::pinned(int color, int sq) const {
    const int enemy = color == 1 ? Figure::BK - Figure::WK : 0;
    const int own = color == 1 ? 0 : Figure::BK - Figure::WK;
    Bitboard ownPieces = 0;
    for (int figure = Figure::WK; figure <= Figure::WP; ++figure) {
        ownPieces |= of(figure + own);
    }
    const Bitboard queens = of(Figure::WQ + enemy);
    const Bitboard occ = occupied();
    Bitboard result = 0;
    for (Bitboard s = (AttackTables::bishopRays(sq) & (of(Figure::WB + enemy) | queens)) |
                      (AttackTables::rookRays(sq) & (of(Figure::WR + enemy) | queens));
         s != 0; s &= s - 1) {
        const Bitboard blockers = AttackTables::between(sq, std::countr_zero(s)) & occ;
        if (blockers != 0 && (blockers & (blockers - 1)) == 0) {
            result |= blockers & ownPieces;
        }
    }
    return result;
}

inline int PieceSets::sliderReach(int figure, int sq) const {
    const Bitboard occ = occupied();
    switch (figure) {
        case Figure::WB:
        case Figure::BB:
            return AttackTables::bishopCount(sq, occ);
        case Figure::WR:
        case Figure::BR:
            return AttackTables::rookCount(sq, occ);
        case Figure::WQ:
        case Figure::BQ:
            return AttackTables::bishopCount(sq, occ) + AttackTables::rookCount(sq, occ);
        default:
            return 0;
    }
}

inline int PieceSets::sliderTotal(int side) const {
    const int offset = side == 0 ? 0 : Figure::BK - Figure::WK;
    const Bitboard occ = occupied();
    const Bitboard queens = of(Figure::WQ + offset);
    int sum = 0;
    for (Bitboard b = of(Figure::WB + offset) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::bishopCount(std::countr_zero(b), occ);
    }
    for (Bitboard b = of(Figure::WR + offset) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::rookCount(std::countr_zero(b), occ);
    }
    return sum;
}

}  // namespace ostrel
