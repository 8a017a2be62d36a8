#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "ostrel/board/AttackTables.h"
#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagram.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveList.h"

namespace ostrel {

namespace generator_detail {

// The queen's directions (Figure::dxQueen, dyQueen) in generation order: the rook's four
// (column - 1, column + 1, row + 1, row - 1), then the bishop's four; the queen and the king use
// all eight in this order.
inline constexpr std::array<std::size_t, 8> GENERATION_ORDER{7, 6, 0, 3, 1, 2, 4, 5};
inline constexpr int ROOK_DIRECTIONS = 4;

constexpr int rowStep(std::size_t d) {
    return Figure::dxQueen[GENERATION_ORDER[d]];
}
constexpr int columnStep(std::size_t d) {
    return Figure::dyQueen[GENERATION_ORDER[d]];
}

// Squares found once from row and column, so that no step wraps around the board's edge.
struct Steps {
    std::uint8_t length;
    std::array<std::int8_t, 8> squares;
};
// A pawn's steps. A step that does not exist from the square (off the board, or two ahead from
// any row but the starting one) is the pawn's own square, which is neither empty nor held by the
// enemy, so that no test ever passes it.
struct PawnSteps {
    std::int8_t push;          // the square ahead
    std::int8_t doublePush;    // two ahead from the starting row
    std::int8_t captureRight;  // towards column + 1
    std::int8_t captureLeft;   // towards column - 1
};
struct Tables {
    std::array<std::array<Bitboard, 64>, 8> rays;  // by direction, then square
    std::array<Steps, 64> knight;
    std::array<Steps, 64> king;
    std::array<std::array<PawnSteps, 64>, 2> pawn;  // by side, then square
    // Whether a direction runs towards higher square numbers, where the nearest square of a set
    // along the ray is its lowest.
    std::array<bool, 8> ascending;
};

constexpr Tables makeTables() {
    Tables t{};
    for (std::size_t d = 0; d < GENERATION_ORDER.size(); ++d) {
        t.ascending[d] = rowStep(d) * Position::LEN + columnStep(d) > 0;
    }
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
            const auto orHere = [sq](int target) {
                return static_cast<std::int8_t>(target >= 0 ? target : sq);
            };
            PawnSteps& p = t.pawn[sideIndex(color)][i];
            p.push = orHere(Position::getPosition(row + step, column));
            p.doublePush =
                orHere(row == pawnRow(color) ? Position::getPosition(row + 2 * step, column) : -1);
            p.captureRight = orHere(Position::getPosition(row + step, column + 1));
            p.captureLeft = orHere(Position::getPosition(row + step, column - 1));
        }
    }
    return t;
}

inline constexpr Tables TABLES = makeTables();

}  // namespace generator_detail

// Lists the moves of the side to move in a fixed order: by ascending from-square, each piece's
// directions in the generator's own order, nearest square first. The order decides which of
// equally scored moves the engine plays. The list is pseudo-legal, except that castling is
// tested against the attack diagram; en passant is never listed, and a pawn reaching the last
// row is listed once (it becomes a queen when applied).
//
// Every form of the list comes from one walk over the pieces, visitMoves, which hands each
// move to a visitor as it is found.
class MoveGenerator final {
  public:
    // Builds the board's diagram with the generator's own builder first.
    MoveList generateMoves(const Board& board) const;
    // `diagram` must be the board's own; only the castling tests read it.
    MoveList generateMoves(const Board& board, const AttackDiagram& diagram) const;

    // The same moves in the same order, handed to the visitor as they are found: first
    // visitor.piece(from, figure) for each own piece, then visitor.move(from, to, castling) for
    // each of its moves. A move call that returns false ends the walk, and visitMoves returns
    // false; it returns true when every move was visited.
    template <class Visitor>
    bool visitMoves(const Board& board, const AttackDiagram& diagram, Visitor& visitor) const;

    // A visitor that declares `static constexpr bool CAPTURES_ONLY = true` is handed only the
    // moves that take a piece or bring a pawn to its last row, in the same order: what a search
    // past its horizon looks at. Its piece() calls are made only for the pieces that may have
    // such a move.
    template <class Sink>
    static constexpr bool capturesOnly() {
        if constexpr (requires { Sink::CAPTURES_ONLY; }) {
            return Sink::CAPTURES_ONLY;
        } else {
            return false;
        }
    }

    // A visitor that declares `bool passOver(Bitboard targets)` is asked, for each piece with a
    // move, after its piece() call and before its moves, whether to pass over them: `targets`
    // holds the to-squares of the moves it would be handed, a king's castlings left out. When
    // it answers true, none of those move() calls is made (a king's castlings still are) and the
    // walk goes on. Any other visitor is handed every move as before.

  private:
    // Whether the visitor has a passOver, and its answer, false for a visitor without one.
    template <class Sink>
    static constexpr bool asksPassOver() {
        return requires(Sink & sink, Bitboard targets) {
            sink.passOver(targets);
        };
    }
    template <class Sink>
    [[gnu::always_inline]] static bool passesOver(Sink& sink, Bitboard targets) {
        if constexpr (asksPassOver<Sink>()) {
            return sink.passOver(targets);
        } else {
            return false;
        }
    }

    // The working state of one generation.
    struct Generation {
        const Board& board;
        const AttackDiagram& diagram;
        bool whiteToMove;
        Color own;  // the colour to move
        Bitboard ownPieces;
        Bitboard enemyPieces;
        // The codes of the side to move are those of White plus this.
        int base;

        Generation(const Board& board, const AttackDiagram& diagram)
            : board(board),
              diagram(diagram),
              whiteToMove(board.getWhiteToMove()),
              own(colorToMove(whiteToMove)),
              ownPieces(board.piecesOf(own)),
              enemyPieces(board.getSets().occupied() & ~ownPieces),
              base(Figure::offset(own)) {}
    };

    // The moves of the own piece on sq, whose code is `figure`, each given to
    // sink.move(from, to, castling); false when the sink stopped the walk.
    template <class Sink>
    static bool addPieceMoves(const Generation& g, Sink& sink, int sq, int figure);
    template <class Sink>
    static bool addSlidingMoves(const Generation& g, Sink& sink, int start, int firstDirection,
                                int lastDirection);
    template <class Sink>
    static bool addKnightMoves(const Generation& g, Sink& sink, int start);
    template <class Sink>
    static bool addKingMoves(const Generation& g, Sink& sink, int start);
    template <class Sink>
    static bool addPawnMoves(const Generation& g, Sink& sink, int start);
    // The own pieces that may take a piece or promote: every slider, each king, knight or pawn
    // that reaches an enemy piece, and the pawns a step from their last row.
    static Bitboard mayCapture(const Generation& g);
    static bool canCastleShort(const Generation& g, int start);
    static bool canCastleLong(const Generation& g, int start);

    AttackDiagramBuilder attackDiagramBuilder;
};

template <class Visitor>
bool MoveGenerator::visitMoves(const Board& board, const AttackDiagram& diagram,
                               Visitor& visitor) const {
    const Generation g(board, diagram);
    // Ascending squares of the own pieces: the list's primary order. A walk over the captures
    // alone passes over the pieces known to take nothing.
    const Bitboard walked = capturesOnly<Visitor>() ? mayCapture(g) : g.ownPieces;
    for (Bitboard own = walked; own != 0; own &= own - 1) {
        const int sq = std::countr_zero(own);
        const int figure = board.figureAt(sq);
        visitor.piece(sq, figure);
        if (!addPieceMoves(g, visitor, sq, figure)) {
            return false;
        }
    }
    return true;
}

inline Bitboard MoveGenerator::mayCapture(const Generation& g) {
    const PieceSets& sets = g.board.getSets();
    Bitboard result = sets.of(g.own, PieceKind::QUEEN) | sets.of(g.own, PieceKind::ROOK) |
                      sets.of(g.own, PieceKind::BISHOP);
    const Bitboard pawns = sets.of(g.own, PieceKind::PAWN);
    const Bitboard beforeLast = Bitboard{0xFF} << ((homeRow(~g.own) - forward(g.own)) * Board::LEN);
    result |= pawns & beforeLast;
    for (Bitboard p = pawns & ~beforeLast; p != 0; p &= p - 1) {
        const int sq = std::countr_zero(p);
        result |= (AttackTables::pawn(g.own, sq) & g.enemyPieces) != 0 ? squareBit(sq) : 0;
    }
    for (Bitboard n = sets.of(g.own, PieceKind::KNIGHT); n != 0; n &= n - 1) {
        const int sq = std::countr_zero(n);
        result |= (AttackTables::knight(sq) & g.enemyPieces) != 0 ? squareBit(sq) : 0;
    }
    for (Bitboard k = sets.of(g.own, PieceKind::KING); k != 0; k &= k - 1) {
        const int sq = std::countr_zero(k);
        result |= (AttackTables::king(sq) & g.enemyPieces) != 0 ? squareBit(sq) : 0;
    }
    return result;
}

template <class Sink>
[[gnu::always_inline]] inline bool MoveGenerator::addPieceMoves(const Generation& g, Sink& sink,
                                                                int sq, int figure) {
    switch (figure - g.base) {
        case Figure::WR:
            return addSlidingMoves(g, sink, sq, 0, generator_detail::ROOK_DIRECTIONS);
        case Figure::WN:
            return addKnightMoves(g, sink, sq);
        case Figure::WB:
            return addSlidingMoves(g, sink, sq, generator_detail::ROOK_DIRECTIONS, 8);
        case Figure::WQ:
            return addSlidingMoves(g, sink, sq, 0, 8);
        case Figure::WK:
            return addKingMoves(g, sink, sq);
        default:
            return addPawnMoves(g, sink, sq);
    }
}

// Along each direction: every square up to the first occupied one, which is taken when it
// holds an enemy piece; nearest first. The slider's attack set holds exactly these squares and
// the own pieces that end its rays, so each direction's moves are that set without the own
// pieces, cut to the direction's ray.
template <class Sink>
inline bool MoveGenerator::addSlidingMoves(const Generation& g, Sink& sink, int start,
                                           int firstDirection, int lastDirection) {
    const auto& tables = generator_detail::TABLES;
    const Bitboard occupied = g.ownPieces | g.enemyPieces;
    Bitboard reach = 0;
    if (firstDirection < generator_detail::ROOK_DIRECTIONS) {
        reach |= AttackTables::rook(start, occupied);
    }
    if (lastDirection > generator_detail::ROOK_DIRECTIONS) {
        reach |= AttackTables::bishop(start, occupied);
    }
    reach &= capturesOnly<Sink>() ? g.enemyPieces : ~g.ownPieces;
    // A slider hemmed in by its own pieces has no direction to walk.
    if (reach == 0 || passesOver(sink, reach)) {
        return true;
    }
    for (int d = firstDirection; d < lastDirection; ++d) {
        Bitboard targets =
            reach & tables.rays[static_cast<std::size_t>(d)][static_cast<std::size_t>(start)];
        if (tables.ascending[static_cast<std::size_t>(d)]) {
            for (; targets != 0; targets &= targets - 1) {
                if (!sink.move(start, std::countr_zero(targets), Move::NO_CASTLING)) {
                    return false;
                }
            }
        } else {
            for (; targets != 0;) {
                // The highest target: 63 - countl_zero, written as an exclusive or so that it
                // takes a single bit scan.
                const int target = 63 ^ std::countl_zero(targets);
                if (!sink.move(start, target, Move::NO_CASTLING)) {
                    return false;
                }
                targets ^= squareBit(target);
            }
        }
    }
    return true;
}

template <class Sink>
inline bool MoveGenerator::addKnightMoves(const Generation& g, Sink& sink, int start) {
    const Bitboard allowed = capturesOnly<Sink>() ? g.enemyPieces : ~g.ownPieces;
    if (passesOver(sink, AttackTables::knight(start) & allowed)) {
        return true;
    }
    const generator_detail::Steps& steps =
        generator_detail::TABLES.knight[static_cast<std::size_t>(start)];
    for (std::size_t k = 0; k < steps.length; ++k) {
        const int target = steps.squares[k];
        if ((allowed & squareBit(target)) != 0 && !sink.move(start, target, Move::NO_CASTLING)) {
            return false;
        }
    }
    return true;
}

template <class Sink>
bool MoveGenerator::addKingMoves(const Generation& g, Sink& sink, int start) {
    const Bitboard allowed = capturesOnly<Sink>() ? g.enemyPieces : ~g.ownPieces;
    const generator_detail::Steps& steps =
        generator_detail::TABLES.king[static_cast<std::size_t>(start)];
    const bool passed = passesOver(sink, AttackTables::king(start) & allowed);
    for (std::size_t k = 0; !passed && k < steps.length; ++k) {
        const int target = steps.squares[k];
        if ((allowed & squareBit(target)) != 0 && !sink.move(start, target, Move::NO_CASTLING)) {
            return false;
        }
    }
    if constexpr (capturesOnly<Sink>()) {
        return true;
    }
    if (canCastleShort(g, start) && !sink.move(start, start + 2, Move::CASTLING_SHORT)) {
        return false;
    }
    return !canCastleLong(g, start) || sink.move(start, start - 2, Move::CASTLING_LONG);
}

// Straight ahead onto an empty square (and two ahead from the starting row when both are
// empty), then the captures towards column + 1 and column - 1.
template <class Sink>
inline bool MoveGenerator::addPawnMoves(const Generation& g, Sink& sink, int start) {
    const generator_detail::PawnSteps& p =
        generator_detail::TABLES.pawn[sideIndex(g.own)][static_cast<std::size_t>(start)];
    const Bitboard occupied = g.ownPieces | g.enemyPieces;
    // Of the straight steps only a promotion is wanted when only captures are.
    const bool promotes = p.push / Board::LEN == homeRow(~g.own);
    if constexpr (asksPassOver<Sink>() && !capturesOnly<Sink>()) {
        const Bitboard pushed = squareBit(p.push) & ~occupied;
        const Bitboard targets =
            pushed | (pushed != 0 ? squareBit(p.doublePush) & ~occupied : 0) |
            ((squareBit(p.captureRight) | squareBit(p.captureLeft)) & g.enemyPieces);
        if (targets != 0 && passesOver(sink, targets)) {
            return true;
        }
    }
    if ((occupied & squareBit(p.push)) == 0 && (!capturesOnly<Sink>() || promotes)) {
        if (!sink.move(start, p.push, Move::NO_CASTLING)) {
            return false;
        }
        if ((occupied & squareBit(p.doublePush)) == 0 &&
            !sink.move(start, p.doublePush, Move::NO_CASTLING)) {
            return false;
        }
    }
    if ((g.enemyPieces & squareBit(p.captureRight)) != 0 &&
        !sink.move(start, p.captureRight, Move::NO_CASTLING)) {
        return false;
    }
    return (g.enemyPieces & squareBit(p.captureLeft)) == 0 ||
           sink.move(start, p.captureLeft, Move::NO_CASTLING);
}

}  // namespace ostrel
