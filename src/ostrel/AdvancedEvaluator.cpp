#include "ostrel/AdvancedEvaluator.h"

#include "ostrel/AttackDiagramBuilder.h"

namespace ostrel {

static_assert(
    [] {
        for (std::size_t i = 0; i < Figure::VALUES.size(); ++i) {
            if (AdvancedEvaluator::figureValues[i] != Figure::VALUES[i]) {
                return false;
            }
        }
        return true;
    }(),
    "the board's material sum must use the evaluator's piece values");

double AdvancedEvaluator::evaluate(const Board& board) {
    return evaluate(board, AttackDiagramBuilder().buildAttackDiagram(board));
}

}  // namespace ostrel
