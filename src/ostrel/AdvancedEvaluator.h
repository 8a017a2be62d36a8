#pragma once

#include <array>

#include "ostrel/Evaluator.h"

namespace ostrel {

// Material, the ratio of the two sides' attack totals, pawns on the four centre squares and
// castling, summed from White's point of view in exactly that order (the additions round, so
// the order shows in the last bits) and returned for the side to move.
class AdvancedEvaluator final : public Evaluator {
  public:
    static constexpr double INF = 1e10;

    static constexpr std::array<double, Figure::COUNT> figureValues{
        0.0, 10000.0, 9.0, 3.0, 3.0, 5.0, 1.0, -10000.0, -9.0, -3.0, -3.0, -5.0, -1.0};

    double evaluate(const Board& board) override;
    double evaluate(const Board& board, const AttackDiagram& diagram) override {
        return score(board, diagram);
    }
    double getInf() override { return INF; }

    // The evaluation itself, callable without a virtual call.
    static double score(const Board& board, const AttackDiagram& diagram);

  private:
    static double evaluateMaterialAndAttacks(const Board& board, const AttackDiagram& diagram);
    static double evaluateCenterPawns(const Board& board, double s);
    static double evaluateCastling(const Board& board, double s);
};

inline double AdvancedEvaluator::score(const Board& board, const AttackDiagram& diagram) {
    double s = evaluateMaterialAndAttacks(board, diagram);
    s = evaluateCenterPawns(board, s);
    s = evaluateCastling(board, s);
    // A change of sign only: 0.0 becomes -0.0 for Black.
    return board.getWhiteToMove() ? s : -s;
}

inline double AdvancedEvaluator::evaluateMaterialAndAttacks(const Board& board,
                                                            const AttackDiagram& diagram) {
    // The board keeps its material as a sum of whole numbers, which the double holds exactly:
    // the same value as adding the piece values square by square.
    double s = static_cast<double>(board.getMaterial());
    const double delta = static_cast<double>(diagram.getWhiteTotal()) /
                             static_cast<double>(diagram.getBlackTotal()) -
                         1.0;
    s += 2 * delta;
    return s;
}

inline double AdvancedEvaluator::evaluateCenterPawns(const Board& board, double s) {
    for (const int sq : {27, 28, 35, 36}) {  // d4, e4, d5, e5
        const int figure = board.figureAt(sq);
        if (figure == Figure::WP) {
            s += 0.2;
        }
        if (figure == Figure::BP) {
            s -= 0.2;
        }
    }
    return s;
}

inline double AdvancedEvaluator::evaluateCastling(const Board& board, double s) {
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
    return s;
}

}  // namespace ostrel
