#pragma once

#include <array>
#include <cstdint>

#include "ostrel/board/PieceSets.h"
#include "ostrel/board/Types.h"
#include "ostrel/rules/Attacks.h"
#include "ostrel/search/Evaluator.h"

namespace ostrel {

// Material, the ratio of the two sides' attack totals, pawns on the four centre squares and
// castling, summed from White's point of view in exactly that order (the additions round, so
// the order shows in the last bits) and returned for the side to move.
class AdvancedEvaluator final : public Evaluator {
  public:
    static constexpr double INF = 1e10;

    double evaluate(const Board& board) override;
    double evaluate(const Board& board, const AttackDiagram& diagram) override {
        return score(board.getSets(), diagram.getWhiteTotal(), diagram.getBlackTotal(),
                     board.getHistoryBits(), board.getWhiteToMove());
    }
    double getInf() override { return INF; }

    // The evaluation itself, from what it reads of a board: its piece sets, the two attack
    // totals of its diagram, its castling history bits and the side to move.
    static double score(const PieceSets& sets, int whiteTotal, int blackTotal, std::uint8_t history,
                        bool whiteToMove) {
        return score(sets.material, sets.of(Figure::WP), sets.of(Figure::BP), whiteTotal,
                     blackTotal, history, whiteToMove);
    }
    // The same with the attack totals counted from the sets (Attacks::attackTotal): a position's
    // whole score from its sets, its castling history and its side to move.
    static double score(const PieceSets& sets, std::uint8_t history, bool whiteToMove) {
        return score(sets, Attacks::attackTotal(sets, Color::WHITE),
                     Attacks::attackTotal(sets, Color::BLACK), history, whiteToMove);
    }
    // The same from the parts of the sets it reads: the material sum and the two sides' pawns.
    static double score(int material, Bitboard whitePawns, Bitboard blackPawns, int whiteTotal,
                        int blackTotal, std::uint8_t history, bool whiteToMove);

    // The d4, e4, d5 and e5 squares, whose pawns count.
    static constexpr Bitboard CENTRE =
        squareBit(D4) | squareBit(E4) | squareBit(D5) | squareBit(E5);

    // The terms added after material and attacks, for a search that scores many positions
    // sharing their centre pawns and castling history: the centre pawns' terms in the order
    // they are added, then each side's castling term.
    struct LaterTerms {
        std::array<double, 4> centre{};
        int centreCount = 0;
        double whiteCastling = 0;
        double blackCastling = 0;
    };
    // The centre pawns' part of the later terms.
    static void setCentreTerms(LaterTerms& terms, Bitboard whitePawns, Bitboard blackPawns);
    // The castling part of the later terms.
    static void setCastlingTerms(LaterTerms& terms, std::uint8_t history);
    // The same score from the later terms of the position: the same value, bit for bit. The
    // material sum comes as a double, which holds it exactly, so that a search can keep it so.
    static double score(double material, int whiteTotal, int blackTotal, const LaterTerms& terms,
                        bool whiteToMove);

  private:
    static double evaluateMaterialAndAttacks(double material, int whiteTotal, int blackTotal);
    static double evaluateCenterPawns(Bitboard whitePawns, Bitboard blackPawns, double s);
    static double evaluateCastling(std::uint8_t history, double s);
    // A centre pawn's term: for White or for Black.
    static constexpr double centrePawnTerm(bool white) { return white ? 0.2 : -0.2; }
};

inline double AdvancedEvaluator::score(int material, Bitboard whitePawns, Bitboard blackPawns,
                                       int whiteTotal, int blackTotal, std::uint8_t history,
                                       bool whiteToMove) {
    double s = evaluateMaterialAndAttacks(static_cast<double>(material), whiteTotal, blackTotal);
    s = evaluateCenterPawns(whitePawns, blackPawns, s);
    s = evaluateCastling(history, s);
    // A change of sign only: 0.0 becomes -0.0 for Black.
    return whiteToMove ? s : -s;
}

namespace evaluator_detail {

// A White total below this bound and a Black total from 1 up to it read their term from a table.
inline constexpr int RATIO_TOTALS = 128;

// The attack term 2 * (w / b - 1) for every such pair of totals, by rows of b - 1, computed by the
// same operations as the evaluation's own, so each entry has the same bits.
constexpr std::array<double, RATIO_TOTALS * RATIO_TOTALS> makeRatioTerms() {
    std::array<double, RATIO_TOTALS * RATIO_TOTALS> terms{};
    for (int b = 1; b <= RATIO_TOTALS; ++b) {
        for (int w = 0; w < RATIO_TOTALS; ++w) {
            const double delta = static_cast<double>(w) / static_cast<double>(b) - 1.0;
            terms[static_cast<std::size_t>((b - 1) * RATIO_TOTALS + w)] = 2 * delta;
        }
    }
    return terms;
}

inline constexpr std::array<double, RATIO_TOTALS* RATIO_TOTALS> RATIO_TERMS = makeRatioTerms();

}  // namespace evaluator_detail

inline double AdvancedEvaluator::evaluateMaterialAndAttacks(double material, int whiteTotal,
                                                            int blackTotal) {
    // The material is kept as a sum of whole numbers, which the double holds exactly: the same
    // value as adding the piece values square by square.
    double s = material;
    using evaluator_detail::RATIO_TOTALS;
    // One test for both: a negative total, or a black total of 0, fails it too.
    if (static_cast<unsigned>(whiteTotal | (blackTotal - 1)) < RATIO_TOTALS) [[likely]] {
        return s + evaluator_detail::RATIO_TERMS[static_cast<std::size_t>(
                       (blackTotal - 1) * RATIO_TOTALS + whiteTotal)];
    }
    const double delta = static_cast<double>(whiteTotal) / static_cast<double>(blackTotal) - 1.0;
    s += 2 * delta;
    return s;
}

inline double AdvancedEvaluator::evaluateCenterPawns(Bitboard whitePawns, Bitboard blackPawns,
                                                     double s) {
    // d4, e4, d5 and e5 in ascending order, as the additions round and their order shows; a
    // square holds at most one pawn, so each adds or subtracts once at most.
    for (Bitboard b = (whitePawns | blackPawns) & CENTRE; b != 0; b &= b - 1) {
        s += centrePawnTerm((whitePawns & b & -b) != 0);
    }
    return s;
}

inline void AdvancedEvaluator::setCentreTerms(LaterTerms& terms, Bitboard whitePawns,
                                              Bitboard blackPawns) {
    terms.centreCount = 0;
    for (Bitboard b = (whitePawns | blackPawns) & CENTRE; b != 0; b &= b - 1) {
        terms.centre[static_cast<std::size_t>(terms.centreCount++)] =
            centrePawnTerm((whitePawns & b & -b) != 0);
    }
}

namespace evaluator_detail {

// Each side's castling term by history: its castling, else a king or both rooks moved, else 0.
constexpr std::array<double, 256> makeCastlingTerms(Color color) {
    std::array<double, 256> terms{};
    const bool white = color == Color::WHITE;
    const std::uint8_t castled = white ? Board::CASTLED_WHITE : Board::CASTLED_BLACK;
    const std::uint8_t king = white ? Board::WHITE_KING_MOVED : Board::BLACK_KING_MOVED;
    const auto rooks =
        static_cast<std::uint8_t>(white ? Board::ROOK_A1_MOVED | Board::ROOK_H1_MOVED
                                        : Board::ROOK_A8_MOVED | Board::ROOK_H8_MOVED);
    const double sign = white ? 1.0 : -1.0;
    for (int h = 0; h < 256; ++h) {
        auto has = [h](std::uint8_t flags) { return (h & flags) == flags; };
        terms[static_cast<std::size_t>(h)] = has(castled)              ? sign
                                             : has(king) || has(rooks) ? -sign
                                                                       : 0.0;
    }
    return terms;
}

inline constexpr std::array<double, 256> WHITE_CASTLING = makeCastlingTerms(Color::WHITE);
inline constexpr std::array<double, 256> BLACK_CASTLING = makeCastlingTerms(Color::BLACK);

}  // namespace evaluator_detail

inline double AdvancedEvaluator::evaluateCastling(std::uint8_t history, double s) {
    // Adding 0.0 leaves the sum as it is (it is never -0.0 here), so a side without a term adds
    // one from the table as well.
    s += evaluator_detail::WHITE_CASTLING[history];
    s += evaluator_detail::BLACK_CASTLING[history];
    return s;
}

inline void AdvancedEvaluator::setCastlingTerms(LaterTerms& terms, std::uint8_t history) {
    terms.whiteCastling = evaluator_detail::WHITE_CASTLING[history];
    terms.blackCastling = evaluator_detail::BLACK_CASTLING[history];
}

inline double AdvancedEvaluator::score(double material, int whiteTotal, int blackTotal,
                                       const LaterTerms& terms, bool whiteToMove) {
    double s = evaluateMaterialAndAttacks(material, whiteTotal, blackTotal);
    // The centre terms in their order, by nested tests on the count rather than a loop: the
    // positions scored from the same terms share the count, so the tests are easily foreseen.
    const int n = terms.centreCount;
    if (n > 0) {
        s += terms.centre[0];
        if (n > 1) {
            s += terms.centre[1];
            if (n > 2) {
                s += terms.centre[2];
                if (n > 3) {
                    s += terms.centre[3];
                }
            }
        }
    }
    s += terms.whiteCastling;
    s += terms.blackCastling;
    return whiteToMove ? s : -s;
}

}  // namespace ostrel
