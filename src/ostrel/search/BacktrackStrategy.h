#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ostrel/io/LineWriter.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/Strategy.h"

namespace ostrel {

// Full-width, fail-soft alpha-beta four plies deep, in the generator's order, with no ordering,
// tables or time limit. A node whose side to move can take the enemy king is worth +INF; a side
// whose every move loses its king (mate and stalemate alike) scores -INF. At the root the
// first move with the best value is kept, checked by the validator and played.
class BacktrackStrategy final : public Strategy {
  public:
    // The node count line of every search goes to `out`; with none, no line is written.
    BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator,
                      std::optional<LineWriter> out);

    // Searches the board, writes the cumulative node count and returns the root move, or none.
    // A search that records no root move plays the previous search's move again when the
    // validator accepts it on this board.
    std::optional<Move> makeMove(const Board& board) override;

    double getRootValue() const override { return rootValue; }
    std::uint64_t getNodesSearched() const override { return nodesSearched; }

  private:
    // The depth of the last searched moves, counting the root's as 1: their children are the
    // horizon, scored without a search of their own.
    static constexpr int MAX_DEPTH = 4;

    // `moverSafe`: the move that led here is known not to have left its mover's king attacked.
    double rec(const Board& board, int depth, double a, double b, bool moverSafe);
    // A node nearer the root than the frontier, or the root itself, once its diagram is built
    // and its king test passed: its moves searched in the generator's order. Kept out of rec,
    // so that entering a frontier node costs no more than it needs.
    [[gnu::noinline]] double interior(const Board& board, const AttackDiagram& diagram, int depth,
                                      double a, double b);
    // The pieces of the colour whose moves may leave its king attacked: all of them when it is
    // in check, else its kings and the pieces pinned to its king. Any other piece's move is
    // known to leave the king unattacked.
    static Bitboard unsafeMovers(const PieceSets& sets, Color color);
    // The same from its parts: whether the colour is in check, its kings, its pinned pieces. A
    // move leaves its king attacked only when the king was attacked already, or moves itself,
    // or leaves a line between it and an enemy slider.
    static constexpr Bitboard unsafeMovers(bool inCheck, Bitboard kings, Bitboard pins) {
        return inCheck ? ~Bitboard{0} : kings | pins;
    }
    // A node at the horizon, reached by a generated move: counted, tested for a king capture
    // and scored like any other, but read from its piece sets alone, as no move is searched
    // from it. `moverSafe`: the move is known not to leave the mover's king attacked.
    double horizon(const Board::Successor& node, bool moverSafe);
    // A node one ply above the horizon, for its side to move: its moves' horizon nodes are
    // scored from this board's sets, without being built but for castlings and promotions, and
    // the search stops at the first value of at least b. The lower bound plays no part, as no
    // horizon node searches on.
    double frontier(const Board& board, const AttackDiagram& diagram, double b);
    class Frontier;
    // The sliders' square counts of the node above the horizon, by slider square: rook-like and
    // bishop-like, on its board and with the moving piece lifted off. Kept here rather than in
    // each node, as one such node is searched at a time. The lifted counts of a square without
    // a slider are 0, so that a capture can subtract them unread; the others are never read
    // there.
    struct SliderCounts {
        std::array<std::uint8_t, 64> rook{};
        std::array<std::uint8_t, 64> bishop{};
        std::array<std::uint8_t, 64> rookLifted{};
        std::array<std::uint8_t, 64> bishopLifted{};
    };
    // The move loop of the nodes nearer the root.
    struct Interior;

    AdvancedEvaluator evaluator;
    std::optional<Move> moveToMake;
    AdvancedMoveValidator moveValidator;
    AttackDiagramBuilder diagramBuilder;
    MoveGenerator generator;
    // 64 bits: the count runs on over a whole session and must never overflow.
    std::uint64_t nodesSearched = 0;
    double rootValue = 0;
    SliderCounts sliderCounts;
    std::optional<LineWriter> out;
};

}  // namespace ostrel
