#pragma once

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagram.h"

namespace ostrel {

// Scores a board for its side to move, in pawn units.
class Evaluator {
  public:
    virtual ~Evaluator();
    virtual double evaluate(const Board& board) = 0;
    // The same, given the diagram already built for the board.
    virtual double evaluate(const Board& board, const AttackDiagram& diagram) = 0;
    // The score that stands for infinity.
    virtual double getInf() = 0;
};

}  // namespace ostrel
