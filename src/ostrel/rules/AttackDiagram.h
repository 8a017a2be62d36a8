#pragma once

#include <array>
#include <cstdint>

#include "ostrel/board/PieceSets.h"
#include "ostrel/board/Types.h"
#include "ostrel/rules/Attacks.h"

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

    Counts getWhiteAttacks() const { return counts(Color::WHITE); }
    Counts getBlackAttacks() const { return counts(Color::BLACK); }

    bool isCheckToWhite() const { return Attacks::isCheckTo(sets, Color::WHITE); }
    bool isCheckToBlack() const { return Attacks::isCheckTo(sets, Color::BLACK); }
    // Whether the colour's king stands on a square the other colour reaches.
    bool isCheckTo(Color color) const { return Attacks::isCheckTo(sets, color); }

    // Whether a piece of the colour reaches square sq: its count is above 0.
    bool attackedBy(Color color, int sq) const { return Attacks::attackedBy(sets, color, sq); }

    // The sums of the 64 counts of each colour: their attack totals.
    int getWhiteTotal() const { return Attacks::attackTotal(sets, Color::WHITE); }
    int getBlackTotal() const { return Attacks::attackTotal(sets, Color::BLACK); }

  private:
    friend class AttackDiagramBuilder;
    explicit AttackDiagram(const PieceSets& sets) : sets(sets) {}

    Counts counts(Color color) const;

    PieceSets sets;
};

}  // namespace ostrel
