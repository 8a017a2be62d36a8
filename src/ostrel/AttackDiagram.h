#pragma once

#include <array>
#include <cstdint>

#include "ostrel/AttackTables.h"
#include "ostrel/Figure.h"
#include "ostrel/PieceSets.h"

namespace ostrel {

class Board;

// For one board: how many pieces of each colour reach each square (own pieces' squares
// included), and whether either king stands on a square the other colour reaches. A king is
// looked for as the highest-numbered square holding it, a1 when there is none.
//
// A diagram keeps the board's piece sets and answers each question from them when asked, so
// that a search node pays only for what it reads: a check flag at every node, the attack totals
// at the horizon. The answers are those of the full per-square counts, which getWhiteAttacks()
// and getBlackAttacks() still give in whole. A diagram never changes once built.
class AttackDiagram final {
  public:
    using Counts = std::array<std::int32_t, 64>;

    Counts getWhiteAttacks() const { return counts(0); }
    Counts getBlackAttacks() const { return counts(1); }

    bool isCheckToWhite() const { return sets.isCheckTo(1); }
    bool isCheckToBlack() const { return sets.isCheckTo(-1); }

    // Whether a piece of the colour (1 white, -1 black) reaches square sq: its count is above 0.
    bool attackedBy(int color, int sq) const { return sets.attackedBy(color, sq); }

    // The sums of the 64 counts of each colour.
    int getWhiteTotal() const { return sets.total(0); }
    int getBlackTotal() const { return sets.total(1); }

  private:
    friend class AttackDiagramBuilder;
    explicit AttackDiagram(const PieceSets& sets) : sets(sets) {}

    // side: 0 white, 1 black.
    Counts counts(int side) const;

    PieceSets sets;
};

}  // namespace ostrel
