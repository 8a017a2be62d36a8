#pragma once

#include <bit>

#include "ostrel/board/AttackTables.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/PieceSets.h"
#include "ostrel/board/Types.h"

namespace ostrel {

// The engine's attack rules asked of a position's piece sets: which squares a colour reaches
// and with which pieces, where its king stands, whether that king is attacked, which of its
// pieces are pinned, and its attack total. The answers are those of the attack diagram's
// per-square counts, found without counting every square.
class Attacks final {
  public:
    Attacks() = delete;

    // Whether a piece of the colour reaches square sq.
    static bool attackedBy(const PieceSets& sets, Color color, int sq) {
        return attackedBy(sets, color, sq, sets.occupied(), 0);
    }
    // The same on the board changed to have the squares `occupied` occupied and the colour's
    // pieces on `removed` taken off: what a move that takes on `removed` leaves, read from the
    // sets before it.
    static bool attackedBy(const PieceSets& sets, Color color, int sq, Bitboard occupied,
                           Bitboard removed);

    // The square of the colour's king: the highest-numbered square holding it, a1 when there is
    // none.
    static int kingSquare(const PieceSets& sets, Color color) {
        const Bitboard kings = sets.of(color, PieceKind::KING);
        return kings == 0 ? A1 : 63 - std::countl_zero(kings);
    }

    // Whether the colour's king stands on a square the other colour reaches.
    static bool isCheckTo(const PieceSets& sets, Color color) {
        return attackedBy(sets, ~color, kingSquare(sets, color));
    }

    // The pieces of the colour that reach square sq.
    static Bitboard attackers(const PieceSets& sets, Color color, int sq);

    // The pieces of the colour that alone stand between square sq and an enemy slider that
    // would reach sq without them.
    static Bitboard pinned(const PieceSets& sets, Color color, int sq) {
        // The enemy sliders on the lines through sq, of the kind that moves along them: most
        // boards have none, and need no walk along the lines.
        const Color enemy = ~color;
        const Bitboard queens = sets.of(enemy, PieceKind::QUEEN);
        const Bitboard sliders =
            (AttackTables::bishopRays(sq) & (sets.of(enemy, PieceKind::BISHOP) | queens)) |
            (AttackTables::rookRays(sq) & (sets.of(enemy, PieceKind::ROOK) | queens));
        return sliders == 0 ? 0 : pinnedBy(sets, color, sq, sliders);
    }

    // The pieces of the colour whose moves may leave its king attacked: all of them when it is
    // in check, else its kings and the pieces pinned to its king. Any other piece's move is
    // known to leave the king unattacked.
    static Bitboard unsafeMovers(const PieceSets& sets, Color color) {
        return unsafeMovers(sets, color, isCheckTo(sets, color));
    }
    // The same for a colour whose king is known to be in check or not.
    static Bitboard unsafeMovers(const PieceSets& sets, Color color, bool inCheck) {
        // The pins are not looked for in check, where every piece counts.
        return unsafeMovers(inCheck, sets.of(color, PieceKind::KING),
                            inCheck ? 0 : pinned(sets, color, kingSquare(sets, color)));
    }
    // The same from its parts: whether the colour is in check, its kings, its pinned pieces. A
    // move leaves its king attacked only when the king was attacked already, or moves itself,
    // or leaves a line between it and an enemy slider.
    static constexpr Bitboard unsafeMovers(bool inCheck, Bitboard kings, Bitboard pins) {
        return inCheck ? ~Bitboard{0} : kings | pins;
    }

    // The squares where a move of the colour's pieces other than its king may answer a check to
    // its king: the lone checker's square and the squares between it and the king; none in
    // double check, all when not in check.
    static Bitboard evasions(const PieceSets& sets, Color color) {
        const int king = kingSquare(sets, color);
        const Bitboard checkers = attackers(sets, ~color, king);
        if (checkers == 0) {
            return ~Bitboard{0};
        }
        const bool single = (checkers & (checkers - 1)) == 0;
        return single ? checkers | AttackTables::between(king, std::countr_zero(checkers)) : 0;
    }

    // The colour's attack total: the sum over its pieces of the squares each reaches.
    static int attackTotal(const PieceSets& sets, Color color) {
        return sets.stepReachOf(color) + sliderAttackTotal(sets, color);
    }
    // The bishops', rooks' and queens' part of it.
    static int sliderAttackTotal(const PieceSets& sets, Color color);

  private:
    // The pieces of the colour that alone stand between sq and one of the enemy `sliders`,
    // each on a line through sq of its kind.
    static Bitboard pinnedBy(const PieceSets& sets, Color color, int sq, Bitboard sliders);
};

inline bool Attacks::attackedBy(const PieceSets& sets, Color color, int sq, Bitboard occupied,
                                Bitboard removed) {
    const Bitboard kept = ~removed;
    // A pawn of the attacking colour reaches sq exactly when it stands where a pawn of the
    // other colour on sq would reach.
    if ((AttackTables::pawn(~color, sq) & sets.of(color, PieceKind::PAWN) & kept) != 0 ||
        (AttackTables::knight(sq) & sets.of(color, PieceKind::KNIGHT) & kept) != 0 ||
        (AttackTables::king(sq) & sets.of(color, PieceKind::KING) & kept) != 0) {
        return true;
    }
    const Bitboard queens = sets.of(color, PieceKind::QUEEN);
    const Bitboard diagonal = (sets.of(color, PieceKind::BISHOP) | queens) & kept;
    const Bitboard straight = (sets.of(color, PieceKind::ROOK) | queens) & kept;
    // The empty-board rays rule most sliders out before any lookup.
    return ((AttackTables::bishopRays(sq) & diagonal) != 0 &&
            (AttackTables::bishop(sq, occupied) & diagonal) != 0) ||
           ((AttackTables::rookRays(sq) & straight) != 0 &&
            (AttackTables::rook(sq, occupied) & straight) != 0);
}

inline int Attacks::sliderAttackTotal(const PieceSets& sets, Color color) {
    const Bitboard occ = sets.occupied();
    const Bitboard queens = sets.of(color, PieceKind::QUEEN);
    int sum = 0;
    for (Bitboard b = sets.of(color, PieceKind::BISHOP) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::bishopCount(std::countr_zero(b), occ);
    }
    for (Bitboard b = sets.of(color, PieceKind::ROOK) | queens; b != 0; b &= b - 1) {
        sum += AttackTables::rookCount(std::countr_zero(b), occ);
    }
    return sum;
}

}  // namespace ostrel
