// Finds the multipliers of the sliding-attack tables by a fixed-seed random search and prints
// them as the C++ arrays that AttackTables.cpp holds. Run it only to regenerate those arrays:
//
//   ostrel-find-magics > magics.txt
#include <bit>
#include <cstdio>
#include <vector>

#include "ostrel/board/AttackTables.h"

namespace {

using ostrel::AttackTables;
using ostrel::Bitboard;

// xorshift64*, seeded once, so every run prints the same numbers.
Bitboard nextRandom() {
    // The state must never become zero, because the shifts and xors would then keep it there.
    static Bitboard state = 0x9E3779B97F4A7C15ULL;
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
}

// Tries random factors until one sends every occupancy of the mask to a slot that holds its own
// attack set; nothing limits the number of tries.
Bitboard find(int sq, bool rook) {
    const Bitboard mask = rook ? AttackTables::rookMask(sq) : AttackTables::bishopMask(sq);
    const int bits = std::popcount(mask);
    std::vector<Bitboard> occupancies;
    std::vector<Bitboard> attacks;
    Bitboard subset = 0;
    do {
        occupancies.push_back(subset);
        attacks.push_back(rook ? AttackTables::slowRook(sq, subset)
                               : AttackTables::slowBishop(sq, subset));
        // Steps to the next subset of the mask and wraps to 0 after the full one: mask 0b101 gives
        // 0, 1, 4, 5, then 0.
        subset = (subset - mask) & mask;
    } while (subset != 0);
    std::vector<Bitboard> table(std::size_t{1} << bits);
    // The attempt that last wrote each slot, so the table needs no clearing between factors;
    // attempts start at 1, leaving 0 for untouched.
    std::vector<int> used(table.size());
    for (int attempt = 1;; ++attempt) {
        const Bitboard factor = nextRandom() & nextRandom() & nextRandom();
        if (std::popcount((mask * factor) >> 56) < 6) {
            continue;
        }
        bool ok = true;
        for (std::size_t i = 0; i < occupancies.size() && ok; ++i) {
            // The product's top bits are the index: 12 mask bits shift by 52, giving slots 0 to
            // 4095.
            const auto slot = static_cast<std::size_t>((occupancies[i] * factor) >> (64 - bits));
            if (used[slot] != attempt) {
                used[slot] = attempt;
                // Occupancies with equal attacks may share a slot; only differing ones reject the
                // factor.
                table[slot] = attacks[i];
            } else if (table[slot] != attacks[i]) {
                ok = false;
            }
        }
        if (ok) {
            return factor;
        }
    }
}

void print(const char* name, bool rook) {
    std::printf("constexpr std::array<Bitboard, 64> %s{\n", name);
    for (int sq = 0; sq < 64; ++sq) {
        std::printf("%s0x%016llxULL,%s", sq % 4 == 0 ? "    " : " ",
                    static_cast<unsigned long long>(find(sq, rook)), sq % 4 == 3 ? "\n" : "");
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    // Both calls draw on one random sequence, so swapping them changes the printed factors.
    print("ROOK_FACTORS", true);
    print("BISHOP_FACTORS", false);
    return 0;
}
