#pragma once

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagram.h"

namespace ostrel {

// Makes the attack diagram of a board. It keeps nothing between builds, so one builder serves
// any number of boards and every diagram it returns is a value of its own.
class AttackDiagramBuilder final {
  public:
    // The diagram of the board; the side to move plays no part in it.
    AttackDiagram buildAttackDiagram(const Board& board) const {
        return AttackDiagram(board.getSets());
    }
};

}  // namespace ostrel
