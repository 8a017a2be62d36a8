#include "ostrel/BacktrackStrategy.h"

#include <algorithm>
#include <string>

#include "ostrel/Attacks.h"

namespace ostrel {

BacktrackStrategy::BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator,
                                     std::optional<LineWriter> out)
    : evaluator(evaluator), generator(generator), out(out) {}

std::optional<Move> BacktrackStrategy::makeMove(const Board& board) {
    const double inf = evaluator.getInf();
    rootValue = rec(board, 1, -inf, inf);
    if (!moveValidator.isValid(board, moveToMake)) {
        moveToMake.reset();
    }
    if (out) {
        out->writeLine((getCommentLines() ? "# " : "") + std::to_string(nodesSearched));
    }
    return moveToMake;
}

inline double BacktrackStrategy::horizon(const Board::Successor& node, bool moverSafe) {
    ++nodesSearched;
    const PieceSets& sets = node.sets;
    // The mover is the side not to move on the successor.
    const bool moverInCheck =
        !moverSafe && Attacks::isCheckTo(sets, ~colorToMove(node.whiteToMove));
    if (moverInCheck) {
        return evaluator.getInf();
    }
    return AdvancedEvaluator::score(sets, Attacks::attackTotal(sets, Color::WHITE),
                                    Attacks::attackTotal(sets, Color::BLACK), node.history,
                                    node.whiteToMove);
}

double BacktrackStrategy::rec(const Board& board, int depth, double a, double b) {
    ++nodesSearched;
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    // The move that led here left its mover's king to be taken.
    if (diagram.isCheckTo(~board.sideToMove())) {
        return evaluator.getInf();
    }
    // The generator's list, made piece by piece only as far as the loop gets.
    MoveGenerator::Stream moves = generator.streamMoves(board, diagram);
    if (depth == MAX_DEPTH) {
        // A move leaves its king attacked only when the king was attacked already, or moves
        // itself, or leaves a line between it and an enemy slider. Every other move is known
        // safe here, and its child needs no test.
        const PieceSets& sets = board.getSets();
        const Color mover = board.sideToMove();
        const Bitboard unsafe =
            Attacks::isCheckTo(sets, mover)
                ? ~Bitboard{0}
                : Attacks::pinned(sets, mover, Attacks::kingSquare(sets, mover)) |
                      sets.of(mover, PieceKind::KING);
        return searchMoves(moves, depth, a, b, [&board, unsafe, this](Move move, double, double) {
            return horizon(board.successor(move), (unsafe & squareBit(move.getFrom())) == 0);
        });
    }
    return searchMoves(moves, depth, a, b, [&board, depth, this](Move move, double ca, double cb) {
        return rec(board.applyMove(move), depth + 1, ca, cb);
    });
}

template <class Child>
double BacktrackStrategy::searchMoves(MoveGenerator::Stream& moves, int depth, double a, double b,
                                      Child child) {
    double s = -evaluator.getInf();
    for (Move move; moves.next(move);) {
        const double value = -child(move, -b, -a);
        // The root keeps the first move with the best value: a later equal one never replaces it.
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
