// Attack counts and check flags, on chosen boards and against the reference counts.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <numeric>
#include <random>
#include <string>

#include "move_rules/Reference.h"
#include "ostrel/board/AttackTables.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/Attacks.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/Boards.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

using F = Figure;
using Counts = AttackDiagram::Counts;

// Counts laid out like the board text, rank 8 first, for readable failures.
std::string countsText(const Counts& counts) {
    // Each count is followed by a space, the last in a row too, so expected texts need a space
    // before every line end.
    std::string text;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column) {
            text += std::to_string(counts[static_cast<std::size_t>(row * 8 + column)]) + " ";
        }
        text += "\n";
    }
    return text;
}

// Adds up the 64 counts, to be set against the totals the diagram reports itself.
int sum(const Counts& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0);
}

AttackDiagram diagramOf(const Board& board) {
    return AttackDiagramBuilder().buildAttackDiagram(board);
}

// The 38 is 18 + 14 + 6 over the third, second and first rank. On d2, for example, the 4 are the
// king, the queen, the c1 bishop and the b1 knight; on c3 the 3 are the b2 and d2 pawns and the b1
// knight. The rook on a1 is protected by nothing, hence the 0.
TEST(AttackDiagram, InitialPositionCounts) {
    const AttackDiagram d = diagramOf(Board());
    // Rank 8 first: the first three rows of each side as listed, the rest nothing.
    const std::string white =
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "2 2 3 2 2 3 2 2 \n"
        "1 1 1 4 4 1 1 1 \n"
        "0 1 1 1 1 1 1 0 \n";
    // The same counts with the ranks mirrored, since the two armies face each other symmetrically.
    const std::string black =
        "0 1 1 1 1 1 1 0 \n"
        "1 1 1 4 4 1 1 1 \n"
        "2 2 3 2 2 3 2 2 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n"
        "0 0 0 0 0 0 0 0 \n";
    EXPECT_EQ(countsText(d.getWhiteAttacks()), white);
    EXPECT_EQ(countsText(d.getBlackAttacks()), black);
    EXPECT_EQ(sum(d.getWhiteAttacks()), 38);
    EXPECT_EQ(d.getWhiteTotal(), 38);
    EXPECT_EQ(d.getBlackTotal(), 38);
    EXPECT_FALSE(d.isCheckToWhite());
    EXPECT_FALSE(d.isCheckToBlack());
}

// The rook reaches seven squares up the file and seven along the rank, the last being its own
// king's; the king adds g1, g2 and h2, which makes 17 and a 2 on g1. The count on h1 comes from
// white itself, so it must not raise the check flag.
TEST(AttackDiagram, RookAndKingReachUpToTheirOwnKing) {
    const AttackDiagram d =
        diagramOf(boardWith({{"a1", F::WR}, {"h1", F::WK}, {"h8", F::BK}}, true));
    const std::string white =
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 0 0 \n"
        "1 0 0 0 0 0 1 1 \n"
        "0 1 1 1 1 1 2 1 \n";
    EXPECT_EQ(countsText(d.getWhiteAttacks()), white);
    EXPECT_EQ(d.getWhiteTotal(), 17);
    EXPECT_EQ(d.getBlackTotal(), 3);
    EXPECT_FALSE(d.isCheckToWhite());
    EXPECT_FALSE(d.isCheckToBlack());
}

TEST(AttackDiagram, RaysEndAtTheFirstOccupiedSquareOfEitherColour) {
    // The queen's file ray ends on the black pawn, its rank ray on the own knight, its
    // diagonal on the black king; the squares behind are not reached.
    const Board board = boardWith(
        {{"d4", F::WQ}, {"d6", F::BP}, {"f4", F::WN}, {"f6", F::BK}, {"a1", F::WK}}, true);
    const AttackDiagram d = diagramOf(board);
    const Counts w = d.getWhiteAttacks();
    // At least 1 rather than exactly 1, because other white pieces may share a square: d5 is
    // reached by the queen and by the knight on f4.
    for (const char* reached : {"d5", "d6", "e4", "f4", "e5", "f6", "a4", "d1", "a7", "g1"}) {
        EXPECT_GE(w[static_cast<std::size_t>(squareOf(reached))], 1) << reached;
    }
    for (const char* behind : {"d7", "d8", "g4", "h4", "g7", "h8"}) {
        EXPECT_EQ(w[static_cast<std::size_t>(squareOf(behind))], 0) << behind;
    }
    EXPECT_TRUE(d.isCheckToBlack());
    EXPECT_FALSE(d.isCheckToWhite());
    EXPECT_TRUE(d.attackedBy(Color::WHITE, squareOf("f6")));
    // h8 lies on the queen's diagonal behind the black king. The king blocks like any other piece,
    // so the square counts as unreached even though the king could not escape along that line.
    EXPECT_FALSE(d.attackedBy(Color::WHITE, squareOf("h8")));
}

// Each pawn stands alone on the board, so every count found belongs to it. Pawns on the a and h
// files have one diagonal, and a pawn already on its last rank has none, written as an empty text.
TEST(AttackDiagram, PawnsReachOnlyTheirForwardDiagonals) {
    struct Case {
        Piece pawn;
        const char* reached;
    };
    const Case cases[] = {
        {{"a2", F::WP}, "b3"},    {{"h2", F::WP}, "g3"},    {{"a7", F::BP}, "b6"},
        {{"h7", F::BP}, "g6"},    {{"a8", F::WP}, ""},      {{"h1", F::BP}, ""},
        {{"e4", F::WP}, "d5 f5"}, {{"e4", F::BP}, "d3 f3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pawn.square);
        // White is to move for black pawns as well: the counts of both sides are built whoever has
        // the move.
        const AttackDiagram d = diagramOf(boardWith({c.pawn}, true));
        const Counts counts =
            Figure::getColor(c.pawn.figure) == 1 ? d.getWhiteAttacks() : d.getBlackAttacks();
        std::string reached;
        // Squares are visited in ascending order, which is why the expected texts name the lower
        // column first: for a white pawn on e4, d5 (35) comes before f5 (37).
        for (int sq = 0; sq < 64; ++sq) {
            if (counts[static_cast<std::size_t>(sq)] > 0) {
                reached += reached.empty() ? "" : " ";
                reached += Position::positionToString(sq);
            }
            EXPECT_LE(counts[static_cast<std::size_t>(sq)], 1);
        }
        EXPECT_EQ(reached, c.reached);
    }
}

// The flags depend on which square is taken for the king's, so the cases cover boards with no
// king, one king and two kings of a colour. What stands on a1 plays no part when the king is
// missing: a white knight there, reached by a black knight from b3, still yields a check to white.
TEST(AttackDiagram, KingSearchDecidesTheCheckFlags) {
    struct Case {
        const char* name;
        std::initializer_list<Piece> pieces;
        bool checkToWhite;
        bool checkToBlack;
    };
    // In the two-king cases b2 is square 9 and g7 square 54, so the king on g7 decides. A rook on
    // b8 attacks only the one on b2 and gives no check, while a rook on g1 runs up the file to g7
    // and does.
    const Case cases[] = {
        {"adjacent kings", {{"e4", F::WK}, {"e5", F::BK}}, true, true},
        {"kings a square apart", {{"e4", F::WK}, {"e6", F::BK}}, false, false},
        // A missing king is looked for on a1.
        {"no white king, a1 reached", {{"h8", F::BK}, {"a8", F::BR}}, true, false},
        {"no white king, a1 not reached", {{"h8", F::BK}, {"b8", F::BR}}, false, false},
        {"no white king, piece on a1", {{"a1", F::WN}, {"b3", F::BN}, {"h8", F::BK}}, true, false},
        {"no black king, a1 reached", {{"e4", F::WK}, {"h1", F::WR}}, false, true},
        {"no kings", {{"e5", F::BP}, {"e4", F::WN}}, false, false},
        {"no kings, a1 reached by both", {{"b2", F::BP}, {"b3", F::WN}}, true, true},
        // Of two kings only the higher-numbered one counts.
        {"lower of two kings attacked",
         {{"b2", F::WK}, {"g7", F::WK}, {"b8", F::BR}, {"h1", F::BK}},
         false,
         false},
        {"higher of two kings attacked",
         {{"b2", F::WK}, {"g7", F::WK}, {"g1", F::BR}, {"h1", F::BK}},
         true,
         false},
        {"two black kings, higher attacked",
         {{"b2", F::BK}, {"g7", F::BK}, {"g1", F::WR}, {"a8", F::WK}},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags describe the board, not the turn, so each case must give the same answer with
        // either side to move.
        for (const bool whiteToMove : {true, false}) {
            const AttackDiagram d = diagramOf(Board(placementOf(c.pieces), whiteToMove));
            EXPECT_EQ(d.isCheckToWhite(), c.checkToWhite);
            EXPECT_EQ(d.isCheckToBlack(), c.checkToBlack);
        }
    }
}

// One builder is used twice, and the second build must leave the first diagram as it was. The
// counts are copied out before the second build so that there is something independent to compare
// with.
TEST(AttackDiagram, EachBuildIsAValueOfItsOwn) {
    const AttackDiagramBuilder builder;
    const AttackDiagram first = builder.buildAttackDiagram(Board());
    const Counts white = first.getWhiteAttacks();
    const Counts black = first.getBlackAttacks();
    const AttackDiagram second =
        builder.buildAttackDiagram(afterMoves({"e2e4", "e7e5", "d1h5", "b8c6"}));
    // Shows that the second board really gives other counts; if both were equal, the checks that
    // follow could not notice an overwritten diagram.
    EXPECT_NE(second.getWhiteAttacks(), white);
    EXPECT_EQ(first.getWhiteAttacks(), white);
    EXPECT_EQ(first.getBlackAttacks(), black);
    EXPECT_EQ(first.getWhiteTotal(), 38);
}

// Every answer of the diagram against the reference counts of the same board.
testing::AssertionResult agreesWithReference(const Sample& s) {
    // The checks go from the full counts to what depends on them, totals, flags and single
    // squares, and stop at the first difference. A failure in a later check therefore means that
    // the counts themselves agreed.
    const AttackDiagram d = diagramOf(s.board);
    const ReferenceDiagram r = referenceDiagram(s.board);
    // Adds the sample's origin and its board to each message, so that a failure on a generated
    // board can be traced to its source.
    auto fail = [&s](const std::string& what) {
        return testing::AssertionFailure() << what << "\n"
                                           << s.origin << "\n"
                                           << s.board.toString();
    };
    if (d.getWhiteAttacks() != r.white) {
        return fail("white counts\n" + countsText(d.getWhiteAttacks()) + "expected\n" +
                    countsText(r.white));
    }
    if (d.getBlackAttacks() != r.black) {
        return fail("black counts\n" + countsText(d.getBlackAttacks()) + "expected\n" +
                    countsText(r.black));
    }
    if (d.getWhiteTotal() != sum(r.white) || d.getBlackTotal() != sum(r.black)) {
        return fail("totals " + std::to_string(d.getWhiteTotal()) + "/" +
                    std::to_string(d.getBlackTotal()) + ", expected " +
                    std::to_string(sum(r.white)) + "/" + std::to_string(sum(r.black)));
    }
    if (d.isCheckToWhite() != r.checkToWhite || d.isCheckToBlack() != r.checkToBlack) {
        return fail("check flags " + std::to_string(d.isCheckToWhite()) +
                    std::to_string(d.isCheckToBlack()));
    }
    for (int sq = 0; sq < 64; ++sq) {
        const auto i = static_cast<std::size_t>(sq);
        if (d.attackedBy(Color::WHITE, sq) != (r.white[i] > 0) ||
            d.attackedBy(Color::BLACK, sq) != (r.black[i] > 0)) {
            return fail("attackedBy on " + Position::positionToString(sq));
        }
        // The piece sets give a second route to the same numbers: a piece reaches a given square
        // at most once, so the number of attackers found for a square must equal its count, not
        // merely be nonzero with it.
        const PieceSets& sets = s.board.getSets();
        if (std::popcount(Attacks::attackers(sets, Color::WHITE, sq)) != r.white[i] ||
            std::popcount(Attacks::attackers(sets, Color::BLACK, sq)) != r.black[i]) {
            return fail("attackers of " + Position::positionToString(sq));
        }
    }
    return testing::AssertionSuccess();
}

// An empty sample list would pass without checking anything, so it counts as a failure. The fatal
// assertions return from this helper at the first bad sample, which works only because it returns
// void.
void checkAll(const std::vector<Sample>& samples) {
    ASSERT_FALSE(samples.empty());
    for (const Sample& s : samples) {
        ASSERT_TRUE(agreesWithReference(s));
    }
}

// This test and the next two differ only in where their boards come from; the comparison is the
// same.
TEST(AttackDiagramAgainstReference, PositionsOfRandomGames) {
    checkAll(RandomBoards(20241).games(200, 120));
}

TEST(AttackDiagramAgainstReference, PositionsAfterArbitraryMoves) {
    checkAll(RandomBoards(777).scrambles(150, 80));
}

TEST(AttackDiagramAgainstReference, OddPlacements) {
    checkAll(RandomBoards(4242).placements(300));
}

// The squares the side not to move reaches once a generated move is made, read from the sets
// before it, with the occupancy the move leaves and the piece it takes off, against the
// reference counts of the board after the move. Castling moves a rook as well and is left out.
TEST(AttacksAgainstReference, ReachAfterAMoveReadFromTheSetsBefore) {
    std::vector<Sample> samples = RandomBoards(1618).placements(30);
    for (Sample& s : RandomBoards(2718).games(10, 100)) {
        samples.push_back(std::move(s));
    }
    for (const Sample& s : samples) {
        // The side not to move keeps its pieces in place during the move, apart from one captured,
        // so its sets from before the move can still answer for the board after it.
        const Color enemy = ~s.board.sideToMove();
        const PieceSets& sets = s.board.getSets();
        for (const Move m : MoveGenerator().generateMoves(s.board)) {
            if (m.getCastling() != Move::NO_CASTLING) {
                continue;
            }
            const Bitboard toBit = squareBit(m.getTo());
            // The start square is emptied and the target filled. For e4 takes d5, bit 28 is
            // cleared and bit 35, already set by the captured piece, stays set. Lines through e4
            // open up and lines through d5 remain closed.
            const Bitboard occupied = (sets.occupied() & ~squareBit(m.getFrom())) | toBit;
            const ReferenceDiagram r = referenceDiagram(s.board.applyMove(m));
            const auto& reach = enemy == Color::WHITE ? r.white : r.black;
            for (int sq = 0; sq < 64; ++sq) {
                // The target bit is passed a second time as the piece to leave out: the sets still
                // hold a captured piece, which would otherwise go on attacking. On a move to an
                // empty square it excludes nothing. Only reached or not is compared here, not how
                // often.
                ASSERT_EQ(Attacks::attackedBy(sets, enemy, sq, occupied, toBit),
                          reach[static_cast<std::size_t>(sq)] > 0)
                    << Position::positionToString(sq) << " after " << m.toString() << "\n"
                    << s.origin << "\n"
                    << s.board.toString();
            }
        }
    }
}

// A slider's reach from a square with each ray's square count, and what a slider that reaches
// the square loses when it fills (the count of the square's ray away from it), against the slow
// ray walk on random occupancies of every density. A ray counted under the wrong direction
// shows as a wrong loss for some viewer.
TEST(AttackTables, RayCountsTellWhatASliderLosesWhenASquareItReachesFills) {
    using Walk = Bitboard (*)(int, Bitboard);
    using Lookup = AttackTables::Reach (*)(int, Bitboard);
    // Pairs the slow walk with the lookup for the same kind of slider, so that one loop tests
    // both.
    struct Kind {
        const char* name;
        Walk walk;
        Lookup reach;
    };
    const std::array<Kind, 2> kinds{
        {{"rook", AttackTables::slowRook, AttackTables::rookReach},
         {"bishop", AttackTables::slowBishop, AttackTables::bishopReach}}};
    // A fixed seed makes the occupancies the same on each run, so a failure can be repeated.
    std::mt19937_64 rng(9001);
    for (int trial = 0; trial < 400; ++trial) {
        // Sparse to dense: the AND of up to three random words.
        Bitboard occupied = rng();
        // Zero, one or two further words are combined, leaving on average 32, 16 or 8 squares
        // occupied. Dense boards give short rays, sparse ones long rays.
        for (int k = 0; k < trial % 3; ++k) {
            occupied &= rng();
        }
        for (const Kind& kind : kinds) {
            for (int sq = 0; sq < 64; ++sq) {
                // The square is cleared because the loss below is measured from it being empty to
                // it being filled.
                const Bitboard without = occupied & ~squareBit(sq);
                const AttackTables::Reach reach = kind.reach(sq, without);
                ASSERT_EQ(reach.attacks, kind.walk(sq, without)) << kind.name << " " << sq;
                // A reached square lies on exactly one ray, so the ray counts must add up to the
                // number of attacked squares.
                ASSERT_EQ(AttackTables::raysTotal(reach.rays), std::popcount(reach.attacks))
                    << kind.name << " " << sq;
                // Clearing the lowest set bit each time visits every reached square once. Reach
                // along a line works both ways, so a slider of the same kind on any of these
                // squares reaches sq too.
                for (Bitboard v = reach.attacks; v != 0; v &= v - 1) {
                    const int viewer = std::countr_zero(v);
                    // Filling sq ends the viewer's ray there. On an empty board a rook on a1
                    // reaches 14 squares; with d1 filled it reaches 10, having lost e1 to h1. That
                    // 4 is the length of d1's own ray pointing away from a1, which raysBeyond must
                    // return.
                    const int loss = std::popcount(kind.walk(viewer, without)) -
                                     std::popcount(kind.walk(viewer, without | squareBit(sq)));
                    ASSERT_EQ(AttackTables::raysBeyond(reach.rays, sq, viewer), loss)
                        << kind.name << " on " << viewer << " through " << sq << " occupancy "
                        << occupied;
                }
            }
        }
    }
}

}  // namespace
}  // namespace ostrel::test
