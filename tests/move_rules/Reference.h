/*
 * Attack counts come first and the rest is built on them: every piece is walked outward from its
 * square, and each square it reaches gains one for its colour. The check flags read the count on
 * the king's square, and the move list consults the counts only to decide castling. Legality is
 * settled afterwards, by applying a move and counting again on the new board, and the perft
 * recursion repeats that at each level. No state is kept between calls, so a diagram is rebuilt
 * whenever one is needed: slow, but easy to follow.
 */
#pragma once

// Straightforward implementations of the attack counts, the move list and the legality rule,
// written square by square from row and column arithmetic, to check the engine's fast ones.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Move.h"
#include "ostrel/board/Position.h"
#include "support/Boards.h"

namespace ostrel::test {

// Counts are indexed by square number, a1 being 0 and h8 63, and start at zero. A count includes
// pieces that reach a square held by their own side, so it measures protection as well as threat.
struct ReferenceDiagram {
    std::array<std::int32_t, 64> white{};
    std::array<std::int32_t, 64> black{};
    bool checkToWhite = false;
    bool checkToBlack = false;
};

// Counts every piece's reach: for each distance up to the piece's limit, each direction of its
// table in order, stopping a direction off the board or after its first occupied square.
inline ReferenceDiagram referenceDiagram(const Board& board) {
    ReferenceDiagram d;
    for (int pos = 0; pos < 64; ++pos) {
        const int figure = board.getFigure(pos);
        std::vector<int> dx;
        std::vector<int> dy;
        int limit = 1;
        // The direction tables are copied into vectors so that one walk below serves every piece
        // whatever the length of its table. dx is added to the row and dy to the column.
        auto use = [&](const auto& rows, const auto& columns, int reach) {
            dx.assign(rows.begin(), rows.end());
            dy.assign(columns.begin(), columns.end());
            limit = reach;
        };
        switch (figure) {
            case Figure::WQ:
            case Figure::BQ:
                use(Figure::dxQueen, Figure::dyQueen, Board::LEN);
                break;
            case Figure::WR:
            case Figure::BR:
                use(Figure::dxRook, Figure::dyRook, 8);
                break;
            case Figure::WN:
            case Figure::BN:
                use(Figure::dxKnight, Figure::dyKnigth, 1);
                break;
            case Figure::WB:
            case Figure::BB:
                use(Figure::dxBishop, Figure::dyBishop, 8);
                break;
            case Figure::WK:
            case Figure::BK:
                use(Figure::dxKing, Figure::dyKing, 1);
                break;
            case Figure::WP:
                use(Figure::dxWhitePawn, Figure::dyWhitePawn, 1);
                break;
            case Figure::BP:
                use(Figure::dxBlackPawn, Figure::dyBlackPawn, 1);
                break;
            default:
                // An empty square has no reach; this continues the loop over squares, not the
                // switch.
                continue;
        }
        const int row = pos / 8;
        const int column = pos % 8;
        // One flag per direction, because the walk takes all directions at distance 1, then all at
        // distance 2, and a blocked one must stay blocked while the others go on.
        std::vector<bool> stopped(dx.size(), false);
        for (int k = 1; k <= limit; ++k) {
            for (std::size_t dir = 0; dir < dx.size(); ++dir) {
                if (stopped[dir]) {
                    continue;
                }
                const int target = Position::getPosition(row + k * dx[dir], column + k * dy[dir]);
                if (target == -1) {
                    stopped[dir] = true;
                    continue;
                }
                // The count is raised before the occupancy test, so the blocking square itself
                // counts as reached, whichever colour stands there, and only the squares behind it
                // do not.
                auto& counts = Figure::getColor(figure) == 1 ? d.white : d.black;
                ++counts[static_cast<std::size_t>(target)];
                if (board.getFigure(target) != Figure::NONE) {
                    stopped[dir] = true;
                }
            }
        }
    }
    // The last square holding each king, a1 when there is none.
    int whiteKing = 0;
    int blackKing = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.getFigure(sq) == Figure::WK) {
            whiteKing = sq;
        }
        if (board.getFigure(sq) == Figure::BK) {
            blackKing = sq;
        }
    }
    // Without a king the question is put to square 0, so a side that has no king is still reported
    // in check when the enemy reaches a1.
    d.checkToWhite = d.black[static_cast<std::size_t>(whiteKing)] > 0;
    d.checkToBlack = d.white[static_cast<std::size_t>(blackKing)] > 0;
    return d;
}

// The generator's direction order, which differs from the attack tables.
inline constexpr int REF_ROOK[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
inline constexpr int REF_BISHOP[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// Rook directions first, then bishop directions. The king steps through this table too, so its
// order fixes the order of both queen and king moves.
inline constexpr int REF_QUEEN[8][2] = {{0, -1}, {0, 1},  {1, 0},  {-1, 0},
                                        {1, 1},  {1, -1}, {-1, 1}, {-1, -1}};
inline constexpr int REF_KNIGHT[8][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2},
                                         {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};

// The pseudo-legal list of the side to move, in generation order.
inline std::vector<Move> referenceMoves(const Board& board) {
    // Taken before any move is made and read only by the castling test; other moves are listed
    // without regard to attacks.
    const ReferenceDiagram diagram = referenceDiagram(board);
    const bool whiteToMove = board.getWhiteToMove();
    std::vector<Move> list;
    // Gives 1 for white, -1 for black and 0 for an empty square, so -own means an enemy piece.
    auto colorAt = [&board](int sq) { return Figure::getColor(board.getFigure(sq)); };

    for (int start = 0; start < 64; ++start) {
        const int figure = board.getFigure(start);
        const int own = Figure::getColor(figure);
        if (own == 0 || (own == 1) != whiteToMove) {
            continue;
        }
        const int row = start / 8;
        const int column = start % 8;
        auto slide = [&](const int(*dirs)[2], int count) {
            for (int d = 0; d < count; ++d) {
                int r = row;
                int c = column;
                while (true) {
                    r += dirs[d][0];
                    c += dirs[d][1];
                    const int sq = Position::getPosition(r, c);
                    // The board edge must be tested first, since -1 is not a square whose colour
                    // can be read.
                    if (sq == -1 || colorAt(sq) == own) {
                        break;
                    }
                    list.emplace_back(start, sq);
                    // A capture is listed and then ends the ray; on an empty square the loop goes
                    // on.
                    if (colorAt(sq) == -own) {
                        break;
                    }
                }
            }
        };
        auto step = [&](const int(*dirs)[2], int count) {
            for (int d = 0; d < count; ++d) {
                const int sq = Position::getPosition(row + dirs[d][0], column + dirs[d][1]);
                if (sq != -1 && colorAt(sq) != own) {
                    list.emplace_back(start, sq);
                }
            }
        };
        // An enemy count above 0 on any of the squares; a square past either end of the board
        // cannot be castled over.
        const auto& enemy = whiteToMove ? diagram.black : diagram.white;
        auto safeAndEmpty = [&](std::initializer_list<int> empty, std::initializer_list<int> safe) {
            for (const int sq : empty) {
                if (sq < 0 || sq > 63 || board.getFigure(sq) != Figure::NONE) {
                    return false;
                }
            }
            // These squares need no range test of their own: in both calls below each is either
            // the king's square or one the loop above has already found on the board.
            for (const int sq : safe) {
                if (enemy[static_cast<std::size_t>(sq)] > 0) {
                    return false;
                }
            }
            return true;
        };
        switch (figure) {
            case Figure::WR:
            case Figure::BR:
                slide(REF_ROOK, 4);
                break;
            case Figure::WB:
            case Figure::BB:
                slide(REF_BISHOP, 4);
                break;
            case Figure::WQ:
            case Figure::BQ:
                slide(REF_QUEEN, 8);
                break;
            case Figure::WN:
            case Figure::BN:
                step(REF_KNIGHT, 8);
                break;
            case Figure::WK:
            case Figure::BK: {
                // Steps onto attacked squares are listed as well; referenceLegalMoves removes them
                // later.
                step(REF_QUEEN, 8);
                const bool kingMoved =
                    whiteToMove ? board.getWhiteKingMoved() : board.getBlackKingMoved();
                const bool shortRook =
                    whiteToMove ? board.getRookh1Moved() : board.getRookh8Moved();
                const bool longRook = whiteToMove ? board.getRooka1Moved() : board.getRooka8Moved();
                // The moved flags alone speak for king and rook; the rook's square is not looked
                // at. With the king on e1 (4), squares 5 and 6 must be empty and 4, 5 and 6
                // unattacked.
                if (!kingMoved && !shortRook &&
                    safeAndEmpty({start + 1, start + 2}, {start, start + 1, start + 2})) {
                    list.emplace_back(start, start + 2, Move::CASTLING_SHORT);
                }
                // Three squares must be empty but only two besides the king's own must be
                // unattacked. From e1 (4), squares 3, 2 and 1 are empty, while an attack on b1 (1)
                // does not prevent castling because the king does not cross it.
                if (!kingMoved && !longRook &&
                    safeAndEmpty({start - 1, start - 2, start - 3},
                                 {start, start - 1, start - 2})) {
                    list.emplace_back(start, start - 2, Move::CASTLING_LONG);
                }
                break;
            }
            // Pawns are what remains. A white pawn on e2 (12) is in row 1, its home row, so it may
            // go to 20 and, if that is empty, to 28.
            default: {
                const int forward = own == 1 ? 1 : -1;
                const int home = own == 1 ? 1 : 6;
                const int ahead = Position::getPosition(row + forward, column);
                if (ahead != -1 && colorAt(ahead) == 0) {
                    list.emplace_back(start, ahead);
                    const int twoAhead = Position::getPosition(row + 2 * forward, column);
                    if (row == home && twoAhead != -1 && colorAt(twoAhead) == 0) {
                        list.emplace_back(start, twoAhead);
                    }
                }
                // A diagonal step needs an enemy piece on the target. The higher column is tried
                // first, which is part of the list order.
                for (const int side : {1, -1}) {
                    const int sq = Position::getPosition(row + forward, column + side);
                    if (sq != -1 && colorAt(sq) == -own) {
                        list.emplace_back(start, sq);
                    }
                }
                break;
            }
        }
    }
    return list;
}

// Whether the side that has just moved left its own king attacked on `after`.
inline bool referenceLeavesKingAttacked(const Board& after) {
    const ReferenceDiagram d = referenceDiagram(after);
    // The side to move has already changed on this board: white to move means black made the move,
    // so black's king is the one examined.
    return after.getWhiteToMove() ? d.checkToBlack : d.checkToWhite;
}

// The listed moves that do not leave the mover's king attacked.
inline std::vector<Move> referenceLegalMoves(const Board& board) {
    std::vector<Move> legal;
    for (const Move& m : referenceMoves(board)) {
        if (!referenceLeavesKingAttacked(board.applyMove(m))) {
            legal.push_back(m);
        }
    }
    return legal;
}

// Counts the move sequences of the given depth. With pseudo set, moves that leave the mover's king
// attacked are counted and followed as well. A depth of 0 gives the same result as 1, the number
// of moves on the board: 20 from the starting position.
inline std::uint64_t referencePerft(const Board& board, int depth, bool pseudo) {
    std::uint64_t leaves = 0;
    for (const Move& m : referenceMoves(board)) {
        const Board child = board.applyMove(m);
        if (!pseudo && referenceLeavesKingAttacked(child)) {
            continue;
        }
        leaves += depth <= 1 ? 1 : referencePerft(child, depth - 1, pseudo);
    }
    return leaves;
}

// A list as text, castling moves marked, for readable comparisons.
inline std::string listText(const auto& moves) {
    std::string text;
    for (const Move m : moves) {
        text += text.empty() ? "" : " ";
        text += m.toString();
        if (m.getCastling() == Move::CASTLING_SHORT) {
            text += "(short)";
        } else if (m.getCastling() == Move::CASTLING_LONG) {
            text += "(long)";
        } else if (m.getCastling() != Move::NO_CASTLING) {
            // A castling value that is neither of the known two is printed as a number, so that it
            // shows up as a difference in the compared text.
            text += "(kind " + std::to_string(m.getCastling()) + ")";
        }
    }
    return text;
}

}  // namespace ostrel::test
