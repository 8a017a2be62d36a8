/*
 * Scores a board alone by building its attack diagram for the two-argument overload.
 */
#include "ostrel/AdvancedEvaluator.h"

#include "ostrel/AttackDiagramBuilder.h"

namespace ostrel {

double AdvancedEvaluator::evaluate(const Board& board) {
    return evaluate(board, AttackDiagramBuilder().buildAttackDiagram(board));
}

}  // namespace ostrel
