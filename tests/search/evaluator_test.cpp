// The static score of a board: its four terms on hand-made boards, and the whole sum bit for bit
// against the reference evaluation on random boards.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "search/Positions.h"
#include "search/Reference.h"
#include "support/Boards.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

// Kings on a1 and h8 alone: three squares reached each, no material.
constexpr const char* BARE_KINGS =
    ".......k ........ ........ ........ ........ ........ ........ K.......";

double evaluate(const Board& board) {
    AdvancedEvaluator evaluator;
    return evaluator.evaluate(board, AttackDiagramBuilder().buildAttackDiagram(board));
}

// The attack totals summed from the per-square counts.
std::pair<int, int> totals(const Board& board) {
    const AttackDiagram diagram = AttackDiagramBuilder().buildAttackDiagram(board);
    int white = 0;
    int black = 0;
    for (int i = 0; i < Board::SIZE; ++i) {
        white += diagram.getWhiteAttacks()[static_cast<std::size_t>(i)];
        black += diagram.getBlackAttacks()[static_cast<std::size_t>(i)];
    }
    return {white, black};
}

TEST(AdvancedEvaluator, InitialPositionScoresZeroWithTheSignOfTheSideToMove) {
    const double white = evaluate(Board());
    EXPECT_EQ(white, 0.0);
    EXPECT_FALSE(std::signbit(white));
    const double black = evaluate(Board(INITIAL_BOARD_TEXT, false));
    EXPECT_EQ(black, 0.0);
    EXPECT_TRUE(std::signbit(black)) << "Black to move negates +0.0 into -0.0";
}

// Boards that isolate one term, scored for White to move; Black to move gets the negation.
TEST(AdvancedEvaluator, ScoresEachTermOnItsOwn) {
    struct Case {
        const char* what;
        const char* placement;
        int whiteTotal;
        int blackTotal;
        double expected;
    };
    const Case cases[] = {
        {"kings only", BARE_KINGS, 3, 3, 0.0},
        // Ka1 Nh1 against kh8 pa7 ph7: equal totals, a knight against two pawns.
        {"material", ".......k p......p ........ ........ ........ ........ ........ K......N", 5,
         5, 1.0},
        // Ka1 Qd4 against kh8 rb8 nh1 ph7: material cancels, totals 30 against 20.
        {"attack ratio above one",
         ".r.....k .......p ........ ........ ...Q.... ........ ........ K......n", 30, 20, 1.0},
        // The same mirrored between the colours: 20 against 30.
        {"attack ratio below one",
         "k......N ........ ........ ...q.... ........ ........ .......P .R.....K", 20, 30,
         2 * (20.0 / 30.0 - 1.0)},
        // A white pawn on e4 as the only centre pawn, balanced by a black pawn on b7.
        {"white centre pawn",
         ".......k .p...... ........ ........ ....P... ........ ........ K.......", 5, 5, 0.2},
        {"black centre pawn",
         ".......k ........ ........ ....p... ........ ........ .P...... K.......", 5, 5, -0.2},
        {"centre pawns cancel",
         ".......k ........ ........ ...p.... ....P... ........ ........ K.......", 5, 5, 0.0},
        {"all four centre squares",
         ".......k ........ ........ ...pp... ...PP... ........ ........ K.......", 7, 7, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board white(c.placement, true);
        ASSERT_EQ(totals(white), std::make_pair(c.whiteTotal, c.blackTotal));
        EXPECT_EQ(evaluate(white), c.expected);
        EXPECT_EQ(evaluate(Board(c.placement, false)), -c.expected);
    }
}

// The attack term has the bits of its division for every pair of totals, small (read from a
// table) and large alike, and with a material sum before it.
TEST(AdvancedEvaluator, AttackRatioTermMatchesItsDivisionForEveryPairOfTotals) {
    for (const int material : {0, -3, 39}) {
        for (int whiteTotal = 0; whiteTotal < 300; ++whiteTotal) {
            for (int blackTotal = 1; blackTotal < 300; ++blackTotal) {
                const double delta =
                    static_cast<double>(whiteTotal) / static_cast<double>(blackTotal) - 1.0;
                const double expected = static_cast<double>(material) + 2 * delta;
                const double got =
                    AdvancedEvaluator::score(material, 0, 0, whiteTotal, blackTotal, 0, true);
                if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected)) {
                    FAIL() << "material " << material << ", totals " << whiteTotal << " and "
                           << blackTotal << ": " << got << " instead of " << expected;
                }
            }
        }
    }
}

bool sameBits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The search scores many positions from later terms set once: every pattern of centre pawns,
// every castling history, totals on both sides of the attack table's bounds (a Black total of 0
// included), both sides to move.
TEST(AdvancedEvaluator, LaterTermsGiveTheSameBits) {
    constexpr std::array<int, 4> CENTRE{D4, E4, D5, E5};
    const std::vector<std::pair<int, int>> totals{{0, 1},   {7, 3},   {127, 128}, {128, 1},
                                                  {31, 0},  {0, 0},   {250, 97},  {64, 129},
                                                  {13, 17}, {40, 40}, {3, 200}};
    for (int pattern = 0; pattern < 81; ++pattern) {
        Bitboard white = 0;
        Bitboard black = 0;
        for (int i = 0, p = pattern; i < 4; ++i, p /= 3) {
            const Bitboard bit = squareBit(CENTRE[static_cast<std::size_t>(i)]);
            white |= p % 3 == 1 ? bit : 0;
            black |= p % 3 == 2 ? bit : 0;
        }
        AdvancedEvaluator::LaterTerms terms;
        AdvancedEvaluator::setCentreTerms(terms, white | squareBit(A2), black | squareBit(H7));
        for (int history = 0; history < 256; ++history) {
            AdvancedEvaluator::setCastlingTerms(terms, static_cast<std::uint8_t>(history));
            for (const auto& [w, b] : totals) {
                for (const int material : {0, -2, 7}) {
                    for (const bool whiteToMove : {true, false}) {
                        const double expected = AdvancedEvaluator::score(
                            material, white, black, w, b, static_cast<std::uint8_t>(history),
                            whiteToMove);
                        const double got =
                            AdvancedEvaluator::score(material, w, b, terms, whiteToMove);
                        ASSERT_TRUE(sameBits(got, expected))
                            << "pattern " << pattern << ", history " << history << ", totals " << w
                            << " and " << b << ": " << got << " instead of " << expected;
                    }
                }
            }
        }
    }
}

TEST(AdvancedEvaluator, CastlingTermReadsTheFlagsOnly) {
    struct Case {
        const char* history;
        double expected;  // for White to move
    };
    const Case cases[] = {
        {"", 0.0},
        {"castledWhite", 1.0},
        {"castledWhite whiteKingMoved rooka1Moved rookh1Moved", 1.0},
        {"rooka1Moved", 0.0},
        {"rookh1Moved", 0.0},
        {"rooka1Moved rookh1Moved", -1.0},
        {"whiteKingMoved", -1.0},
        {"whiteKingMoved rooka1Moved rookh1Moved", -1.0},
        {"castledBlack", -1.0},
        {"castledBlack blackKingMoved rooka8Moved rookh8Moved", -1.0},
        {"rooka8Moved", 0.0},
        {"rooka8Moved rookh8Moved", 1.0},
        {"blackKingMoved rooka8Moved rookh8Moved", 1.0},
        {"castledWhite castledBlack", 0.0},
        {"whiteKingMoved castledBlack", -2.0},
        {"rooka1Moved rooka8Moved", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        EXPECT_EQ(evaluate(Board(BARE_KINGS, true, historyOf(c.history))), c.expected);
        EXPECT_EQ(evaluate(Board(BARE_KINGS, false, historyOf(c.history))), -c.expected);
    }
}

TEST(AdvancedEvaluator, InfinityIsTenThousandMillion) {
    AdvancedEvaluator evaluator;
    EXPECT_EQ(evaluator.getInf(), 1e10);
    evaluate(Board());
    EXPECT_EQ(evaluator.getInf(), 1e10);
}

// With no black piece the attack ratio divides by zero; the score follows without an error.
TEST(AdvancedEvaluator, BoardWithoutBlackPiecesScoresInfinityOrNaN) {
    const char* whiteOnly =
        "........ ........ ........ ........ ........ ........ ........ K...R...";
    const char* empty = "........ ........ ........ ........ ........ ........ ........ ........";
    double score = 0.0;
    EXPECT_NO_THROW(score = evaluate(Board(whiteOnly, true)));
    EXPECT_TRUE(std::isinf(score) && score > 0) << score;
    EXPECT_NO_THROW(score = evaluate(Board(whiteOnly, false)));
    EXPECT_TRUE(std::isinf(score) && score < 0) << score;
    EXPECT_NO_THROW(score = evaluate(Board(empty, true)));
    EXPECT_TRUE(std::isnan(score)) << score;
}

// Both forms of the evaluation against the reference, to the last bit: the additions round,
// so any change of their order or of a term shows.
TEST(AdvancedEvaluator, MatchesTheReferenceBitForBitOnRandomBoards) {
    RandomBoards random(4711);
    std::vector<Board> boards;
    for (int i = 0; i < 400; ++i) {
        boards.push_back(random.placement(i % 32));
    }
    for (int i = 0; i < 150; ++i) {
        boards.push_back(random.validGame(static_cast<int>(random.below(90))));
    }
    for (int i = 0; i < 150; ++i) {
        boards.push_back(random.generatedGame(static_cast<int>(random.below(120))));
    }
    AdvancedEvaluator evaluator;
    const AttackDiagramBuilder builder;
    int fractional = 0;
    for (const Board& board : boards) {
        const AttackDiagram diagram = builder.buildAttackDiagram(board);
        const double expected = referenceEvaluate(board, diagram);
        const double withDiagram = evaluator.evaluate(board, diagram);
        const double alone = evaluator.evaluate(board);
        ASSERT_TRUE(sameBits(withDiagram, expected))
            << board.toString() << "engine " << withDiagram << ", reference " << expected;
        ASSERT_TRUE(sameBits(alone, expected)) << board.toString();
        if (expected != std::trunc(expected)) {
            ++fractional;
        }
    }
    // The boards must exercise the rounding terms, not only whole material sums.
    EXPECT_GT(fractional, 500);
}

}  // namespace
}  // namespace ostrel::test
