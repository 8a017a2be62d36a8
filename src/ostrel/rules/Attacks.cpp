/*
 * Finds the pieces that bear on a square by looking outward from it, and the pieces that shield it
 * from given sliders.
 */
#include "ostrel/rules/Attacks.h"

namespace ostrel {

Bitboard Attacks::attackers(const PieceSets& sets, Color color, int sq) {
    const Bitboard queens = sets.of(color, PieceKind::QUEEN);
    const Bitboard occ = sets.occupied();
    // Pawn reach is looked up for the other colour: a white pawn on d4 reaches e5 just as a black
    // pawn on e5 reaches d4.
    return (AttackTables::pawn(~color, sq) & sets.of(color, PieceKind::PAWN)) |
           (AttackTables::knight(sq) & sets.of(color, PieceKind::KNIGHT)) |
           (AttackTables::king(sq) & sets.of(color, PieceKind::KING)) |
           (AttackTables::bishop(sq, occ) & (sets.of(color, PieceKind::BISHOP) | queens)) |
           (AttackTables::rook(sq, occ) & (sets.of(color, PieceKind::ROOK) | queens));
}

Bitboard Attacks::pinnedBy(const PieceSets& sets, Color color, int sq, Bitboard sliders) {
    Bitboard ownPieces = 0;
    for (int figure = Figure::code(color, PieceKind::KING);
         figure <= Figure::code(color, PieceKind::PAWN); ++figure) {
        ownPieces |= sets.of(figure);
    }
    const Bitboard occ = sets.occupied();
    Bitboard result = 0;
    for (Bitboard s = sliders; s != 0; s &= s - 1) {
        const Bitboard blockers = AttackTables::between(sq, std::countr_zero(s)) & occ;
        // Exactly one bit must be set: with two blockers, either may leave and the other still
        // closes the line.
        if (blockers != 0 && (blockers & (blockers - 1)) == 0) {
            // The lone blocker may be an enemy piece, which the mask drops.
            result |= blockers & ownPieces;
        }
    }
    return result;
}

}  // namespace ostrel
