#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/Strategy.h"

namespace ostrel {

// Full-width, fail-soft alpha-beta four plies deep (or fewer when asked), in the generator's
// order, with no ordering, tables or time limit. A node whose side to move can take the enemy
// king is worth +INF; a side whose every move loses its king (mate and stalemate alike) scores
// -INF. At the root the first move with the best value is kept, checked by the validator and
// played; every node keeps the line its value came from, the first move with its best value and
// that move's line.
class BacktrackStrategy final : public Strategy {
  public:
    // The most plies searched, the default depth.
    static constexpr int MAX_DEPTH = 4;

    BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator);

    // Searches the board min(request.depth, 4) plies deep, at least 1, and returns the root move,
    // or none. A search that records no root move plays the previous game search's move again
    // when the validator accepts it on this board (and the request's root moves hold it).
    SearchResult search(const Board& board, const SearchRequest& request) override;

    // The bounds that a node above the horizon on `board` puts on the values of the moves of its
    // piece on `from` to `targets` before it passes over them or sets them aside: with the
    // enemy's losses at the quiet to-squares looked up, and bounded by the lines through them
    // (the same for a pawn's pushes). None when it never bounds those moves together. No value
    // may be above either. For tests.
    struct FrontierBound {
        double lookedUp;
        double byLines;
    };
    std::optional<FrontierBound> frontierBound(const Board& board, int from, Bitboard targets);

  private:
    // `moverSafe`: the move that led here is known not to have left its mover's king attacked.
    double rec(const Board& board, int depth, double a, double b, bool moverSafe);
    // The root's value, once its king test passed: its moves searched in the generator's order,
    // each improvement of the best move recorded and reported.
    double root(const Board& board, const std::optional<MoveSet>& rootMoves);
    // A node between the root and the frontier, once its diagram is built and its king test
    // passed: its moves searched in the generator's order. Kept out of rec, so that entering a
    // frontier node costs no more than it needs.
    [[gnu::noinline]] double interior(const Board& board, const AttackDiagram& diagram, int depth,
                                      double a, double b);
    // A node at the horizon as a whole board, for the few that are no frontier node's: the root's
    // children in a search one ply deep, and those of the node where a line's last move is found.
    // Counted, tested for a king capture and scored as every horizon node is.
    double leaf(const Board& board, bool moverSafe);
    // A node at the horizon, reached by a generated move: counted, tested for a king capture
    // and scored like any other, but read from its piece sets alone, as no move is searched
    // from it. `moverSafe`: the move is known not to leave the mover's king attacked.
    double horizon(const Board::Successor& node, bool moverSafe);
    // A node one ply above the horizon, for its side to move: its moves' horizon nodes are
    // scored from this board's sets, without being built but for castlings and promotions, and
    // the search stops at the first value of at least b. Moves worth at most a or the best so
    // far may be passed over unscored; a value of at most a is then returned as at most a.
    double frontier(const Board& board, const AttackDiagram& diagram, double a, double b);
    class Frontier;
    // The search so far, as a progress report: the root's best move, value and line now.
    SearchResult sofar(double value);
    // The first move with the best value on a node above the horizon, or none when every move
    // loses the king: the last move of a line that reaches the node, where the node's own search
    // keeps none. The value is the node's in the search, as the line's nodes were searched with
    // a window that held their values. The nodes visited are not counted.
    std::optional<Move> bestAtFrontier(const Board& node);
    // The move loops of the root and of the nodes between it and the frontier.
    struct Root;
    struct Interior;
    // The line each node's value came from, by the node's depth (the root's is 1): filled by the
    // node's search, read by its parent when the node's move is the parent's best so far. The
    // nodes above the horizon keep none, as their loop is the search's innermost: a line that
    // reaches one is finished by bestAtFrontier.
    struct Lines {
        std::array<std::array<Move, MAX_DEPTH>, MAX_DEPTH + 2> moves{};
        std::array<std::size_t, MAX_DEPTH + 2> length{};

        // The node at `depth` has no line (yet).
        void clear(int depth) { length[static_cast<std::size_t>(depth)] = 0; }
        // The line at `depth` becomes the move and the line of the node after it.
        void extend(int depth, const Move& move) {
            const auto d = static_cast<std::size_t>(depth);
            moves[d][0] = move;
            for (std::size_t i = 0; i < length[d + 1]; ++i) {
                moves[d][i + 1] = moves[d + 1][i];
            }
            length[d] = length[d + 1] + 1;
        }
    };

    AdvancedEvaluator evaluator;
    std::optional<Move> moveToMake;
    AdvancedMoveValidator moveValidator;
    AttackDiagramBuilder diagramBuilder;
    MoveGenerator generator;
    // The nodes of the current search. 64 bits, as in a long search an int would overflow.
    std::uint64_t nodesSearched = 0;
    // The depth of the frontier, the last searched moves' (the root's moves are at 1): their
    // children are the horizon, scored without a search of their own.
    int maxDepth = MAX_DEPTH;
    // When the current search started, and its board, for its progress reports.
    std::chrono::steady_clock::time_point started;
    Board rootBoard;
    Lines lines;
};

}  // namespace ostrel
