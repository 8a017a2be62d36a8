/*
 * Counts how many pieces of one colour reach each square, by walking that colour's pieces kind by
 * kind and adding one for every square each piece reaches.
 */
#include "ostrel/rules/AttackDiagram.h"

#include "ostrel/board/AttackTables.h"
#include "ostrel/board/Figure.h"

namespace ostrel {

AttackDiagram::Counts AttackDiagram::counts(Color color) const {
    const int offset = Figure::offset(color);
    const Bitboard occ = sets.occupied();
    Counts result{};
    auto add = [&result](Bitboard reached) {
        // Counts the lowest set bit, then clears it: binary 1100 adds one to square 2, then to
        // square 3.
        for (; reached != 0; reached &= reached - 1) {
            ++result[static_cast<std::size_t>(std::countr_zero(reached))];
        }
    };
    // Relies on a colour's figure codes running unbroken from king to pawn; taking the offset off
    // again lets one switch serve both colours.
    for (int figure = Figure::WK + offset; figure <= Figure::WP + offset; ++figure) {
        for (Bitboard b = sets.of(figure); b != 0; b &= b - 1) {
            const int sq = std::countr_zero(b);
            switch (figure - offset) {
                case Figure::WK:
                    add(AttackTables::king(sq));
                    break;
                case Figure::WQ:
                    // Straight and diagonal reach from one square never overlap, so the union
                    // loses no count.
                    add(AttackTables::rook(sq, occ) | AttackTables::bishop(sq, occ));
                    break;
                case Figure::WB:
                    add(AttackTables::bishop(sq, occ));
                    break;
                case Figure::WN:
                    add(AttackTables::knight(sq));
                    break;
                case Figure::WR:
                    add(AttackTables::rook(sq, occ));
                    break;
                default:
                    add(AttackTables::pawn(color, sq));
                    break;
            }
        }
    }
    return result;
}

}  // namespace ostrel
