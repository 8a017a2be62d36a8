#include "ostrel/MoveGenerator.h"

#include <array>
#include <cstdint>

namespace ostrel {

namespace {

// The queen's directions (Figure::dxQueen, dyQueen) in generation order: the rook's four
// (column - 1, column + 1, row + 1, row - 1), then the bishop's four; the queen and the king use
// all eight in this order.
constexpr std::array<std::size_t, 8> GENERATION_ORDER{7, 6, 0, 3, 1, 2, 4, 5};
constexpr int ROOK_DIRECTIONS = 4;

constexpr int rowStep(std::size_t d) {
    return Figure::dxQueen[GENERATION_ORDER[d]];
}
constexpr int columnStep(std::size_t d) {
    return Figure::dyQueen[GENERATION_ORDER[d]];
}
static_assert(
    [] {
        for (std::size_t d = 0; d < GENERATION_ORDER.size(); ++d) {
            const bool straight = rowStep(d) == 0 || columnStep(d) == 0;
            if (straight != (d < static_cast<std::size_t>(ROOK_DIRECTIONS))) {
                return false;
            }
        }
        return true;
    }(),
    "the rook's directions come first");

// Whether a direction runs towards higher square numbers, where the nearest square of a set
// along the ray is its lowest.
constexpr std::array<bool, 8> ASCENDING = [] {
    std::array<bool, 8> ascending{};
    for (std::size_t d = 0; d < ascending.size(); ++d) {
        ascending[d] = rowStep(d) * Position::LEN + columnStep(d) > 0;
    }
    return ascending;
}();

// Squares found once from row and column, so that no step wraps around the board's edge.
struct Steps {
    std::uint8_t length;
    std::array<std::int8_t, 8> squares;
};
struct PawnSteps {
    std::int8_t push;          // the square ahead, or -1
    std::int8_t doublePush;    // two ahead from the starting row, or -1
    std::int8_t captureRight;  // towards column + 1, or -1
    std::int8_t captureLeft;   // towards column - 1, or -1
};
struct Tables {
    std::array<std::array<Bitboard, 64>, 8> rays;  // by direction, then square
    std::array<Steps, 64> knight;
    std::array<Steps, 64> king;
    std::array<std::array<PawnSteps, 64>, 2> pawn;  // by side, then square
};

constexpr Tables makeTables() {
    Tables t{};
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        const int row = sq / 8;
        const int column = sq % 8;
        for (std::size_t d = 0; d < GENERATION_ORDER.size(); ++d) {
            for (int k = 1;; ++k) {
                const int target =
                    Position::getPosition(row + k * rowStep(d), column + k * columnStep(d));
                if (target < 0) {
                    break;
                }
                t.rays[d][i] |= squareBit(target);
                if (k == 1) {
                    t.king[i].squares[t.king[i].length++] = static_cast<std::int8_t>(target);
                }
            }
        }
        // The knight's steps in the order of Figure's table.
        for (std::size_t k = 0; k < Figure::dxKnight.size(); ++k) {
            const int target =
                Position::getPosition(row + Figure::dxKnight[k], column + Figure::dyKnigth[k]);
            if (target >= 0) {
                t.knight[i].squares[t.knight[i].length++] = static_cast<std::int8_t>(target);
            }
        }
        for (const Color color : {Color::WHITE, Color::BLACK}) {
            const int step = forward(color);
            PawnSteps& p = t.pawn[sideIndex(color)][i];
            p.push = static_cast<std::int8_t>(Position::getPosition(row + step, column));
            p.doublePush = static_cast<std::int8_t>(
                row == pawnRow(color) ? Position::getPosition(row + 2 * step, column) : -1);
            p.captureRight =
                static_cast<std::int8_t>(Position::getPosition(row + step, column + 1));
            p.captureLeft = static_cast<std::int8_t>(Position::getPosition(row + step, column - 1));
        }
    }
    return t;
}

constexpr Tables TABLES = makeTables();

}  // namespace

MoveList MoveGenerator::generateMoves(const Board& board) const {
    return generateMoves(board, attackDiagramBuilder.buildAttackDiagram(board));
}

MoveList MoveGenerator::generateMoves(const Board& board, const AttackDiagram& diagram) const {
    MoveList list;
    const Generation g(board, diagram);
    {
        // The appender writes the list's count when it goes, so it must go before the list is
        // returned: a returned list is a copy unless the compiler elides it.
        MoveList::Appender out(list);
        // Ascending squares of the own pieces: the list's primary order.
        for (Bitboard own = g.ownPieces; own != 0; own &= own - 1) {
            addPieceMoves(g, out, std::countr_zero(own));
        }
    }
    return list;
}

MoveGenerator::Stream::Stream(const Board& board, const AttackDiagram& diagram)
    : generation(board, diagram), remaining(generation.ownPieces) {}

void MoveGenerator::Stream::refill() {
    buffer.clear();
    index = 0;
    MoveList::Appender out(buffer);
    addPieceMoves(generation, out, std::countr_zero(remaining));
    remaining &= remaining - 1;
}

inline void MoveGenerator::addPieceMoves(const Generation& g, MoveList::Appender& out, int sq) {
    switch (g.board.figureAt(sq) - g.base) {
        case Figure::WR:
            addSlidingMoves(g, out, sq, 0, ROOK_DIRECTIONS);
            break;
        case Figure::WN:
            addKnightMoves(g, out, sq);
            break;
        case Figure::WB:
            addSlidingMoves(g, out, sq, ROOK_DIRECTIONS, 8);
            break;
        case Figure::WQ:
            addSlidingMoves(g, out, sq, 0, 8);
            break;
        case Figure::WK:
            addKingMoves(g, out, sq);
            break;
        default:
            addPawnMoves(g, out, sq);
            break;
    }
}

// Along each direction: every square up to the first occupied one, which is taken when it
// holds an enemy piece; nearest first.
inline void MoveGenerator::addSlidingMoves(const Generation& g, MoveList::Appender& out, int start,
                                           int firstDirection, int lastDirection) {
    const Bitboard occupied = g.ownPieces | g.enemyPieces;
    for (int d = firstDirection; d < lastDirection; ++d) {
        const auto& rays = TABLES.rays[static_cast<std::size_t>(d)];
        const bool up = ASCENDING[static_cast<std::size_t>(d)];
        Bitboard targets = rays[static_cast<std::size_t>(start)];
        const Bitboard blockers = targets & occupied;
        if (blockers != 0) {
            const int nearest = up ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
            targets ^= rays[static_cast<std::size_t>(nearest)];
            targets &= ~g.ownPieces;
        }
        if (up) {
            for (; targets != 0; targets &= targets - 1) {
                out.add(start, std::countr_zero(targets));
            }
        } else {
            for (; targets != 0;) {
                const int target = 63 - std::countl_zero(targets);
                out.add(start, target);
                targets ^= squareBit(target);
            }
        }
    }
}

inline void MoveGenerator::addKnightMoves(const Generation& g, MoveList::Appender& out, int start) {
    const Steps& steps = TABLES.knight[static_cast<std::size_t>(start)];
    for (std::size_t k = 0; k < steps.length; ++k) {
        const int target = steps.squares[k];
        if ((g.ownPieces & squareBit(target)) == 0) {
            out.add(start, target);
        }
    }
}

void MoveGenerator::addKingMoves(const Generation& g, MoveList::Appender& out, int start) {
    const Steps& steps = TABLES.king[static_cast<std::size_t>(start)];
    for (std::size_t k = 0; k < steps.length; ++k) {
        const int target = steps.squares[k];
        if ((g.ownPieces & squareBit(target)) == 0) {
            out.add(start, target);
        }
    }
    if (canCastleShort(g, start)) {
        out.add(start, start + 2, Move::CASTLING_SHORT);
    }
    if (canCastleLong(g, start)) {
        out.add(start, start - 2, Move::CASTLING_LONG);
    }
}

// Straight ahead onto an empty square (and two ahead from the starting row when both are
// empty), then the captures towards column + 1 and column - 1.
inline void MoveGenerator::addPawnMoves(const Generation& g, MoveList::Appender& out, int start) {
    const PawnSteps& p = TABLES.pawn[sideIndex(g.own)][static_cast<std::size_t>(start)];
    const Bitboard occupied = g.ownPieces | g.enemyPieces;
    if (p.push >= 0 && (occupied & squareBit(p.push)) == 0) {
        out.add(start, p.push);
        if (p.doublePush >= 0 && (occupied & squareBit(p.doublePush)) == 0) {
            out.add(start, p.doublePush);
        }
    }
    if (p.captureRight >= 0 && (g.enemyPieces & squareBit(p.captureRight)) != 0) {
        out.add(start, p.captureRight);
    }
    if (p.captureLeft >= 0 && (g.enemyPieces & squareBit(p.captureLeft)) != 0) {
        out.add(start, p.captureLeft);
    }
}

// Castling rights come from the flags alone: a clear king flag means the king never left its
// home square, so the squares tested lie on its row. The range tests only keep a board made up
// for a test from reading off the board.
bool MoveGenerator::canCastleShort(const Generation& g, int start) {
    const Board& b = g.board;
    if (g.whiteToMove ? (b.getWhiteKingMoved() || b.getRookh1Moved())
                      : (b.getBlackKingMoved() || b.getRookh8Moved())) {
        return false;
    }
    if (start + 2 >= Board::SIZE || b.figureAt(start + 1) != Figure::NONE ||
        b.figureAt(start + 2) != Figure::NONE) {
        return false;
    }
    const Color enemy = ~g.own;
    return !g.diagram.attackedBy(enemy, start) && !g.diagram.attackedBy(enemy, start + 1) &&
           !g.diagram.attackedBy(enemy, start + 2);
}

bool MoveGenerator::canCastleLong(const Generation& g, int start) {
    const Board& b = g.board;
    if (g.whiteToMove ? (b.getWhiteKingMoved() || b.getRooka1Moved())
                      : (b.getBlackKingMoved() || b.getRooka8Moved())) {
        return false;
    }
    if (start - 3 < 0 || b.figureAt(start - 1) != Figure::NONE ||
        b.figureAt(start - 2) != Figure::NONE || b.figureAt(start - 3) != Figure::NONE) {
        return false;
    }
    // The square next to the rook may be attacked: the king does not cross it.
    const Color enemy = ~g.own;
    return !g.diagram.attackedBy(enemy, start) && !g.diagram.attackedBy(enemy, start - 1) &&
           !g.diagram.attackedBy(enemy, start - 2);
}

}  // namespace ostrel
