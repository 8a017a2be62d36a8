// Reading moves from coordinate text, move equality and move text.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

using F = Figure;

TEST(MoveText, CastlingIsRecognisedOnlyWithTheKingOnItsSquare) {
    struct Case {
        const char* name;
        // The list does not own its pieces. They live as long as the cases array that is
        // brace-initialised with them, so a Case must not outlive that array.
        std::initializer_list<Piece> pieces;
        const char* text;
        int kind;
    };
    // The kind depends on the piece on the first square and on both squares: a king of the right
    // colour on e1 or e8, going two columns to the side. A king moving onto its own rook's square,
    // e1h1, is not read as castling.
    const Case cases[] = {
        {"white short", {{"e1", F::WK}}, "e1g1", Move::CASTLING_SHORT},
        {"white long", {{"e1", F::WK}}, "e1c1", Move::CASTLING_LONG},
        {"black short", {{"e8", F::BK}}, "e8g8", Move::CASTLING_SHORT},
        {"black long", {{"e8", F::BK}}, "e8c8", Move::CASTLING_LONG},
        {"with a promotion letter", {{"e1", F::WK}}, "e1g1q", Move::CASTLING_SHORT},
        {"queen on e1", {{"e1", F::WQ}, {"e8", F::BK}}, "e1g1", Move::NO_CASTLING},
        {"empty e1", {{"g8", F::WK}}, "e1c1", Move::NO_CASTLING},
        {"black king on e1", {{"e1", F::BK}}, "e1g1", Move::NO_CASTLING},
        {"white king on e8", {{"e8", F::WK}}, "e8g8", Move::NO_CASTLING},
        {"rook on e8", {{"e8", F::BR}, {"e1", F::WK}}, "e8c8", Move::NO_CASTLING},
        {"king to h1", {{"e1", F::WK}}, "e1h1", Move::NO_CASTLING},
        {"king to b1", {{"e1", F::WK}}, "e1b1", Move::NO_CASTLING},
        {"king one step", {{"e1", F::WK}}, "e1f1", Move::NO_CASTLING},
        {"other king squares", {{"e1", F::WK}, {"e8", F::BK}}, "e1g8", Move::NO_CASTLING},
        {"f1 to h1", {{"f1", F::WK}}, "f1h1", Move::NO_CASTLING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither the side to move nor the castling flags are consulted.
        for (const bool whiteToMove : {true, false}) {
            // Each case is tried on four boards, two sides by two histories. The castling mark
            // therefore describes the shape of the move and does not say that castling is allowed.
            for (const CastlingHistory& h : {CastlingHistory{}, allMoved()}) {
                const Board board(placementOf(c.pieces), whiteToMove, h);
                const Move m(c.text, board);
                EXPECT_EQ(m.getCastling(), c.kind);
                EXPECT_EQ(m.getFrom(), squareOf(c.text));
                // Skipping two characters leaves the target square at the front: "e1g1q" becomes
                // "g1q", of which only "g1" counts.
                EXPECT_EQ(m.getTo(), squareOf(c.text + 2));
            }
        }
    }
}

TEST(MoveText, FifthCharacterNamesThePromotionPieceAndNothingElse) {
    const Board board;
    struct Case {
        const char* text;
        char promotion;
    };
    // Letters are stored in lower case, and an unknown one gives 0 without being refused. Only the
    // fifth character counts, so "e7e8=q" gives 0 because '=' stands there, and "e7e8nq" gives a
    // knight.
    const Case cases[] = {
        {"e7e8", 0},    {"e7e8q", 'q'}, {"e7e8Q", 'q'}, {"e7e8r", 'r'},  {"e7e8R", 'r'},
        {"e7e8b", 'b'}, {"e7e8B", 'b'}, {"e7e8n", 'n'}, {"e7e8N", 'n'},  {"e7e8k", 0},
        {"e7e8p", 0},   {"e7e8x", 0},   {"e7e8 n", 0},  {"e7e8nq", 'n'}, {"e7e8=q", 0},
    };
    for (const Case& c : cases) {
        const Move m(c.text, board);
        EXPECT_EQ(m.getPromotion(), c.promotion) << c.text;
        EXPECT_EQ(m.getFrom(), 52) << c.text;
        EXPECT_EQ(m.getTo(), 60) << c.text;
        EXPECT_EQ(m.getCastling(), Move::NO_CASTLING) << c.text;
        // The letter is left out of equality and never written.
        EXPECT_TRUE(m.equals(Move(52, 60))) << c.text;
        EXPECT_EQ(m.toString(), "e7e8") << c.text;
    }
}

TEST(MoveText, ShortTextsThrowAndOddSquaresAreReadAsArithmetic) {
    const Board board;
    // Four characters are the least that hold two squares; "e2e" still throws because its second
    // square is cut short.
    for (const char* text : {"", "e", "e2", "e2e"}) {
        EXPECT_THROW(Move(text, board), std::out_of_range) << '"' << text << '"';
    }
    struct Case {
        const char* text;
        int from;
        int to;
    };
    // Reading never fails for four characters; applying fails when a number is off the board.
    const Case cases[] = {{"z9a1", 89, 0}, {"i1a9", 8, 64}, {"A1e2", -32, 12}, {"a0h8", -8, 63}};
    // Looking for castling must cope with first squares such as 89 and -32, which name no square
    // of the board, and still report NO_CASTLING.
    for (const Case& c : cases) {
        const Move m(c.text, board);
        EXPECT_EQ(m.getFrom(), c.from) << c.text;
        EXPECT_EQ(m.getTo(), c.to) << c.text;
        EXPECT_EQ(m.getCastling(), Move::NO_CASTLING) << c.text;
    }
}

TEST(MoveText, ReadGivesNothingForShortTextsAndSquaresOffTheBoard) {
    // The same texts that make the constructor throw or give numbers off the board yield an empty
    // result here. In "e2e0" only the second square is wrong: -8 + 4 = -4.
    for (const char* text : {"", "e", "e2", "e2e", "z9a1", "i1a9", "A1e2", "a0h8", "e2e0"}) {
        EXPECT_FALSE(Move::read(text)) << '"' << text << '"';
    }
    struct Case {
        const char* text;
        int from;
        int to;
        char promotion;
    };
    // What is checked is the number, not the letters: "i1" gives 0 * 8 + 8 = 8, which lies on the
    // board, so "i1i3" is accepted as 8 to 24. Position::fromName would refuse such a name.
    const Case cases[] = {{"e2e4", 12, 28, 0},
                          {"i1i3", 8, 24, 0},
                          {"a7a8N", 48, 56, 'n'},
                          {"e1g1", 4, 6, 0},
                          {"h8a1x", 63, 0, 0}};
    const Board board;
    for (const Case& c : cases) {
        const std::optional<Move> m = Move::read(c.text);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->getFrom(), c.from) << c.text;
        EXPECT_EQ(m->getTo(), c.to) << c.text;
        EXPECT_EQ(m->getPromotion(), c.promotion) << c.text;
        EXPECT_EQ(m->getCastling(), Move::NO_CASTLING) << c.text;
        // Move::read has no board and so cannot know whether a king stands on e1. This second step
        // adds the castling kind, after which the move must match one built directly from the text
        // and the board.
        const Move onBoard = m->withCastlingFrom(board);
        EXPECT_TRUE(onBoard.equals(Move(c.text, board))) << c.text;
        // equals leaves the promotion out, so it needs this check of its own to show that
        // withCastlingFrom keeps it.
        EXPECT_EQ(onBoard.getPromotion(), c.promotion) << c.text;
    }
    // The loop only shows that the two ways agree, which would also hold if both missed the
    // castling. This names the expected kind outright.
    EXPECT_EQ(Move::read("e1g1")->withCastlingFrom(board).getCastling(), Move::CASTLING_SHORT);
}

TEST(MoveText, EqualityAndText) {
    // The castling kind is part of equality: a king going from e1 to g1 as a plain move is not the
    // same move as short castling, though both have the same text.
    EXPECT_FALSE(Move(4, 6).equals(Move(4, 6, Move::CASTLING_SHORT)));
    EXPECT_FALSE(Move(4, 2, Move::CASTLING_LONG).equals(Move(4, 2, Move::CASTLING_SHORT)));
    EXPECT_TRUE(Move(12, 28).equals(Move(12, 28, Move::NO_CASTLING)));
    EXPECT_FALSE(Move(12, 28).equals(Move(12, 20)));
    EXPECT_FALSE(Move(12, 28).equals(Move(11, 28)));
    EXPECT_EQ(Move(12, 28).getCastling(), Move::NO_CASTLING);
    // A default move goes from a1 to a1, both squares being 0, so it cannot be told apart from a
    // real pair of squares by a special value.
    EXPECT_EQ(Move().getFrom(), 0);
    EXPECT_EQ(Move().getTo(), 0);
    EXPECT_EQ(Move().getCastling(), Move::NO_CASTLING);
    EXPECT_EQ(Move(60, 62, Move::CASTLING_SHORT).toString(), "e8g8");
    EXPECT_EQ(Move(4, 2, Move::CASTLING_LONG).toString(), "e1c1");
    EXPECT_EQ(Move(12, 28).toString(), "e2e4");
    EXPECT_EQ(Move(0, 63).toString(), "a1h8");
    EXPECT_EQ(Move(63, 7).toString(), "h8h1");
}

// What the protocols write: a promotion carries its letter, the one read or else a queen's.
TEST(MoveText, APromotionIsWrittenWithItsPieceLetter) {
    struct Case {
        const char* text;
        bool whiteToMove;
        const char* written;
    };
    // The letter depends on the board, not on the text alone: it is written only when a pawn of
    // the side to move reaches its last row. "b7b8" gains a q for White but stays bare with Black
    // to move, and the q of "e1e2q" is dropped because a king moves.
    const Case cases[] = {
        {"b7b8", true, "b7b8q"},  {"b7b8n", true, "b7b8n"},  {"b7b8R", true, "b7b8r"},
        {"g2g1", false, "g2g1q"}, {"g2g1b", false, "g2g1b"}, {"e1e2q", true, "e1e2"},
        {"b7b8", false, "b7b8"},  {"a8a7", true, "a8a7"},    {"g2g1q", true, "g2g1"},
    };
    for (const Case& c : cases) {
        const Board board =
            boardWith({{"e1", F::WK}, {"b7", F::WP}, {"a8", F::WR}, {"e8", F::BK}, {"g2", F::BP}},
                      c.whiteToMove);
        // A move holds no piece, so toText needs the board to see whether a pawn is moving. The
        // result of read is dereferenced unchecked, which holds because every text above has two
        // squares on the board.
        EXPECT_EQ(Move::read(c.text)->toText(board), c.written) << c.text;
    }
}

}  // namespace
}  // namespace ostrel::test
