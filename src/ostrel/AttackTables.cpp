/*
 * Fills the lookup tables that answer which squares a piece reaches. Knight, king and pawn sets
 * come straight from step lists, while rook and bishop sets depend on the occupied squares and are
 * found by multiplying the relevant occupancy by a per-square factor and keeping the top bits as
 * an index. The filling runs during static initialisation: fill walks the rays for every relevant
 * occupancy and stores the result where that index points. The slow functions walk the same rays
 * without any table.
 */
#include "ostrel/AttackTables.h"

#include <stdexcept>

namespace ostrel {

namespace {

// Row and column are tested apart because a square number alone hides a wrap: one column right of
// h1 (7) would be 8, which is a2.
constexpr bool onBoard(int row, int column) {
    return row >= 0 && row < 8 && column >= 0 && column < 8;
}

// The k-th row offset goes with the k-th column offset, and targets off the board are dropped. A
// knight on a1 (0) keeps only row 1, column 2 and row 2, column 1, which gives squares 10 and 17.
template <std::size_t N>
constexpr Bitboard stepSet(int sq, const std::array<int, N>& rows, const std::array<int, N>& cols) {
    Bitboard set = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const int row = sq / 8 + rows[k];
        const int column = sq % 8 + cols[k];
        if (onBoard(row, column)) {
            set |= squareBit(row * 8 + column);
        }
    }
    return set;
}

// b &= b - 1 clears the lowest set bit, so the loop runs once per set bit: 1100 becomes 1000, then
// 0, and the count is 2.
constexpr int bitCount(Bitboard b) {
    int n = 0;
    for (; b != 0; b &= b - 1) {
        ++n;
    }
    return n;
}

constexpr AttackTables::StepTables makeStepTables() {
    constexpr std::array<int, 8> knightRows{1, 1, -1, -1, 2, 2, -2, -2};
    constexpr std::array<int, 8> knightCols{2, -2, 2, -2, 1, -1, 1, -1};
    constexpr std::array<int, 8> kingRows{1, 1, 1, -1, -1, -1, 0, 0};
    constexpr std::array<int, 8> kingCols{0, 1, -1, 0, 1, -1, 1, -1};
    // Pawn sets hold the two diagonal capture squares only, not the forward steps. White moves
    // towards higher rows, Black towards lower ones.
    constexpr std::array<int, 2> whitePawnRows{1, 1};
    constexpr std::array<int, 2> blackPawnRows{-1, -1};
    constexpr std::array<int, 2> pawnCols{-1, 1};
    AttackTables::StepTables t{};
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        t.knight[i] = stepSet(sq, knightRows, knightCols);
        t.king[i] = stepSet(sq, kingRows, kingCols);
        t.pawn[AttackTables::WHITE][i] = stepSet(sq, whitePawnRows, pawnCols);
        t.pawn[AttackTables::BLACK][i] = stepSet(sq, blackPawnRows, pawnCols);
        // Seven steps cover the longest ray on the board. These rays ignore all pieces and run to
        // the edge.
        for (int k = 1; k < 8; ++k) {
            for (const auto& [dr, dc] : {std::array<int, 2>{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
                if (onBoard(sq / 8 + k * dr, sq % 8 + k * dc)) {
                    t.bishopRays[i] |= squareBit((sq / 8 + k * dr) * 8 + sq % 8 + k * dc);
                }
            }
            for (const auto& [dr, dc] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (onBoard(sq / 8 + k * dr, sq % 8 + k * dc)) {
                    t.rookRays[i] |= squareBit((sq / 8 + k * dr) * 8 + sq % 8 + k * dc);
                }
            }
        }
        for (const auto& [dr, dc] : {std::array<int, 2>{1, 1},
                                     {1, -1},
                                     {-1, 1},
                                     {-1, -1},
                                     {1, 0},
                                     {-1, 0},
                                     {0, 1},
                                     {0, -1}}) {
            // Each target is stored before its own bit is added, so the set holds the squares
            // strictly between the two. Going up from a1, between[0][8] is empty, between[0][16]
            // holds 8, and between[0][24] holds 8 and 16. Pairs that share no line keep the empty
            // set from t{}.
            Bitboard passed = 0;
            for (int k = 1; onBoard(sq / 8 + k * dr, sq % 8 + k * dc); ++k) {
                const int target = (sq / 8 + k * dr) * 8 + sq % 8 + k * dc;
                t.between[i][static_cast<std::size_t>(target)] = passed;
                passed |= squareBit(target);
            }
        }
        // Kings, pawns and knights reach the same squares whatever the occupancy.
        const auto king = static_cast<std::uint8_t>(bitCount(t.king[i]));
        const auto knight = static_cast<std::uint8_t>(bitCount(t.knight[i]));
        // The first index is a figure code, with the black code six above the white one of the
        // same kind. The codes of sliders and of the empty square keep 0 here.
        t.stepReach[1][i] = t.stepReach[7][i] = king;
        t.stepReach[4][i] = t.stepReach[10][i] = knight;
        t.stepReach[6][i] = static_cast<std::uint8_t>(bitCount(t.pawn[AttackTables::WHITE][i]));
        t.stepReach[12][i] = static_cast<std::uint8_t>(bitCount(t.pawn[AttackTables::BLACK][i]));
    }
    return t;
}

struct Direction {
    int row;
    int column;
};

// fill recognises the rook table by the address of this array, so it must be passed itself, not an
// equal copy.
constexpr std::array<Direction, 4> ROOK_DIRECTIONS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<Direction, 4> BISHOP_DIRECTIONS{{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// The first occupied square on a ray still belongs to the set, whatever the colour of its piece,
// and ends the ray. From a1 with a piece on 16, the upward ray gives 8 and 16.
Bitboard rayWalk(int sq, Bitboard occupied, const std::array<Direction, 4>& directions) {
    Bitboard set = 0;
    for (const Direction& d : directions) {
        int row = sq / 8 + d.row;
        int column = sq % 8 + d.column;
        while (onBoard(row, column)) {
            const Bitboard bit = squareBit(row * 8 + column);
            set |= bit;
            if ((occupied & bit) != 0) {
                break;
            }
            row += d.row;
            column += d.column;
        }
    }
    return set;
}

// Leaves out the last square of each ray: the slider reaches it whether or not it is occupied, so
// it cannot change the attack set. For a rook on a1 this leaves 8 to 48 up the file and 1 to 6
// along the rank, 12 squares instead of 14, and so a quarter of the occupancies to store.
Bitboard relevantMask(int sq, const std::array<Direction, 4>& directions) {
    Bitboard set = 0;
    for (const Direction& d : directions) {
        int row = sq / 8 + d.row;
        int column = sq % 8 + d.column;
        while (onBoard(row + d.row, column + d.column)) {
            set |= squareBit(row * 8 + column);
            row += d.row;
            column += d.column;
        }
    }
    return set;
}

// Found by tools/find_magics.cpp, a fixed-seed random search; each maps every occupancy of its
// square's mask to a slot of its own or to one with the same attack set.
constexpr std::array<Bitboard, 64> ROOK_FACTORS{
    0x1080004008801020ULL, 0x0840092002c03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000a001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021d00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000a0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000a00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040a00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xc100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000a0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040a00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04c1002414824001ULL, 0x020020000b001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084c0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};
// Indexed by square like the rook factors. A factor fits only the mask it was found for, so
// changing relevantMask or the square numbering calls for new factors.
constexpr std::array<Bitboard, 64> BISHOP_FACTORS{
    0xa010041108003100ULL, 0x006082020a002900ULL, 0x6810010619200000ULL, 0x08281a0520000408ULL,
    0x0001104001000400ULL, 0x0018901008048400ULL, 0x00040a0210245280ULL, 0x000200210808a402ULL,
    0x9140048410821200ULL, 0x0800091010820041ULL, 0x20504804832202c0ULL, 0x0100091401081000ULL,
    0x8021011140000012ULL, 0x0810020804450400ULL, 0x208b0542109008a2ULL, 0x0080084a08040204ULL,
    0x0040e2a80811244cULL, 0x2505022008008108ULL, 0x0430220100420040ULL, 0x010a040420220040ULL,
    0x1105000290400000ULL, 0x0093001200822120ULL, 0x4000a62048043004ULL, 0x280120048a015004ULL,
    0x006090002a020814ULL, 0x44042000240800d0ULL, 0x01102800040a4400ULL, 0x1004080080220040ULL,
    0x0001001011004024ULL, 0x0010044000805040ULL, 0x0914041200820100ULL, 0x0004821012821480ULL,
    0x0024040500c05021ULL, 0x0088611002080200ULL, 0x0116080a00040020ULL, 0x4000020080080080ULL,
    0x2450450140840040ULL, 0x0000880201484100ULL, 0x0222020404020092ULL, 0x8081110600002e00ULL,
    0x2842101105000801ULL, 0x1100809008001025ULL, 0x00020202221c0400ULL, 0x0422014022009020ULL,
    0x0210046102100c00ULL, 0xc004008082029102ULL, 0x00aa461801101200ULL, 0x0404080080201108ULL,
    0x020542108c205002ULL, 0x0410544804100100ULL, 0x0040910841100000ULL, 0x0400200042021100ULL,
    0x00004204850400c0ULL, 0x0200100410a42102ULL, 0x1040020801210102ULL, 0x0805040410420000ULL,
    0x2884804130100200ULL, 0x800c262201242000ULL, 0x1058000194108800ULL, 0x0014221054420204ULL,
    0x0104000012a02200ULL, 0x0200881003300100ULL, 0x0140400202840100ULL, 0x0402020801010201ULL,
};

// Fills the tables for one kind of slider from `offset` on, checking every slot it writes.
std::array<AttackTables::Magic, 64> fill(const std::array<Direction, 4>& directions,
                                         const std::array<Bitboard, 64>& factors,
                                         std::size_t offset, AttackTables::SliderTables& tables) {
    std::array<AttackTables::Magic, 64> magics{};
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        AttackTables::Magic& m = magics[i];
        m.mask = relevantMask(sq, directions);
        m.factor = factors[i];
        const int bits = bitCount(m.mask);
        // Keeps as many top bits of the product as the mask has squares. With 12 squares the shift
        // is 52 and the index runs from 0 to 4095, exactly the block reserved for this square
        // below.
        m.shift = static_cast<std::uint32_t>(64 - bits);
        m.offset = static_cast<std::uint32_t>(offset);
        Bitboard subset = 0;
        do {  // every subset of the mask, by the carry-rippler trick
            const auto slot = offset + static_cast<std::size_t>((subset * m.factor) >> m.shift);
            const Bitboard attacks = rayWalk(sq, subset, directions);
            // Zero can stand for a slot not yet written because a slider reaches at least one
            // square from anywhere, so no real attack set is empty. Two occupancies may share a
            // slot when their sets are equal. A throw here happens during static initialisation
            // and ends the program before main.
            if (tables.attacks[slot] != 0 && tables.attacks[slot] != attacks) {
                throw std::logic_error("sliding attack tables: colliding multiplier");
            }
            tables.attacks[slot] = attacks;
            const auto count = static_cast<std::uint8_t>(bitCount(attacks));
            const Bitboard product = subset * m.factor;
            // The counts are indexed by a fixed number of top bits for every square, not by
            // m.shift. As long as that width is no smaller than the mask's bit count, occupancies
            // that share a count index also share a slot, so the check above covers the counts
            // too.
            if (&directions == &ROOK_DIRECTIONS) {
                tables.rookCounts[i][product >> (64 - AttackTables::ROOK_COUNT_BITS)] = count;
            } else {
                tables.bishopCounts[i][product >> (64 - AttackTables::BISHOP_COUNT_BITS)] = count;
            }
            // Subtracting the mask carries through the bits outside it, which steps to the next
            // larger subset. For mask 101 the order is 000, 001, 100, 101 and then 000 again,
            // which ends the loop; hence the test at the bottom, since the empty subset comes
            // first.
            subset = (subset - m.mask) & m.mask;
        } while (subset != 0);
        offset += std::size_t{1} << bits;
    }
    return magics;
}

}  // namespace

const AttackTables::StepTables AttackTables::steps = makeStepTables();
// Starts as zeros, which fill relies on, and stands above the two arrays whose initialisers write
// into it. Static objects in other source files must not look up slider attacks in their own
// initialisers, because the order between files is not fixed.
AttackTables::SliderTables AttackTables::sliders{};
const std::array<AttackTables::Magic, 64> AttackTables::rookMagics =
    fill(ROOK_DIRECTIONS, ROOK_FACTORS, 0, AttackTables::sliders);
// The bishop blocks follow the rook blocks in the same array, so the rook blocks must end by
// ROOK_ENTRIES.
const std::array<AttackTables::Magic, 64> AttackTables::bishopMagics =
    fill(BISHOP_DIRECTIONS, BISHOP_FACTORS, AttackTables::ROOK_ENTRIES, AttackTables::sliders);

// Takes the full occupancy. The walk starts beside sq, so a piece on sq itself makes no
// difference.
Bitboard AttackTables::slowRook(int sq, Bitboard occupied) {
    return rayWalk(sq, occupied, ROOK_DIRECTIONS);
}

Bitboard AttackTables::slowBishop(int sq, Bitboard occupied) {
    return rayWalk(sq, occupied, BISHOP_DIRECTIONS);
}

// The same mask that fill stores for the square.
Bitboard AttackTables::rookMask(int sq) {
    return relevantMask(sq, ROOK_DIRECTIONS);
}

Bitboard AttackTables::bishopMask(int sq) {
    return relevantMask(sq, BISHOP_DIRECTIONS);
}

}  // namespace ostrel
