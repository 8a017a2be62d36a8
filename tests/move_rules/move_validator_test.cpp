// The validator: listed by the generator and not leaving the mover's king attacked.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "move_rules/Reference.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/Boards.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

using F = Figure;

TEST(MoveValidator, ChosenCases) {
    struct Case {
        const char* name;
        Board board;
        std::optional<Move> move;
        bool valid;
    };
    const Board initial;
    const Board italian = afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"});
    const Board pinned =
        boardWith({{"e1", F::WK}, {"e2", F::WB}, {"e8", F::BR}, {"a8", F::BK}}, true);
    const Board queenNextToKing =
        boardWith({{"e1", F::WK}, {"e2", F::BQ}, {"h5", F::WQ}, {"a8", F::BK}}, true);
    const Board guardedFile = boardWith({{"e1", F::WK}, {"d8", F::BR}, {"a8", F::BK}}, true);
    const Board blackPinned =
        boardWith({{"e8", F::BK}, {"d7", F::BN}, {"b5", F::WB}, {"h1", F::WK}}, false);
    auto at = [](const char* from, const char* to) { return Move(squareOf(from), squareOf(to)); };
    const Case cases[] = {
        {"e2e4", initial, at("e2", "e4"), true},
        {"e2e5 is not listed", initial, at("e2", "e5"), false},
        {"black piece with White to move", initial, at("e7", "e5"), false},
        {"castling short", italian, Move(4, 6, Move::CASTLING_SHORT), true},
        {"castling text", italian, Move("e1g1", italian), true},
        {"e1g1 without the castling kind", italian, Move(4, 6), false},
        {"e1g1 as long castling", italian, Move(4, 6, Move::CASTLING_LONG), false},
        {"pinned bishop", pinned, at("e2", "d3"), false},
        {"king d1 beside the pin", pinned, at("e1", "d1"), true},
        {"king f1", pinned, at("e1", "f1"), true},
        {"king d2", pinned, at("e1", "d2"), true},
        {"king f2", pinned, at("e1", "f2"), true},
        {"king takes the queen", queenNextToKing, at("e1", "e2"), true},
        {"queen takes the queen", queenNextToKing, at("h5", "e2"), true},
        {"king d1 stays attacked", queenNextToKing, at("e1", "d1"), false},
        {"king f1 stays attacked", queenNextToKing, at("e1", "f1"), false},
        {"king onto the rook's file", guardedFile, at("e1", "d1"), false},
        {"king onto the rook's file a row up", guardedFile, at("e1", "d2"), false},
        {"king away from the file", guardedFile, at("e1", "f1"), true},
        {"black pinned knight", blackPinned, at("d7", "f6"), false},
        {"black king steps out", blackPinned, at("e8", "f8"), true},
        {"black king d8", blackPinned, at("e8", "d8"), true},
        {"squares off the board", initial, Move(-1, 70), false},
        {"no move", initial, std::nullopt, false},
    };
    AdvancedMoveValidator validator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = snapshot(c.board);
        const auto id = c.board.hashCode();
        EXPECT_EQ(validator.isValid(c.board, c.move), c.valid);
        EXPECT_EQ(snapshot(c.board), before);
        EXPECT_EQ(c.board.hashCode(), id);
    }
    // The pinned bishop's move is one the generator lists: only the king test rejects it.
    bool listed = false;
    for (const Move m : MoveGenerator().generateMoves(pinned)) {
        listed = listed || m.equals(at("e2", "d3"));
    }
    EXPECT_TRUE(listed);
}

// An opponent's move is legal when it is valid, or an en passant capture that the board carries
// out and that leaves the mover's king safe.
TEST(MoveValidator, LegalMovesAddOnlyRealEnPassantCaptures) {
    struct Case {
        const char* name;
        std::vector<std::string> moves;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"a valid move", {}, "e2e4", true},
        {"not listed", {}, "e2e5", false},
        {"white en passant after the double step", {"e2e4", "a7a6", "e4e5", "d7d5"}, "e5d6", true},
        {"black en passant after the double step",
         {"a2a3", "d7d5", "a3a4", "d5d4", "e2e4"},
         "d4e3",
         true},
        {"one move late", {"e2e4", "a7a6", "e4e5", "d7d5", "a2a3", "a6a5"}, "e5d6", false},
        {"beside a pawn that stepped once", {"e2e4", "d7d6", "e4e5", "d6d5"}, "e5d6", false},
        {"the enemy's pawn to move it", {"e2e4", "a7a6", "e4e5", "d7d5"}, "d5d4", false},
        // After Ke1-e3-f4-f5 the king stands on the row of the captured pawn, with the black
        // rook on it: taking en passant opens that row.
        {"leaves the king attacked",
         {"e2e4", "h7h5", "e1e2", "h8h6", "e2e3", "h6a6", "e3f4", "a6b6", "e4e5", "b6a6", "f4f5",
          "a6a5", "h2h3", "d7d5"},
         "e5d6",
         false},
    };
    AdvancedMoveValidator validator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = afterMoves(c.moves);
        EXPECT_EQ(validator.isLegal(board, Move(c.move, board)), c.legal);
    }
}

// For every listed move the validator agrees with the reference rule, and it rejects moves
// that are not listed.
TEST(MoveValidatorAgainstReference, RandomBoards) {
    RandomBoards boards(8080);
    std::vector<Sample> samples = boards.games(60, 100);
    for (Sample& s : boards.placements(60)) {
        samples.push_back(std::move(s));
    }
    AdvancedMoveValidator validator;
    int valid = 0;
    int invalid = 0;
    for (const Sample& s : samples) {
        const std::vector<Move> listed = referenceMoves(s.board);
        for (const Move& m : listed) {
            const bool expected = !referenceLeavesKingAttacked(s.board.applyMove(m));
            ASSERT_EQ(validator.isValid(s.board, m), expected)
                << m.toString() << " kind " << m.getCastling() << "\n"
                << s.origin << "\n"
                << s.board.toString();
            (expected ? valid : invalid) += 1;
        }
        // The same squares under another castling kind are not listed, and so never valid.
        for (const Move& m : listed) {
            const Move other(m.getFrom(), m.getTo(), (m.getCastling() + 1) % 3);
            bool alsoListed = false;
            for (const Move& n : listed) {
                alsoListed = alsoListed || n.equals(other);
            }
            if (!alsoListed) {
                ASSERT_FALSE(validator.isValid(s.board, other))
                    << other.toString() << " kind " << other.getCastling() << "\n"
                    << s.board.toString();
            }
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(valid, 1000);
    EXPECT_GT(invalid, 1000);
}

}  // namespace
}  // namespace ostrel::test
