#include "ostrel/MoveGenerator.h"

namespace ostrel {

namespace {

// Directions in generation order: the rook's four, then the bishop's four; the queen and the
// king use all eight in this order. These differ in order from the attack tables of Figure.
constexpr std::array<std::array<int, 2>, 8> DIRECTIONS{{
    {0, -1},
    {0, 1},
    {1, 0},
    {-1, 0},  // rook
    {1, 1},
    {1, -1},
    {-1, 1},
    {-1, -1},  // bishop
}};
constexpr std::array<std::array<int, 2>, 8> KNIGHT_STEPS{{
    {1, 2},
    {1, -2},
    {-1, 2},
    {-1, -2},
    {2, 1},
    {2, -1},
    {-2, 1},
    {-2, -1},
}};

// Per square and direction, the squares along the ray up to the edge, nearest first; found
// once from row and column so that no step wraps around the board's edge.
struct Ray {
    std::uint8_t length;
    std::array<std::int8_t, 7> squares;
};
struct Steps {
    std::uint8_t length;
    std::array<std::int8_t, 8> squares;
};
struct Tables {
    std::array<std::array<Ray, 8>, 64> rays;
    std::array<Steps, 64> knight;
};

constexpr Tables makeTables() {
    Tables t{};
    for (int sq = 0; sq < 64; ++sq) {
        const int row = sq / 8;
        const int column = sq % 8;
        for (std::size_t d = 0; d < DIRECTIONS.size(); ++d) {
            Ray& ray = t.rays[static_cast<std::size_t>(sq)][d];
            for (int k = 1;; ++k) {
                const int target = Position::getPosition(row + k * DIRECTIONS[d][0],
                                                         column + k * DIRECTIONS[d][1]);
                if (target < 0) {
                    break;
                }
                ray.squares[ray.length++] = static_cast<std::int8_t>(target);
            }
        }
        Steps& steps = t.knight[static_cast<std::size_t>(sq)];
        for (const auto& step : KNIGHT_STEPS) {
            const int target = Position::getPosition(row + step[0], column + step[1]);
            if (target >= 0) {
                steps.squares[steps.length++] = static_cast<std::int8_t>(target);
            }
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
    MoveList result;
    const bool whiteToMove = board.getWhiteToMove();
    Generation g{board, diagram, whiteToMove, whiteToMove ? 1 : -1, result};
    const int base = whiteToMove ? 0 : Figure::BK - Figure::WK;
    // Ascending squares of the own pieces: the list's primary order.
    for (Bitboard own = whiteToMove ? board.whitePieces() : board.blackPieces(); own != 0;
         own &= own - 1) {
        const int sq = std::countr_zero(own);
        switch (board.figureAt(sq) - base) {
            case Figure::WR:
                addSlidingMoves(g, sq, 0, 4);
                break;
            case Figure::WN:
                addKnightMoves(g, sq);
                break;
            case Figure::WB:
                addSlidingMoves(g, sq, 4, 8);
                break;
            case Figure::WQ:
                addSlidingMoves(g, sq, 0, 8);
                break;
            case Figure::WK:
                addKingMoves(g, sq);
                break;
            default:
                addPawnMoves(g, sq);
                break;
        }
    }
    return result;
}

void MoveGenerator::addSlidingMoves(Generation& g, int start, int firstDirection,
                                    int lastDirection) {
    const auto& rays = TABLES.rays[static_cast<std::size_t>(start)];
    for (int d = firstDirection; d < lastDirection; ++d) {
        const Ray& ray = rays[static_cast<std::size_t>(d)];
        for (std::size_t k = 0; k < ray.length; ++k) {
            const int target = ray.squares[k];
            const int color = Figure::getColor(g.board.figureAt(target));
            if (color == g.own) {
                break;
            }
            g.result.add(start, target);
            if (color != 0) {
                break;
            }
        }
    }
}

void MoveGenerator::addKnightMoves(Generation& g, int start) {
    const Steps& steps = TABLES.knight[static_cast<std::size_t>(start)];
    for (std::size_t k = 0; k < steps.length; ++k) {
        const int target = steps.squares[k];
        if (Figure::getColor(g.board.figureAt(target)) != g.own) {
            g.result.add(start, target);
        }
    }
}

void MoveGenerator::addKingMoves(Generation& g, int start) {
    const auto& rays = TABLES.rays[static_cast<std::size_t>(start)];
    for (const Ray& ray : rays) {
        if (ray.length > 0) {
            const int target = ray.squares[0];
            if (Figure::getColor(g.board.figureAt(target)) != g.own) {
                g.result.add(start, target);
            }
        }
    }
    if (canCastleShort(g, start)) {
        g.result.add(start, start + 2, Move::CASTLING_SHORT);
    }
    if (canCastleLong(g, start)) {
        g.result.add(start, start - 2, Move::CASTLING_LONG);
    }
}

void MoveGenerator::addPawnMoves(Generation& g, int start) {
    const int row = start / 8;
    const int column = start % 8;
    const int step = g.own;
    const int startRow = g.own == 1 ? 1 : 6;
    const int ahead = Position::getPosition(row + step, column);
    if (ahead >= 0 && g.board.figureAt(ahead) == Figure::NONE) {
        g.result.add(start, ahead);
        const int twoAhead = Position::getPosition(row + 2 * step, column);
        if (row == startRow && twoAhead >= 0 && g.board.figureAt(twoAhead) == Figure::NONE) {
            g.result.add(start, twoAhead);
        }
    }
    for (const int side : {1, -1}) {
        const int target = Position::getPosition(row + step, column + side);
        if (target >= 0 && Figure::getColor(g.board.figureAt(target)) == -g.own) {
            g.result.add(start, target);
        }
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
    const int enemy = -g.own;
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
    const int enemy = -g.own;
    return !g.diagram.attackedBy(enemy, start) && !g.diagram.attackedBy(enemy, start - 1) &&
           !g.diagram.attackedBy(enemy, start - 2);
}

}  // namespace ostrel
