#pragma once

// Straightforward re-statements of the evaluation and of the search, written for clarity and
// not for speed, against which the engine is compared result for result.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Position.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/AttackDiagram.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"

namespace ostrel::test {

// The score of a board for its side to move: material square by square, the attack totals
// summed from the per-square counts, then the centre pawns and the castling terms, added in
// that order.
inline double referenceEvaluate(const Board& board, const AttackDiagram& diagram) {
    static constexpr std::array<double, 13> values{0.0,      10000.0, 9.0,  3.0,  3.0,  5.0, 1.0,
                                                   -10000.0, -9.0,    -3.0, -3.0, -5.0, -1.0};
    double s = 0.0;
    const AttackDiagram::Counts white = diagram.getWhiteAttacks();
    const AttackDiagram::Counts black = diagram.getBlackAttacks();
    std::int32_t whiteTotal = 0;
    std::int32_t blackTotal = 0;
    for (int i = 0; i < Board::SIZE; ++i) {
        s += values[static_cast<std::size_t>(board.getFigure(i))];
        whiteTotal += white[static_cast<std::size_t>(i)];
        blackTotal += black[static_cast<std::size_t>(i)];
    }
    const double delta = static_cast<double>(whiteTotal) / static_cast<double>(blackTotal) - 1.0;
    s += 2 * delta;
    for (const char* name : {"d4", "e4", "d5", "e5"}) {
        const int figure = board.getFigure(Position::getPosition(name));
        if (figure == Figure::WP) {
            s += 0.2;
        }
        if (figure == Figure::BP) {
            s -= 0.2;
        }
    }
    if (board.getCastledWhite()) {
        s += 1.0;
    } else if (board.getWhiteKingMoved() || (board.getRooka1Moved() && board.getRookh1Moved())) {
        s -= 1.0;
    }
    if (board.getCastledBlack()) {
        s -= 1.0;
    } else if (board.getBlackKingMoved() || (board.getRooka8Moved() && board.getRookh8Moved())) {
        s += 1.0;
    }
    if (!board.getWhiteToMove()) {
        s = -s;
    }
    return s;
}

// Rules of the search that can be changed, to show that the tests tell the changes apart.
struct SearchRules {
    // The king-capture test comes before the horizon test.
    bool kingCaptureFirst = true;
    // A root move worth +INF ends the root loop like any cut-off.
    bool cutAtRoot = true;
};

// The backtracking search over the engine's generator, diagram builder, evaluator and
// validator, with the same state between searches: the kept move and the node count. Each node
// keeps the line its value came from.
class ReferenceSearch {
  public:
    explicit ReferenceSearch(SearchRules rules = {}, int maxDepth = 4)
        : rules(rules), maxDepth(maxDepth), lines(static_cast<std::size_t>(maxDepth) + 2) {}

    // `only`: the root moves to search, all when none; the move found is one of them, or none.
    std::optional<Move> makeMove(const Board& board,
                                 const std::optional<std::vector<Move>>& only = std::nullopt) {
        const double inf = evaluator.getInf();
        rootMoves = only;
        rootValue = rec(board, 1, -inf, inf);
        if (!validator.isValid(board, moveToMake)) {
            moveToMake.reset();
        }
        // A kept move outside the root moves asked is not played, and stays kept.
        std::optional<Move> move = moveToMake;
        if (move && !allowed(*move)) {
            move.reset();
        }
        line = lines[1];
        // A kept move played again has no line of this search.
        if (!move) {
            line.clear();
        } else if (line.empty() || !line[0].equals(*move)) {
            line = {*move};
        }
        return move;
    }

    // The exact value of every root move in list order, each searched with the full window.
    // The kept move is left alone; the nodes are counted.
    std::vector<double> rootMoveValues(const Board& board) {
        const double inf = evaluator.getInf();
        std::vector<double> values;
        const AttackDiagram diagram = builder.buildAttackDiagram(board);
        for (const Move move : generator.generateMoves(board, diagram)) {
            values.push_back(-rec(board.applyMove(move), 2, -inf, inf));
        }
        return values;
    }

    std::uint64_t nodes = 0;
    double rootValue = 0.0;
    // The line the root value came from, starting with the move returned.
    std::vector<Move> line;

  private:
    // The IEEE maximum: NaN when either is NaN, and -0.0 below +0.0.
    static double ieeeMax(double x, double y) {
        if (std::isnan(x) || std::isnan(y)) {
            return std::nan("");
        }
        if (x == y) {
            return std::signbit(x) ? y : x;
        }
        return x > y ? x : y;
    }

    bool allowed(const Move& move) const {
        if (!rootMoves) {
            return true;
        }
        for (const Move& m : *rootMoves) {
            if (m.getFrom() == move.getFrom() && m.getTo() == move.getTo()) {
                return true;
            }
        }
        return false;
    }

    double rec(const Board& board, int depth, double a, double b) {
        ++nodes;
        std::vector<Move>& own = lines[static_cast<std::size_t>(depth)];
        own.clear();
        const AttackDiagram diagram = builder.buildAttackDiagram(board);
        const bool canTakeKing =
            board.getWhiteToMove() ? diagram.isCheckToBlack() : diagram.isCheckToWhite();
        if (rules.kingCaptureFirst && canTakeKing) {
            return evaluator.getInf();
        }
        if (depth == maxDepth + 1) {
            return evaluator.evaluate(board, diagram);
        }
        if (!rules.kingCaptureFirst && canTakeKing) {
            return evaluator.getInf();
        }
        double s = -evaluator.getInf();
        const MoveList moves = generator.generateMoves(board, diagram);
        for (const Move move : moves) {
            if (depth == 1 && !allowed(move)) {
                continue;
            }
            const Board child = board.applyMove(move);
            const double value = -rec(child, depth + 1, -b, -a);
            if (depth == 1 && value > s) {
                moveToMake = move;
            }
            if (value > s) {
                s = value;
                const std::vector<Move>& next = lines[static_cast<std::size_t>(depth) + 1];
                own.assign(1, move);
                own.insert(own.end(), next.begin(), next.end());
            }
            if (s >= b && (depth > 1 || rules.cutAtRoot)) {
                return s;
            }
            a = ieeeMax(s, a);
        }
        return s;
    }

    SearchRules rules;
    int maxDepth;
    // By depth, the line of the node last searched there.
    std::vector<std::vector<Move>> lines;
    std::optional<std::vector<Move>> rootMoves;
    std::optional<Move> moveToMake;
    MoveGenerator generator;
    AdvancedEvaluator evaluator;
    AttackDiagramBuilder builder;
    AdvancedMoveValidator validator;
};

}  // namespace ostrel::test
