#include "ostrel/search/BacktrackStrategy.h"

#include <algorithm>

#include "ostrel/rules/Attacks.h"

namespace ostrel {

BacktrackStrategy::BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator)
    : evaluator(evaluator), generator(generator) {}

SearchResult BacktrackStrategy::search(const Board& board, const SearchRequest& request) {
    started = std::chrono::steady_clock::now();
    rootBoard = board;
    maxDepth = std::clamp(request.depth, 1, MAX_DEPTH);
    nodesSearched = 0;
    // No line of an earlier search, deeper or not, runs on into this one's.
    lines.length.fill(0);
    // Only the game's own search keeps its move for the next one.
    const std::optional<Move> kept = moveToMake;
    const double value = root(board, request.rootMoves);
    if (!moveValidator.isValid(board, moveToMake)) {
        moveToMake.reset();
    }
    SearchResult result = sofar(value);
    // A kept move outside the root moves asked is not played, and stays kept.
    if (moveToMake && request.rootMoves && !request.rootMoves->contains(*moveToMake)) {
        result.move.reset();
    }
    // A kept move played again has no line of this search behind it.
    if (!result.move) {
        result.pv.clear();
    } else if (result.pv.empty() || !result.pv[0].equals(*result.move)) {
        result.pv.clear();
        result.pv.push(*result.move);
    }
    if (!request.forGame) {
        moveToMake = kept;
    }
    return result;
}

std::optional<Move> BacktrackStrategy::bestAtFrontier(const Board& node) {
    // Not one of the search's nodes.
    const std::uint64_t nodes = nodesSearched;
    const double inf = evaluator.getInf();
    std::optional<Move> best;
    double s = -inf;
    for (const Move move : generator.generateMoves(node)) {
        const double value = -leaf(node.applyGenerated(move), false);
        if (value > s) {
            s = value;
            best = move;
        }
    }
    nodesSearched = nodes;
    return best;
}

SearchResult BacktrackStrategy::sofar(double value) {
    SearchResult result;
    result.move = moveToMake;
    result.value = value;
    result.nodes = nodesSearched;
    Board node = rootBoard;
    for (std::size_t i = 0; i < lines.length[1]; ++i) {
        result.pv.push(lines.moves[1][i]);
        node = node.applyGenerated(lines.moves[1][i]);
    }
    // A line that reaches the node above the horizon ends with its best move, if any.
    if (!result.pv.empty() && static_cast<int>(result.pv.size()) + 1 == maxDepth) {
        if (const std::optional<Move> last = bestAtFrontier(node)) {
            result.pv.push(*last);
        }
    }
    result.elapsed = std::chrono::steady_clock::now() - started;
    result.depth = maxDepth;
    return result;
}

// The move loop of the root: the first move with the best value is kept, and each such move
// reported. The upper bound stays +INF, so only a move that takes the enemy king at once or
// mates (or stalemates) ends the loop.
struct BacktrackStrategy::Root {
    BacktrackStrategy& search;
    const Board& board;
    const std::optional<MoveSet>& only;
    double a;
    // The running best.
    double s;
    // The own pieces whose moves may leave the own king attacked.
    Bitboard unsafe;

    void piece(int, int) {}

    // Searches the move; false at a cut-off.
    bool move(int from, int to, int castling) {
        const Move move(from, to, castling);
        if (only && !only->contains(move)) {
            return true;
        }
        const bool safe = (unsafe & squareBit(from)) == 0;
        const double inf = search.evaluator.getInf();
        // One ply deep, the root is the node above the horizon.
        const Board child = board.applyGenerated(move);
        const double value = search.maxDepth == 1 ? -search.leaf(child, safe)
                                                  : -search.rec(child, 2, -inf, -a, safe);
        if (value > s) {
            search.moveToMake = move;
            search.lines.extend(1, move);
            s = value;
            if (search.thinking()) {
                search.reportProgress(search.sofar(s));
            }
        }
        if (s >= inf) {
            return false;
        }
        a = std::max(s, a);
        return true;
    }
};

// The move loop of a node below the root and above the frontier.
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
        // The first move with the best value is the node's: a later equal one never replaces it.
        if (value > s) {
            search.lines.extend(depth, move);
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

double BacktrackStrategy::root(const Board& board, const std::optional<MoveSet>& rootMoves) {
    ++nodesSearched;
    // The side to move can take the enemy king at once.
    if (Attacks::isCheckTo(board.getSets(), ~board.sideToMove())) {
        return evaluator.getInf();
    }
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    const double inf = evaluator.getInf();
    Root moves{*this, board, rootMoves,
               -inf,  -inf,  Attacks::unsafeMovers(board.getSets(), board.sideToMove())};
    generator.visitMoves(board, diagram, moves);
    return moves.s;
}

double BacktrackStrategy::leaf(const Board& board, bool moverSafe) {
    ++nodesSearched;
    if (!moverSafe && Attacks::isCheckTo(board.getSets(), ~board.sideToMove())) {
        return evaluator.getInf();
    }
    return evaluator.evaluate(board, diagramBuilder.buildAttackDiagram(board));
}

double BacktrackStrategy::rec(const Board& board, int depth, double a, double b, bool moverSafe) {
    ++nodesSearched;
    // The move that led here left its mover's king to be taken.
    if (!moverSafe && Attacks::isCheckTo(board.getSets(), ~board.sideToMove())) {
        return evaluator.getInf();
    }
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    if (depth == maxDepth) {
        return frontier(board, diagram, a, b);
    }
    return interior(board, diagram, depth, a, b);
}

double BacktrackStrategy::interior(const Board& board, const AttackDiagram& diagram, int depth,
                                   double a, double b) {
    lines.clear(depth);
    // The generator's moves searched as they are found, only as far as the loop gets.
    Interior moves{*this,
                   board,
                   depth,
                   a,
                   b,
                   -evaluator.getInf(),
                   Attacks::unsafeMovers(board.getSets(), board.sideToMove())};
    generator.visitMoves(board, diagram, moves);
    return moves.s;
}

}  // namespace ostrel
