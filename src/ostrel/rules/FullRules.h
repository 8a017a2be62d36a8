#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagram.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/Attacks.h"
#include "ostrel/rules/MoveGenerator.h"

namespace ostrel {

// The moves of the side to move under the whole rules of chess, as the generator's list
// extended: a pawn reaching its last row once for each of the four pieces it may become, and
// the en passant captures that the board allows after an enemy pawn's double step. The moves
// are pseudo-legal; a move is legal when the board it leads to passes isLegalAfter. Castling
// keeps the generator's own tests, which are those of chess.
class FullRules final {
  public:
    // The promotion pieces in the order a pawn's moves list them.
    static constexpr std::array<char, 4> PROMOTIONS{'q', 'r', 'b', 'n'};

    // Hands each move to visitor(const Move&), which returns false to stop the walk; false
    // when it was stopped. The generator's order, each promotion expanded in place, then the
    // en passant captures.
    template <class Visitor>
    bool visitMoves(const Board& board, const AttackDiagram& diagram, Visitor& visitor) const;
    template <class Visitor>
    bool visitMoves(const Board& board, Visitor& visitor) const {
        return visitMoves(board, builder.buildAttackDiagram(board), visitor);
    }
    // The same for the moves that take a piece or promote a pawn alone, in the same order.
    template <class Visitor>
    bool visitCaptures(const Board& board, Visitor& visitor) const;

    // The board after one of the moves listed here: the generator's moves are applied without
    // the tests they always pass, en passant captures in full.
    static Board apply(const Board& board, const Move& move) {
        return isEnPassant(board, move) ? board.applyMove(move) : board.applyGenerated(move);
    }
    // Whether one of the moves listed here is an en passant capture: the one pawn's move that
    // steps sideways onto an empty square.
    static bool isEnPassant(const Board& board, const Move& move) {
        const int from = move.getFrom();
        const int to = move.getTo();
        return (from - to) % Board::LEN != 0 && board.figureAt(to) == Figure::NONE &&
               board.figureAt(from) == Figure::code(board.sideToMove(), PieceKind::PAWN);
    }

    // Whether the move that led to `after` kept its mover's king safe from attack.
    static bool isLegalAfter(const Board& after) {
        return !Attacks::isCheckTo(after.getSets(), ~after.sideToMove());
    }
    // What a board tells of its moves' legality before any is made: the own pieces whose moves
    // may leave the own king attacked (Attacks::unsafeMovers), and the squares where a move of
    // a piece other than the king may answer a check (Attacks::evasions).
    struct Safety {
        Bitboard unsafe;
        Bitboard evasions;
        Bitboard kings;
    };
    static Safety safety(const Board& board, bool inCheck) {
        const Color own = board.sideToMove();
        const PieceSets& sets = board.getSets();
        return {Attacks::unsafeMovers(sets, own, inCheck),
                inCheck ? Attacks::evasions(sets, own) : ~Bitboard{0},
                sets.of(own, PieceKind::KING)};
    }
    // Whether a move listed here is known to be illegal before it is made: in check, a move of
    // a piece other than the king that neither takes a lone checker nor blocks its line. En
    // passant is never known so, as its victim does not stand on its to-square.
    static bool isKnownIllegal(const Board& board, const Move& move, const Safety& safety) {
        return (safety.evasions & squareBit(move.getTo())) == 0 &&
               (safety.kings & squareBit(move.getFrom())) == 0 && !isEnPassant(board, move);
    }
    // Whether a move listed here is known to be legal before it is made, given the unsafe
    // movers of its board: a move of any other piece is, en passant aside, which takes a second
    // piece off the king's lines.
    static bool isKnownLegal(const Board& before, const Move& move, Bitboard unsafe) {
        return (unsafe & squareBit(move.getFrom())) == 0 && !isEnPassant(before, move);
    }
    // Whether a move listed here, which led from `before` to `after`, is legal, given the
    // unsafe movers of `before`.
    static bool isLegal(const Board& before, const Move& move, const Board& after,
                        Bitboard unsafe) {
        return isKnownLegal(before, move, unsafe) || isLegalAfter(after);
    }
    // Whether a move listed here is legal, made only when the board's safety leaves it in doubt.
    static bool isLegal(const Board& board, const Move& move, const Safety& safety) {
        return !isKnownIllegal(board, move, safety) &&
               (isKnownLegal(board, move, safety.unsafe) || isLegalAfter(apply(board, move)));
    }
    // Whether the side to move is in check.
    static bool inCheck(const Board& board) {
        return Attacks::isCheckTo(board.getSets(), board.sideToMove());
    }
    // Whether the side to move has a legal move.
    bool hasLegalMove(const Board& board) const;
    // The first legal en passant capture when the side to move has no other legal move: the
    // one move a player of the generator's rules alone would not find. None otherwise.
    std::optional<Move> onlyEnPassant(const Board& board) const;

    // The legal move paths of the given length: the standard count of a generator.
    std::uint64_t perft(const Board& board, int depth) const;

  private:
    // Turns the generator's moves into the full list, or into its captures and promotions.
    template <class Visitor, bool Captures>
    class Expander;
    // Hands the en passant captures to the visitor.
    template <class Visitor>
    static bool visitEnPassant(const Board& board, Visitor& visitor);

    MoveGenerator generator;
    AttackDiagramBuilder builder;
};

template <class Visitor, bool Captures>
class FullRules::Expander {
  public:
    static constexpr bool CAPTURES_ONLY = Captures;

    Expander(const Board& board, Visitor& visitor)
        : visitor(visitor),
          ownPawn(Figure::code(board.sideToMove(), PieceKind::PAWN)),
          lastRow(homeRow(~board.sideToMove())) {}

    void piece(int, int figure) { pawn = figure == ownPawn; }

    bool move(int from, int to, int castling) {
        const Move move(from, to, castling);
        if (!pawn || to / Board::LEN != lastRow) {
            return visitor(move);
        }
        for (const char letter : PROMOTIONS) {
            if (!visitor(move.withPromotion(letter))) {
                return false;
            }
        }
        return true;
    }

  private:
    Visitor& visitor;
    int ownPawn;
    int lastRow;
    bool pawn = false;
};

template <class Visitor>
bool FullRules::visitMoves(const Board& board, const AttackDiagram& diagram,
                           Visitor& visitor) const {
    Expander<Visitor, false> expander(board, visitor);
    return generator.visitMoves(board, diagram, expander) && visitEnPassant(board, visitor);
}

template <class Visitor>
bool FullRules::visitCaptures(const Board& board, Visitor& visitor) const {
    Expander<Visitor, true> expander(board, visitor);
    return generator.visitMoves(board, builder.buildAttackDiagram(board), expander) &&
           visitEnPassant(board, visitor);
}

template <class Visitor>
bool FullRules::visitEnPassant(const Board& board, Visitor& visitor) {
    // The own pawns beside the square an enemy pawn has just reached may take it en passant:
    // the board's rule decides.
    const std::optional<Move>& last = board.getLastMove();
    if (!last) {
        return true;
    }
    const int reached = last->getTo();
    // Only a double step allows it, and most last moves are none.
    if (std::abs(reached - last->getFrom()) != 2 * Board::LEN) {
        return true;
    }
    const int ownPawn = Figure::code(board.sideToMove(), PieceKind::PAWN);
    const int behind = reached + Board::LEN * forward(board.sideToMove());
    for (const int side : {-1, 1}) {
        const int file = reached % Board::LEN + side;
        const int from = reached + side;
        if (file < 0 || file >= Board::LEN || behind < 0 || behind >= Board::SIZE ||
            board.figureAt(from) != ownPawn) {
            continue;
        }
        const Move capture(from, behind);
        if (board.takesEnPassant(capture) && !visitor(capture)) {
            return false;
        }
    }
    return true;
}

}  // namespace ostrel
