// The search scores a horizon child from Board::successor instead of a whole board, and makes
// the nodes above it with applyGenerated; for every generated move both must hold what
// applyMove's board holds.
#include <gtest/gtest.h>

#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

// Plays m from the same sample board in three ways and holds the other two results against
// applyMove's. It returns the outcome instead of asserting, so that a mismatch carries the
// sample's origin, the move and the board before it to checkAll.
testing::AssertionResult sameAsApplied(const Sample& s, const Move& m) {
    const Board applied = s.board.applyMove(m);
    const Board::Successor next = s.board.successor(m);
    const Board generated = s.board.applyGenerated(m);
    const PieceSets& want = applied.getSets();
    const PieceSets& made = generated.getSets();
    // The last move is compared for applyGenerated alone; the successor check below covers sets,
    // history and side to move.
    if (made.byCode != want.byCode || made.stepReach != want.stepReach ||
        made.material != want.material || generated.toString() != applied.toString() ||
        generated.getHistoryBits() != applied.getHistoryBits() ||
        generated.getWhiteToMove() != applied.getWhiteToMove() ||
        generated.getLastMove()->toString() != applied.getLastMove()->toString()) {
        return testing::AssertionFailure()
               << "applyGenerated: " << s.origin << " then " << m.toString() << "\n"
               << s.board.toString();
    }
    // isConsistent tests the reference board itself, so a failure without the "applyGenerated:"
    // prefix can also mean that applyMove's board is inconsistent.
    if (next.sets.byCode != want.byCode || next.sets.stepReach != want.stepReach ||
        next.sets.material != want.material || next.history != applied.getHistoryBits() ||
        next.whiteToMove != applied.getWhiteToMove() || !applied.isConsistent()) {
        return testing::AssertionFailure() << s.origin << " then " << m.toString() << "\n"
                                           << s.board.toString();
    }
    return testing::AssertionSuccess();
}

void checkAll(const std::vector<Sample>& samples) {
    ASSERT_FALSE(samples.empty());
    const MoveGenerator generator;
    std::size_t moves = 0;
    for (const Sample& s : samples) {
        for (const Move m : generator.generateMoves(s.board)) {
            // ASSERT_TRUE returns from checkAll, so the first mismatch ends the run and later
            // moves and samples go untried.
            ASSERT_TRUE(sameAsApplied(s, m));
            ++moves;
        }
    }
    // Guards against a pass that compared almost nothing: 300 samples need at least 301 moves in
    // total, though a single sample may have none.
    EXPECT_GT(moves, samples.size());
}

TEST(BoardSuccessor, MatchesAppliedBoardAlongRandomGames) {
    // The seed is fixed, so a failing sample can be reproduced.
    checkAll(RandomBoards(2024).games(150, 120));
}

TEST(BoardSuccessor, MatchesAppliedBoardAfterArbitraryMoves) {
    checkAll(RandomBoards(77).scrambles(100, 60));
}

TEST(BoardSuccessor, MatchesAppliedBoardOnOddPlacements) {
    checkAll(RandomBoards(4242).placements(300));
}

}  // namespace
}  // namespace ostrel::test
