#pragma once

#include <array>
#include <cstdint>

#include "ostrel/board/AttackTables.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Types.h"

namespace ostrel {

// A position as sets of squares, kept up to date move by move: the squares holding each code,
// the material sum, and the squares reached by each side's kings, knights and pawns (their
// part of the attack totals, which occupancy does not change). The attack rules read these
// sets through Attacks; the sets themselves know nothing of attacks.
struct PieceSets {
    // byCode[c]: the squares holding code c; byCode[NONE] the empty squares.
    std::array<Bitboard, Figure::COUNT> byCode{};
    // White, black, and a slot for the empty square that stays 0.
    std::array<int, 3> stepReach{};
    // The sum of Figure::VALUES over the squares, kings included.
    int material = 0;

    // The slot of each code in stepReach: 0 white, 1 black, 2 the empty square.
    static constexpr std::array<std::size_t, Figure::COUNT> SIDE{2, 0, 0, 0, 0, 0, 0,
                                                                 1, 1, 1, 1, 1, 1};
    static_assert(SIDE[Figure::WK] == sideIndex(Color::WHITE) &&
                  SIDE[Figure::BK] == sideIndex(Color::BLACK));

    Bitboard of(int figure) const { return byCode[static_cast<std::size_t>(figure)]; }
    Bitboard of(Color color, PieceKind kind) const { return of(Figure::code(color, kind)); }
    Bitboard occupied() const { return ~byCode[Figure::NONE]; }
    // The squares reached by the colour's kings, knights and pawns, counted once per piece.
    int stepReachOf(Color color) const { return stepReach[sideIndex(color)]; }

    // The code on square sq, looked up in the sets: slow, for the rare steps of a move that
    // must read a square the move has changed.
    int figureAt(int sq) const {
        for (int figure = Figure::WK; figure < Figure::COUNT; ++figure) {
            if ((of(figure) & squareBit(sq)) != 0) {
                return figure;
            }
        }
        return Figure::NONE;
    }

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

}  // namespace ostrel
