#include "ostrel/BacktrackStrategy.h"

#include <algorithm>
#include <string>

namespace ostrel {

BacktrackStrategy::BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator,
                                     LineWriter out)
    : evaluator(evaluator), generator(generator), out(out) {}

std::optional<Move> BacktrackStrategy::makeMove(const Board& board) {
    const double inf = evaluator.getInf();
    rec(board, 1, -inf, inf);
    if (!moveValidator.isValid(board, moveToMake)) {
        moveToMake.reset();
    }
    out.writeLine(std::to_string(nodesSearched));
    return moveToMake;
}

double BacktrackStrategy::rec(const Board& board, int depth, double a, double b) {
    ++nodesSearched;
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    // The move that led here left its mover's king to be taken.
    if (board.getWhiteToMove() ? diagram.isCheckToBlack() : diagram.isCheckToWhite()) {
        return evaluator.getInf();
    }
    if (depth == maxDepth + 1) {
        return evaluator.evaluate(board, diagram);
    }
    double s = -evaluator.getInf();
    const MoveList moves = generator.generateMoves(board, diagram);
    for (const Move move : moves) {
        const Board child = board.applyMove(move);
        const double value = -rec(child, depth + 1, -b, -a);
        if (value > s) {
            if (depth == 1) {
                moveToMake = move;
            }
            s = value;
        }
        if (s >= b) {
            return s;
        }
        // Neither s nor a is ever NaN here (s only takes values that compared greater), and the
        // sign of a zero bound decides no comparison, so std::max serves as the IEEE maximum.
        a = std::max(s, a);
    }
    return s;
}

}  // namespace ostrel
