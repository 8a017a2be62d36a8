#include "ostrel/board/AttackTables.h"

#include <bit>
#include <stdexcept>

#include "ostrel/board/Figure.h"
#include "ostrel/board/Position.h"

namespace ostrel {

namespace {

// The square a step of (rows, columns) from sq reaches, or -1 off the board.
constexpr int stepFrom(int sq, int rows, int columns) {
    return Position::getPosition(sq / Position::LEN + rows, sq % Position::LEN + columns);
}

template <std::size_t N>
constexpr Bitboard stepSet(int sq, const std::array<int, N>& rows, const std::array<int, N>& cols) {
    Bitboard set = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const int target = stepFrom(sq, rows[k], cols[k]);
        if (target >= 0) {
            set |= squareBit(target);
        }
    }
    return set;
}

constexpr int bitCount(Bitboard b) {
    return std::popcount(b);
}

// What a slider moving along the directions (rows[k], columns[k]) reaches from sq: each ray up
// to and including its first occupied square.
template <std::size_t N>
constexpr Bitboard rayWalk(int sq, Bitboard occupied, const std::array<int, N>& rows,
                           const std::array<int, N>& columns) {
    Bitboard set = 0;
    for (std::size_t k = 0; k < N; ++k) {
        int row = sq / Position::LEN + rows[k];
        int column = sq % Position::LEN + columns[k];
        for (int target = Position::getPosition(row, column); target >= 0;
             target = Position::getPosition(row, column)) {
            set |= squareBit(target);
            if ((occupied & squareBit(target)) != 0) {
                break;
            }
            row += rows[k];
            column += columns[k];
        }
    }
    return set;
}

// The rays' squares whose occupancy matters: each ray without its last square.
template <std::size_t N>
constexpr Bitboard relevantMask(int sq, const std::array<int, N>& rows,
                                const std::array<int, N>& columns) {
    Bitboard set = 0;
    for (std::size_t k = 0; k < N; ++k) {
        for (int target = stepFrom(sq, rows[k], columns[k]);
             target >= 0 && stepFrom(target, rows[k], columns[k]) >= 0;
             target = stepFrom(target, rows[k], columns[k])) {
            set |= squareBit(target);
        }
    }
    return set;
}

constexpr AttackTables::StepTables makeStepTables() {
    AttackTables::StepTables t{};
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        t.knight[i] = stepSet(sq, Figure::dxKnight, Figure::dyKnigth);
        t.king[i] = stepSet(sq, Figure::dxKing, Figure::dyKing);
        t.pawn[sideIndex(Color::WHITE)][i] = stepSet(sq, Figure::dxWhitePawn, Figure::dyWhitePawn);
        t.pawn[sideIndex(Color::BLACK)][i] = stepSet(sq, Figure::dxBlackPawn, Figure::dyBlackPawn);
        t.bishopRays[i] = rayWalk(sq, 0, Figure::dxBishop, Figure::dyBishop);
        t.rookRays[i] = rayWalk(sq, 0, Figure::dxRook, Figure::dyRook);
        for (std::size_t d = 0; d < Figure::dxQueen.size(); ++d) {
            Bitboard passed = 0;
            for (int target = stepFrom(sq, Figure::dxQueen[d], Figure::dyQueen[d]); target >= 0;
                 target = stepFrom(target, Figure::dxQueen[d], Figure::dyQueen[d])) {
                t.between[i][static_cast<std::size_t>(target)] = passed;
                passed |= squareBit(target);
            }
        }
        // A viewer behind sq along a kind's direction looks on along that direction.
        auto beyond = [&](const std::array<int, 4>& rows, const std::array<int, 4>& columns) {
            for (std::size_t k = 0; k < rows.size(); ++k) {
                for (int viewer = stepFrom(sq, -rows[k], -columns[k]); viewer >= 0;
                     viewer = stepFrom(viewer, -rows[k], -columns[k])) {
                    t.beyondShift[i][static_cast<std::size_t>(viewer)] =
                        static_cast<std::uint8_t>(8 * k);
                }
            }
        };
        beyond(Figure::dxRook, Figure::dyRook);
        beyond(Figure::dxBishop, Figure::dyBishop);
        // Kings, pawns and knights reach the same squares whatever the occupancy.
        for (const Color color : {Color::WHITE, Color::BLACK}) {
            auto reach = [&](PieceKind kind) -> std::uint8_t& {
                return t.stepReach[static_cast<std::size_t>(Figure::code(color, kind))][i];
            };
            reach(PieceKind::KING) = static_cast<std::uint8_t>(bitCount(t.king[i]));
            reach(PieceKind::KNIGHT) = static_cast<std::uint8_t>(bitCount(t.knight[i]));
            reach(PieceKind::PAWN) =
                static_cast<std::uint8_t>(bitCount(t.pawn[sideIndex(color)][i]));
        }
    }
    return t;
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

// What tells one kind of slider from the other when its tables are made.
struct SliderKind {
    const std::array<int, 4>& rows;
    const std::array<int, 4>& columns;
    const std::array<Bitboard, 64>& factors;
    // Where the kind's attack sets start in SliderTables::attacks.
    std::size_t offset;
};

constexpr SliderKind ROOK{Figure::dxRook, Figure::dyRook, ROOK_FACTORS, 0};
constexpr SliderKind BISHOP{Figure::dxBishop, Figure::dyBishop, BISHOP_FACTORS,
                            AttackTables::ROOK_ENTRIES};

constexpr std::array<AttackTables::Magic, 64> makeMagics(const SliderKind& kind) {
    std::array<AttackTables::Magic, 64> magics{};
    std::size_t offset = kind.offset;
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        AttackTables::Magic& m = magics[i];
        m.mask = relevantMask(sq, kind.rows, kind.columns);
        m.factor = kind.factors[i];
        const int bits = bitCount(m.mask);
        m.shift = static_cast<std::uint32_t>(64 - bits);
        m.offset = static_cast<std::uint32_t>(offset);
        offset += std::size_t{1} << bits;
    }
    return magics;
}

// The subsets of the squares on one ray whose occupancy matters, with what the slider reaches
// along that ray under each: at most 2^6, as no ray has more than six such squares.
struct RaySubsets {
    std::array<Bitboard, 64> occupied{};
    std::array<Bitboard, 64> attacks{};
    std::size_t count = 0;
};

constexpr RaySubsets raySubsets(int sq, int rows, int columns) {
    const std::array<int, 1> row{rows};
    const std::array<int, 1> column{columns};
    const Bitboard mask = relevantMask(sq, row, column);
    RaySubsets ray;
    Bitboard subset = 0;
    do {  // every subset of the mask, by the carry-rippler trick
        ray.occupied[ray.count] = subset;
        ray.attacks[ray.count] = rayWalk(sq, subset, row, column);
        ++ray.count;
        subset = (subset - mask) & mask;
    } while (subset != 0);
    return ray;
}

// Fills the attack sets and square counts of one slider on sq, counts indexed by the top
// `CountBits` bits of the product. A slider's four rays do not meet: every occupancy of its
// mask is one subset of each ray's squares, and its attack set the union of what each ray
// reaches under its part, so each ray is walked once per subset of its own squares rather than
// once per occupancy. A multiplier that sent two occupancies with different attack sets to one
// slot stops the compiler.
//
// The compiler evaluates this: the tables are reached through plain pointers, as each call of
// an array's operator[] costs it far more than the access itself. The walk per ray and the
// pointers take the compilation from about 10 s to under 3 s with GCC.
template <int CountBits>
constexpr void fillSquare(const SliderKind& kind, int sq, const AttackTables::Magic& m,
                          Bitboard* attackSets, std::uint32_t* raySets,
                          std::uint8_t* squareCounts) {
    const RaySubsets r0 = raySubsets(sq, kind.rows[0], kind.columns[0]);
    const RaySubsets r1 = raySubsets(sq, kind.rows[1], kind.columns[1]);
    const RaySubsets r2 = raySubsets(sq, kind.rows[2], kind.columns[2]);
    const RaySubsets r3 = raySubsets(sq, kind.rows[3], kind.columns[3]);
    const Bitboard* const occupied0 = r0.occupied.data();
    const Bitboard* const occupied1 = r1.occupied.data();
    const Bitboard* const occupied2 = r2.occupied.data();
    const Bitboard* const occupied3 = r3.occupied.data();
    const Bitboard* const reached0 = r0.attacks.data();
    const Bitboard* const reached1 = r1.attacks.data();
    const Bitboard* const reached2 = r2.attacks.data();
    const Bitboard* const reached3 = r3.attacks.data();
    for (std::size_t a = 0; a < r0.count; ++a) {
        const auto rays0 = static_cast<std::uint32_t>(bitCount(reached0[a]));
        for (std::size_t b = 0; b < r1.count; ++b) {
            const Bitboard occupied01 = occupied0[a] | occupied1[b];
            const Bitboard reached01 = reached0[a] | reached1[b];
            const auto rays01 = rays0 | (static_cast<std::uint32_t>(bitCount(reached1[b])) << 8);
            for (std::size_t c = 0; c < r2.count; ++c) {
                const Bitboard occupied012 = occupied01 | occupied2[c];
                const Bitboard reached012 = reached01 | reached2[c];
                const auto rays012 =
                    rays01 | (static_cast<std::uint32_t>(bitCount(reached2[c])) << 16);
                for (std::size_t d = 0; d < r3.count; ++d) {
                    const Bitboard product = (occupied012 | occupied3[d]) * m.factor;
                    const Bitboard attacks = reached012 | reached3[d];
                    const auto slot = m.offset + static_cast<std::size_t>(product >> m.shift);
                    if (attackSets[slot] != 0 && attackSets[slot] != attacks) {
                        throw std::logic_error("sliding attack tables: colliding multiplier");
                    }
                    attackSets[slot] = attacks;
                    raySets[slot] =
                        rays012 | (static_cast<std::uint32_t>(bitCount(reached3[d])) << 24);
                    squareCounts[product >> (64 - CountBits)] =
                        static_cast<std::uint8_t>(bitCount(attacks));
                }
            }
        }
    }
}

// Fills one kind's attack sets and square counts.
template <int CountBits>
constexpr void fill(const SliderKind& kind, const std::array<AttackTables::Magic, 64>& magics,
                    AttackTables::SliderTables& tables,
                    std::array<std::array<std::uint8_t, std::size_t{1} << CountBits>, 64>& counts) {
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        fillSquare<CountBits>(kind, sq, magics[i], tables.attacks.data(), tables.rays.data(),
                              counts[i].data());
    }
}

constexpr AttackTables::SliderTables makeSliderTables() {
    AttackTables::SliderTables tables{};
    fill<AttackTables::ROOK_COUNT_BITS>(ROOK, makeMagics(ROOK), tables, tables.rookCounts);
    fill<AttackTables::BISHOP_COUNT_BITS>(BISHOP, makeMagics(BISHOP), tables, tables.bishopCounts);
    return tables;
}

}  // namespace

constinit const AttackTables::StepTables AttackTables::steps = makeStepTables();
constinit const std::array<AttackTables::Magic, 64> AttackTables::rookMagics = makeMagics(ROOK);
constinit const std::array<AttackTables::Magic, 64> AttackTables::bishopMagics = makeMagics(BISHOP);
constinit const AttackTables::SliderTables AttackTables::sliders = makeSliderTables();

Bitboard AttackTables::slowRook(int sq, Bitboard occupied) {
    return rayWalk(sq, occupied, Figure::dxRook, Figure::dyRook);
}

Bitboard AttackTables::slowBishop(int sq, Bitboard occupied) {
    return rayWalk(sq, occupied, Figure::dxBishop, Figure::dyBishop);
}

Bitboard AttackTables::rookMask(int sq) {
    return relevantMask(sq, Figure::dxRook, Figure::dyRook);
}

Bitboard AttackTables::bishopMask(int sq) {
    return relevantMask(sq, Figure::dxBishop, Figure::dyBishop);
}

}  // namespace ostrel
