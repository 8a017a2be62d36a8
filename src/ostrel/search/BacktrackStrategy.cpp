#include "ostrel/search/BacktrackStrategy.h"

#include <algorithm>
#include <string>

#include "ostrel/rules/Attacks.h"

namespace ostrel {

BacktrackStrategy::BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator,
                                     std::optional<LineWriter> out)
    : evaluator(evaluator), generator(generator), out(out) {}

std::optional<Move> BacktrackStrategy::makeMove(const Board& board) {
    const double inf = evaluator.getInf();
    rootValue = rec(board, 1, -inf, inf, false);
    if (!moveValidator.isValid(board, moveToMake)) {
        moveToMake.reset();
    }
    if (out) {
        out->writeLine((getCommentLines() ? "# " : "") + std::to_string(nodesSearched));
    }
    return moveToMake;
}

// The move loop of a node below the root and above the frontier, or of the root.
struct BacktrackStrategy::Interior {
    BacktrackStrategy& search;
    const Board& board;
    int depth;
    double a;
    double b;
    // The running best.
    double s;
    // The own pieces whose moves may leave the own king attacked.
    Bitboard unsafe;

    void piece(int, int) {}

    // Searches the move; false at a cut-off.
    bool move(int from, int to, int castling) {
        const Move move(from, to, castling);
        const bool safe = (unsafe & squareBit(from)) == 0;
        const double value = -search.rec(board.applyGenerated(move), depth + 1, -b, -a, safe);
        // The root keeps the first move with the best value: a later equal one never replaces it.
        if (value > s) {
            if (depth == 1) {
                search.moveToMake = move;
            }
            s = value;
        }
        if (s >= b) {
            return false;
        }
        // Neither s nor a is ever NaN here (s only takes values that compared greater), and the
        // sign of a zero bound decides no comparison, so std::max serves as the IEEE maximum.
        a = std::max(s, a);
        return true;
    }
};

Bitboard BacktrackStrategy::unsafeMovers(const PieceSets& sets, Color color) {
    // The pins are not looked for in check, where every piece counts.
    const bool inCheck = Attacks::isCheckTo(sets, color);
    return unsafeMovers(
        inCheck, sets.of(color, PieceKind::KING),
        inCheck ? 0 : Attacks::pinned(sets, color, Attacks::kingSquare(sets, color)));
}

double BacktrackStrategy::rec(const Board& board, int depth, double a, double b, bool moverSafe) {
    ++nodesSearched;
    // The move that led here left its mover's king to be taken.
    if (!moverSafe && Attacks::isCheckTo(board.getSets(), ~board.sideToMove())) {
        return evaluator.getInf();
    }
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    // The root keeps its move in the interior loop, so it is never a frontier node.
    static_assert(MAX_DEPTH > 1);
    if (depth == MAX_DEPTH) {
        return frontier(board, diagram, b);
    }
    return interior(board, diagram, depth, a, b);
}

double BacktrackStrategy::interior(const Board& board, const AttackDiagram& diagram, int depth,
                                   double a, double b) {
    // The generator's moves searched as they are found, only as far as the loop gets.
    Interior moves{*this,
                   board,
                   depth,
                   a,
                   b,
                   -evaluator.getInf(),
                   unsafeMovers(board.getSets(), board.sideToMove())};
    generator.visitMoves(board, diagram, moves);
    return moves.s;
}

}  // namespace ostrel
