// The generator's list: its exact order, castling, pawns, and a comparison with the reference
// list on many boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "move_rules/Reference.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/Boards.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

using F = Figure;

std::string generated(const Board& board) {
    return listText(MoveGenerator().generateMoves(board));
}

// The moves of the piece on one square, in list order.
std::string movesFrom(const Board& board, const char* square) {
    std::vector<Move> moves;
    for (const Move m : MoveGenerator().generateMoves(board)) {
        if (m.getFrom() == squareOf(square)) {
            moves.push_back(m);
        }
    }
    return listText(moves);
}

TEST(MoveGenerator, InitialPositionOrderForBothSides) {
    EXPECT_EQ(generated(Board()),
              "b1c3 b1a3 g1h3 g1f3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
              "g2g3 g2g4 h2h3 h2h4");
    EXPECT_EQ(generated(Board(Board().toString(), false)),
              "a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5 "
              "b8c6 b8a6 g8h6 g8f6");
}

TEST(MoveGenerator, PieceDirectionOrder) {
    // Each piece alone among kings placed out of its way; every ray as far as the edge.
    EXPECT_EQ(movesFrom(boardWith({{"d4", F::WR}, {"h8", F::WK}, {"a8", F::BK}}, true), "d4"),
              "d4c4 d4b4 d4a4 d4e4 d4f4 d4g4 d4h4 d4d5 d4d6 d4d7 d4d8 d4d3 d4d2 d4d1");
    EXPECT_EQ(movesFrom(boardWith({{"c2", F::WB}, {"h8", F::WK}, {"a8", F::BK}}, true), "c2"),
              "c2d3 c2e4 c2f5 c2g6 c2h7 c2b3 c2a4 c2d1 c2b1");
    EXPECT_EQ(movesFrom(boardWith({{"b2", F::BQ}, {"h1", F::BK}, {"h8", F::WK}}, false), "b2"),
              "b2a2 b2c2 b2d2 b2e2 b2f2 b2g2 b2h2 b2b3 b2b4 b2b5 b2b6 b2b7 b2b8 b2b1 b2c3 b2d4 "
              "b2e5 b2f6 b2g7 b2h8 b2a3 b2c1 b2a1");
    EXPECT_EQ(movesFrom(boardWith({{"e4", F::WN}, {"h8", F::WK}, {"a8", F::BK}}, true), "e4"),
              "e4g5 e4c5 e4g3 e4c3 e4f6 e4d6 e4f2 e4d2");
    // Own pieces end a ray without a move, enemy pieces are taken and end it.
    EXPECT_EQ(movesFrom(boardWith({{"d4", F::WR},
                                   {"b4", F::WP},
                                   {"f4", F::BP},
                                   {"d6", F::BN},
                                   {"d3", F::WN},
                                   {"h8", F::WK},
                                   {"a8", F::BK}},
                                  true),
                        "d4"),
              "d4c4 d4e4 d4f4 d4d5 d4d6");
}

TEST(MoveGenerator, KingStepsThenShortThenLongCastling) {
    // The king flag spent: the steps alone, though both rooks are at home.
    const Board moved = boardWith({{"e1", F::WK}, {"a1", F::WR}, {"h1", F::WR}, {"e8", F::BK}},
                                  true, historyOf("whiteKingMoved"));
    EXPECT_EQ(movesFrom(moved, "e1"), "e1d1 e1f1 e1e2 e1f2 e1d2");
    const Board black =
        boardWith({{"e8", F::BK}, {"a8", F::BR}, {"h8", F::BR}, {"e1", F::WK}}, false);
    EXPECT_EQ(movesFrom(black, "e8"), "e8d8 e8f8 e8e7 e8f7 e8d7 e8g8(short) e8c8(long)");
    const Board italian = afterMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"});
    EXPECT_EQ(movesFrom(italian, "e1"), "e1f1 e1e2 e1g1(short)");
}

TEST(MoveGenerator, CastlingConditions) {
    struct Case {
        const char* name;
        std::vector<Piece> extra;
        CastlingHistory history;
        const char* castlings;
    };
    const Case white[] = {
        {"free", {}, {}, "e1g1(short) e1c1(long)"},
        {"king attacked", {{"e5", F::BR}}, {}, ""},
        {"f1 attacked", {{"f5", F::BR}}, {}, "e1c1(long)"},
        {"g1 attacked", {{"g5", F::BR}}, {}, "e1c1(long)"},
        {"h1 attacked", {{"h5", F::BR}}, {}, "e1g1(short) e1c1(long)"},
        {"d1 attacked", {{"d5", F::BR}}, {}, "e1g1(short)"},
        {"c1 attacked", {{"c5", F::BR}}, {}, "e1g1(short)"},
        {"only b1 attacked", {{"b5", F::BR}}, {}, "e1g1(short) e1c1(long)"},
        {"a1 attacked", {{"a5", F::BR}}, {}, "e1g1(short) e1c1(long)"},
        {"knight reaches d1 and f1", {{"e3", F::BN}}, {}, ""},
        {"pawn reaches g1", {{"h2", F::BP}}, {}, "e1c1(long)"},
        {"b1 occupied", {{"b1", F::WN}}, {}, "e1g1(short)"},
        {"g1 occupied by the enemy", {{"g1", F::BB}}, {}, "e1c1(long)"},
        {"f1 occupied", {{"f1", F::WB}}, {}, "e1c1(long)"},
        {"king flag", {}, historyOf("whiteKingMoved"), ""},
        {"h1 flag", {}, historyOf("rookh1Moved"), "e1c1(long)"},
        {"a1 flag", {}, historyOf("rooka1Moved"), "e1g1(short)"},
        {"black flags only", {}, historyOf("rooka8Moved blackKingMoved"), "e1g1(short) e1c1(long)"},
        // No rook is looked for: the flags alone give the right.
        {"no rooks", {{"a1", F::NONE}, {"h1", F::NONE}}, {}, "e1g1(short) e1c1(long)"},
    };
    for (const Case& c : white) {
        SCOPED_TRACE(std::string("white: ") + c.name);
        std::vector<Piece> pieces{{"e1", F::WK}, {"a1", F::WR}, {"h1", F::WR}, {"h8", F::BK}};
        pieces.insert(pieces.end(), c.extra.begin(), c.extra.end());
        const Board board = boardWith(pieces, true, c.history);
        std::string castlings;
        for (const Move m : MoveGenerator().generateMoves(board)) {
            if (m.getCastling() != Move::NO_CASTLING) {
                castlings += castlings.empty() ? "" : " ";
                castlings += listText(std::vector<Move>{m});
            }
        }
        EXPECT_EQ(castlings, c.castlings);
    }
    // The same for Black, with White's attackers.
    const Case black[] = {
        {"free", {}, {}, "e8g8(short) e8c8(long)"},
        {"king attacked", {{"e4", F::WQ}}, {}, ""},
        {"f8 attacked", {{"f2", F::WR}}, {}, "e8c8(long)"},
        {"only b8 attacked", {{"b2", F::WR}}, {}, "e8g8(short) e8c8(long)"},
        {"d8 attacked", {{"d2", F::WR}}, {}, "e8g8(short)"},
        {"pawn reaches f8", {{"g7", F::WP}}, {}, "e8c8(long)"},
        {"h8 flag", {}, historyOf("rookh8Moved"), "e8c8(long)"},
        {"a8 flag", {}, historyOf("rooka8Moved"), "e8g8(short)"},
        {"king flag", {}, historyOf("blackKingMoved"), ""},
    };
    for (const Case& c : black) {
        SCOPED_TRACE(std::string("black: ") + c.name);
        std::vector<Piece> pieces{{"e8", F::BK}, {"a8", F::BR}, {"h8", F::BR}, {"h1", F::WK}};
        pieces.insert(pieces.end(), c.extra.begin(), c.extra.end());
        std::string castlings;
        for (const Move m : MoveGenerator().generateMoves(boardWith(pieces, false, c.history))) {
            if (m.getCastling() != Move::NO_CASTLING) {
                castlings += castlings.empty() ? "" : " ";
                castlings += listText(std::vector<Move>{m});
            }
        }
        EXPECT_EQ(castlings, c.castlings);
    }
}

TEST(MoveGenerator, RookTakenOnItsCornerLosesItsCastling) {
    // The black bishop takes the unmoved rook on h1; the white king may then castle long only.
    const Board before = boardWith(
        {{"e1", F::WK}, {"a1", F::WR}, {"h1", F::WR}, {"c6", F::BB}, {"a8", F::BK}}, false);
    EXPECT_EQ(movesFrom(before.applyMove(Move(squareOf("c6"), squareOf("h1"))), "e1"),
              "e1d1 e1f1 e1e2 e1f2 e1d2 e1c1(long)");
    // Taken on a1 by a knight, which does not reach the squares the king crosses.
    const Board knight = boardWith(
        {{"e1", F::WK}, {"a1", F::WR}, {"h1", F::WR}, {"b3", F::BN}, {"a8", F::BK}}, false);
    EXPECT_EQ(movesFrom(afterMoves(knight, {"b3a1"}), "e1"),
              "e1d1 e1f1 e1e2 e1f2 e1d2 e1g1(short)");
    // For Black alike.
    const Board blackSide = boardWith(
        {{"e8", F::BK}, {"a8", F::BR}, {"h8", F::BR}, {"c3", F::WB}, {"a1", F::WK}}, true);
    EXPECT_EQ(movesFrom(afterMoves(blackSide, {"c3h8"}), "e8"),
              "e8d8 e8f8 e8e7 e8f7 e8d7 e8c8(long)");
}

TEST(MoveGenerator, PawnPushesCapturesAndPromotion) {
    // Pushes first, then the capture towards the h-file, then towards the a-file.
    const Board captures = boardWith(
        {{"e2", F::WP}, {"d3", F::BN}, {"f3", F::BB}, {"h8", F::WK}, {"a8", F::BK}}, true);
    EXPECT_EQ(movesFrom(captures, "e2"), "e2e3 e2e4 e2f3 e2d3");
    // A pawn with the square ahead occupied has no straight move, even from its first row.
    const Board blocked = boardWith(
        {{"e2", F::WP}, {"e3", F::BN}, {"d3", F::BN}, {"h8", F::WK}, {"a8", F::BK}}, true);
    EXPECT_EQ(movesFrom(blocked, "e2"), "e2d3");
    const Board farBlocked = boardWith({{"e2", F::WP}, {"e4", F::WN}, {"h8", F::WK}}, true);
    EXPECT_EQ(movesFrom(farBlocked, "e2"), "e2e3");
    const Board blackBlocked = boardWith({{"d7", F::BP}, {"d6", F::WP}, {"c6", F::WP}}, false);
    EXPECT_EQ(movesFrom(blackBlocked, "d7"), "d7c6");
    // Off its first row a pawn steps once; the a-file pawn takes only towards b.
    const Board later = boardWith({{"a3", F::WP}, {"b4", F::BP}, {"h8", F::WK}}, true);
    EXPECT_EQ(movesFrom(later, "a3"), "a3a4 a3b4");
    // Reaching the last row is one ordinary move per target.
    const Board promotion = boardWith({{"a7", F::WP}, {"b8", F::BN}, {"h1", F::WK}}, true);
    EXPECT_EQ(movesFrom(promotion, "a7"), "a7a8 a7b8");
    const Board blackPromotion = boardWith({{"h2", F::BP}, {"g1", F::WN}, {"a8", F::BK}}, false);
    EXPECT_EQ(movesFrom(blackPromotion, "h2"), "h2h1 h2g1");
    // Pawns on the edge rows: a white pawn on the last row has no move, one on the first row
    // steps once without a double step.
    const Board edge = boardWith({{"c8", F::WP}, {"f1", F::WP}, {"h8", F::WK}}, true);
    EXPECT_EQ(movesFrom(edge, "c8"), "");
    EXPECT_EQ(movesFrom(edge, "f1"), "f1f2");
}

TEST(MoveGenerator, NoEnPassantButPinsAndKingCapturesAreListed) {
    const Board passed = afterMoves({"e2e4", "a7a6", "e4e5", "d7d5"});
    EXPECT_EQ(movesFrom(passed, "e5"), "e5e6");
    // The bishop is pinned to its king and still listed; the rook may take the king.
    const Board pinned = boardWith(
        {{"e1", F::WK}, {"e2", F::WB}, {"e8", F::BR}, {"a8", F::BK}, {"a1", F::WR}}, true);
    EXPECT_EQ(movesFrom(pinned, "e2"), "e2f3 e2g4 e2h5 e2d3 e2c4 e2b5 e2a6 e2f1 e2d1");
    EXPECT_EQ(movesFrom(pinned, "a1"), "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8");
    // A side without pieces, or whose pieces cannot move, has an empty list.
    EXPECT_EQ(generated(boardWith({{"e4", F::BK}}, true)), "");
    EXPECT_EQ(generated(boardWith({{"e4", F::WP}, {"e5", F::BP}}, true)), "");
}

// Takes the moves a walk visits up to a limit, and checks that each comes after the piece call
// of its own square.
struct LimitedVisitor {
    const Board& board;
    std::size_t limit;
    std::vector<Move> moves;
    int lastPiece = -1;
    bool pieceCallsRight = true;

    void piece(int from, int figure) {
        lastPiece = from;
        pieceCallsRight = pieceCallsRight && figure == board.getFigure(from);
    }
    bool move(int from, int to, int castling) {
        pieceCallsRight = pieceCallsRight && from == lastPiece;
        moves.emplace_back(from, to, castling);
        return moves.size() < limit;
    }
};

// The engine's list, in both call forms and as a walk stopped half-way, against the reference
// list of the same board.
testing::AssertionResult agreesWithReference(const Sample& s, const MoveGenerator& generator) {
    const std::vector<Move> reference = referenceMoves(s.board);
    const std::string expected = listText(reference);
    const std::string own = listText(generator.generateMoves(s.board));
    const AttackDiagram diagram = AttackDiagramBuilder().buildAttackDiagram(s.board);
    const std::string given = listText(generator.generateMoves(s.board, diagram));
    // A walk ends at the first move the visitor refuses, and says so.
    const std::size_t half = (reference.size() + 1) / 2;
    LimitedVisitor visitor{s.board, half, {}};
    const bool whole = generator.visitMoves(s.board, diagram, visitor);
    const std::vector<Move> first(reference.begin(),
                                  reference.begin() + static_cast<std::ptrdiff_t>(half));
    const bool walkRight = listText(visitor.moves) == listText(first) &&
                           whole == reference.empty() && visitor.pieceCallsRight;
    if (own != expected || given != expected || !walkRight) {
        return testing::AssertionFailure()
               << s.origin << "\n"
               << s.board.toString() << (s.board.getWhiteToMove() ? "white" : "black") << " ["
               << flagsOf(s.board) << "]\nlisted:   " << own << "\nwith diagram: " << given
               << "\nhalf walk: " << listText(visitor.moves) << (whole ? " (whole)" : "")
               << "\nexpected: " << expected;
    }
    return testing::AssertionSuccess();
}

void checkAll(const std::vector<Sample>& samples) {
    ASSERT_FALSE(samples.empty());
    // One generator for all boards: nothing of one call may leak into the next.
    const MoveGenerator generator;
    for (const Sample& s : samples) {
        ASSERT_TRUE(agreesWithReference(s, generator));
    }
}

TEST(MoveGeneratorAgainstReference, PositionsOfRandomGames) {
    checkAll(RandomBoards(99).games(200, 120));
}

TEST(MoveGeneratorAgainstReference, PositionsAfterArbitraryMoves) {
    checkAll(RandomBoards(31337).scrambles(150, 80));
}

TEST(MoveGeneratorAgainstReference, OddPlacements) {
    checkAll(RandomBoards(5150).placements(300));
}

}  // namespace
}  // namespace ostrel::test
