/*
 * Scores a board that comes without an attack diagram.
 */
#include "ostrel/search/AdvancedEvaluator.h"

#include "ostrel/rules/AttackDiagramBuilder.h"

namespace ostrel {

double AdvancedEvaluator::evaluate(const Board& board) {
    // The temporary builder lives until the inner call returns.
    return evaluate(board, AttackDiagramBuilder().buildAttackDiagram(board));
}

}  // namespace ostrel
