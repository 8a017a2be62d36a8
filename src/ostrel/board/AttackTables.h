#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "ostrel/board/Types.h"

namespace ostrel {

// Which squares each piece reaches from each square, under the engine's attack rules: a slider's
// ray ends at the first occupied square, which it reaches; a pawn reaches its two forward
// diagonals only. Sliding attacks are looked up by magic multiplication; beside every attack set
// the table keeps its square count, so that attack totals need no bit counting. Every table is
// computed by the compiler from the direction tables of Figure, so none is ever read before it
// is filled, whatever the order of start-up; filling them at start-up instead would cost each
// start of the engine about 1 ms.
//
// The tables belong to the attack rules, but they live here in the board model: PieceSets keeps
// each side's squares reached by kings, knights and pawns up to date move by move from them,
// and the board model includes nothing from the layers above it.
class AttackTables final {
  public:
    AttackTables() = delete;

    static Bitboard knight(int sq) { return steps.knight[static_cast<std::size_t>(sq)]; }
    static Bitboard king(int sq) { return steps.king[static_cast<std::size_t>(sq)]; }
    // The squares a pawn of the colour on sq reaches.
    static Bitboard pawn(Color color, int sq) {
        return steps.pawn[sideIndex(color)][static_cast<std::size_t>(sq)];
    }
    // How many squares the piece reaches from sq when it is a king, knight or pawn (these
    // ignore occupancy); 0 for any other code.
    static int stepReach(int figure, int sq) {
        return steps.stepReach[static_cast<std::size_t>(figure)][static_cast<std::size_t>(sq)];
    }

    // What a bishop or rook on sq would reach on an empty board.
    static Bitboard bishopRays(int sq) { return steps.bishopRays[static_cast<std::size_t>(sq)]; }
    static Bitboard rookRays(int sq) { return steps.rookRays[static_cast<std::size_t>(sq)]; }

    // The squares strictly between two squares on one row, column or diagonal; none otherwise.
    static Bitboard between(int a, int b) {
        return steps.between[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    }

    static Bitboard rook(int sq, Bitboard occupied) { return slider(rookMagics, sq, occupied); }
    static Bitboard bishop(int sq, Bitboard occupied) { return slider(bishopMagics, sq, occupied); }
    static int rookCount(int sq, Bitboard occupied);
    static int bishopCount(int sq, Bitboard occupied);

    // A slider's attack set from a square under an occupancy, with how many squares each of its
    // four rays holds: one byte a ray, in the order of the kind's directions in Figure.
    struct Reach {
        Bitboard attacks;
        std::uint32_t rays;
    };
    static Reach rookReach(int sq, Bitboard occupied) { return reach(rookMagics, sq, occupied); }
    static Reach bishopReach(int sq, Bitboard occupied) {
        return reach(bishopMagics, sq, occupied);
    }
    // The squares of all four rays: the attack set's square count.
    static int raysTotal(std::uint32_t rays) {
        return static_cast<int>((rays * 0x01010101U) >> 24);
    }
    // The squares of the ray from sq that points away from `viewer`, a square on one of sq's
    // rows, columns or diagonals, of the rays found from sq by the kind of slider that runs along
    // that line. These are what a slider on `viewer` that reaches sq loses when sq fills, and
    // gains when it empties.
    static int raysBeyond(std::uint32_t rays, int sq, int viewer) {
        return static_cast<int>(
            (rays >>
             steps.beyondShift[static_cast<std::size_t>(sq)][static_cast<std::size_t>(viewer)]) &
            0xFFU);
    }

    // The ray walk that the magic tables are built from; slow, for checking.
    static Bitboard slowRook(int sq, Bitboard occupied);
    static Bitboard slowBishop(int sq, Bitboard occupied);
    // The squares whose occupancy can change a slider's attack set: its rays without the last.
    static Bitboard rookMask(int sq);
    static Bitboard bishopMask(int sq);

    // Table sizes: the sum over squares of 2^(relevant occupancy bits).
    static constexpr std::size_t ROOK_ENTRIES = 102400;
    static constexpr std::size_t BISHOP_ENTRIES = 5248;
    // The most relevant occupancy bits of any square.
    static constexpr int ROOK_COUNT_BITS = 12;
    static constexpr int BISHOP_COUNT_BITS = 9;

    struct Magic {
        Bitboard mask;
        Bitboard factor;
        std::uint32_t offset;
        std::uint32_t shift;
    };

    struct StepTables {
        std::array<Bitboard, 64> knight;
        std::array<Bitboard, 64> king;
        std::array<std::array<Bitboard, 64>, 2> pawn;
        std::array<Bitboard, 64> bishopRays;
        std::array<Bitboard, 64> rookRays;
        std::array<std::array<Bitboard, 64>, 64> between;
        // How many squares a king, knight or pawn of each code reaches from each square; 0
        // for the other codes.
        std::array<std::array<std::uint8_t, 64>, 13> stepReach;
        // For a square and a square on one of its lines: the shift of the byte in a Reach's
        // rays that counts the ray pointing away from the second; 0 off its lines.
        std::array<std::array<std::uint8_t, 64>, 64> beyondShift;
    };

    struct SliderTables;

  private:
    static std::size_t index(const Magic& m, Bitboard occupied) {
        return m.offset + static_cast<std::size_t>(((occupied & m.mask) * m.factor) >> m.shift);
    }
    static Bitboard slider(const std::array<Magic, 64>& magics, int sq, Bitboard occupied);
    static Reach reach(const std::array<Magic, 64>& magics, int sq, Bitboard occupied);

    static const StepTables steps;
    static const std::array<Magic, 64> rookMagics;
    static const std::array<Magic, 64> bishopMagics;
    static const SliderTables sliders;
};

// Rook entries first, then bishop entries: the bishop magics' offsets start after the rooks.
struct AttackTables::SliderTables {
    std::array<Bitboard, ROOK_ENTRIES + BISHOP_ENTRIES> attacks;
    // Beside each attack set, the square count of each of its four rays (Reach::rays).
    std::array<std::uint32_t, ROOK_ENTRIES + BISHOP_ENTRIES> rays;
    // The square counts of the attack sets, indexed with the same multipliers but a fixed index
    // width per kind of slider: a multiplier that tells the occupancies apart in its own top
    // bits does so in more bits too. A fixed width saves the search a load and a shift per count.
    std::array<std::array<std::uint8_t, std::size_t{1} << ROOK_COUNT_BITS>, 64> rookCounts;
    std::array<std::array<std::uint8_t, std::size_t{1} << BISHOP_COUNT_BITS>, 64> bishopCounts;
};

inline Bitboard AttackTables::slider(const std::array<Magic, 64>& magics, int sq,
                                     Bitboard occupied) {
    return sliders.attacks[index(magics[static_cast<std::size_t>(sq)], occupied)];
}

inline AttackTables::Reach AttackTables::reach(const std::array<Magic, 64>& magics, int sq,
                                               Bitboard occupied) {
    const std::size_t slot = index(magics[static_cast<std::size_t>(sq)], occupied);
    return Reach{sliders.attacks[slot], sliders.rays[slot]};
}

inline int AttackTables::rookCount(int sq, Bitboard occupied) {
    const Magic& m = rookMagics[static_cast<std::size_t>(sq)];
    return sliders.rookCounts[static_cast<std::size_t>(sq)]
                             [((occupied & m.mask) * m.factor) >> (64 - ROOK_COUNT_BITS)];
}

inline int AttackTables::bishopCount(int sq, Bitboard occupied) {
    const Magic& m = bishopMagics[static_cast<std::size_t>(sq)];
    return sliders.bishopCounts[static_cast<std::size_t>(sq)]
                               [((occupied & m.mask) * m.factor) >> (64 - BISHOP_COUNT_BITS)];
}

}  // namespace ostrel
