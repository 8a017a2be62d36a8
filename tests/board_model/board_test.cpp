// Board construction, move application, board text and the identity number.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

using F = Figure;

TEST(BoardConstruction, NewBoardHoldsTheInitialPosition) {
    const Board b;
    const std::array<int, 8> back{F::WR, F::WN, F::WB, F::WQ, F::WK, F::WB, F::WN, F::WR};
    for (int sq = 0; sq < 64; ++sq) {
        int expected = F::NONE;
        if (sq < 8) {
            expected = back[static_cast<std::size_t>(sq)];
        } else if (sq < 16) {
            expected = F::WP;
        } else if (sq >= 56) {
            expected = back[static_cast<std::size_t>(sq - 56)] + F::BK - F::WK;
        } else if (sq >= 48) {
            expected = F::BP;
        }
        EXPECT_EQ(b.getFigure(sq), expected) << "square " << sq;
    }
    EXPECT_EQ(b.getFigure(4), F::WK);
    EXPECT_EQ(b.getFigure(60), F::BK);
    EXPECT_TRUE(b.getWhiteToMove());
    EXPECT_EQ(flagsOf(b), "");
    EXPECT_FALSE(b.getLastMove().has_value());
    EXPECT_EQ(b.toString(), INITIAL_BOARD_TEXT);
    EXPECT_EQ(b.toString().size(), 72u);
}

TEST(BoardConstruction, PlacementIsReadRankEightFirstWithSideAndHistory) {
    // One letter per corner and a few inner squares show the square mapping.
    const std::string text =
        "k......r\n"
        "........\n"
        "........\n"
        "...p....\n"
        "....P...\n"
        "........\n"
        "........\n"
        "Q......K\n";
    const CastlingHistory history{true, false, false, true, false, false, true, false};
    const Board b(text, false, history);
    EXPECT_EQ(b.getFigure(56), F::BK);
    EXPECT_EQ(b.getFigure(63), F::BR);
    EXPECT_EQ(b.getFigure(0), F::WQ);
    EXPECT_EQ(b.getFigure(7), F::WK);
    EXPECT_EQ(b.getFigure(28), F::WP);
    EXPECT_EQ(b.getFigure(35), F::BP);
    EXPECT_EQ(b.toString(), text);
    EXPECT_FALSE(b.getWhiteToMove());
    EXPECT_EQ(flagsOf(b), "castledWhite rooka8Moved whiteKingMoved");
    EXPECT_FALSE(b.getLastMove().has_value());

    // The board text of a new board, read back, is the new board again.
    EXPECT_EQ(snapshot(Board(INITIAL_BOARD_TEXT, true)), snapshot(Board()));
}

TEST(BoardConstruction, BadPlacementsAndSquaresAreRejected) {
    const std::string empty(64, '.');
    for (const std::string& bad :
         {std::string(63, '.'), std::string(65, '.'), std::string(""), "x" + std::string(63, '.'),
          "/" + std::string(63, '.'), std::string(32, '.') + "\n/\n" + std::string(31, '.')}) {
        EXPECT_THROW(Board(bad, true), std::invalid_argument) << bad;
    }
    EXPECT_NO_THROW(Board(" \t" + empty.substr(0, 32) + "\r\n" + empty.substr(32), true));
    const Board b;
    for (const int sq : {-1, 64, -100, 1000}) {
        EXPECT_THROW(b.getFigure(sq), std::out_of_range) << sq;
    }
}

TEST(MoveApplication, PawnMoveMakesANewBoardAndLeavesTheOldOne) {
    const Board before;
    const std::string old = snapshot(before);
    const Move e2e4("e2e4", before);
    const Board after = before.applyMove(e2e4);
    EXPECT_EQ(after.getFigure(12), F::NONE);
    EXPECT_EQ(after.getFigure(28), F::WP);
    EXPECT_FALSE(after.getWhiteToMove());
    EXPECT_EQ(flagsOf(after), "");
    ASSERT_TRUE(after.getLastMove().has_value());
    EXPECT_TRUE(after.getLastMove()->equals(Move(12, 28)));
    EXPECT_EQ(after.toString(),
              "rnbqkbnr\npppppppp\n........\n........\n....P...\n........\nPPPP.PPP\nRNBQKBNR\n");
    EXPECT_EQ(snapshot(before), old);
    EXPECT_EQ(before.getFigure(12), F::WP);
    EXPECT_TRUE(before.getWhiteToMove());

    // The next move flips the side back and replaces the last move.
    const Board reply = after.applyMove(Move(52, 36));
    EXPECT_TRUE(reply.getWhiteToMove());
    EXPECT_TRUE(reply.getLastMove()->equals(Move(52, 36)));
    EXPECT_EQ(after.getFigure(52), F::BP);
}

TEST(MoveApplication, CaptureOverwritesAndMissingPieceEmptiesTheTarget) {
    const Board b = boardWith({{"d4", F::WN}, {"e6", F::BQ}, {"a3", F::BB}}, true);
    const Board taken = b.applyMove(Move(squareOf("d4"), squareOf("e6")));
    EXPECT_EQ(taken.getFigure(squareOf("e6")), F::WN);
    EXPECT_EQ(taken.getFigure(squareOf("d4")), F::NONE);
    EXPECT_EQ(taken.toString(),
              Board(placementOf({{"e6", F::WN}, {"a3", F::BB}}), true).toString());
    // Nothing checks whose piece moves or that there is one: moving from an empty square
    // empties the target.
    const Board emptied = b.applyMove(Move(squareOf("h1"), squareOf("a3")));
    EXPECT_EQ(emptied.getFigure(squareOf("a3")), F::NONE);
    const Board wrongSide = b.applyMove(Move(squareOf("a3"), squareOf("d4")));
    EXPECT_EQ(wrongSide.getFigure(squareOf("d4")), F::BB);
}

// Kings and rooks on their home squares, nothing else.
Board castlingBoard(bool whiteToMove) {
    return boardWith(
        {{"e1", F::WK}, {"a1", F::WR}, {"h1", F::WR}, {"e8", F::BK}, {"a8", F::BR}, {"h8", F::BR}},
        whiteToMove);
}

TEST(MoveApplication, CastlingMovesTheRookAndSpendsTheRights) {
    struct Case {
        const char* text;
        bool whiteToMove;
        int kind;
        const char* kingTo;
        const char* rookTo;
        const char* rookFrom;
        const char* otherRook;
        const char* flags;
    };
    const Case cases[] = {
        {"e1g1", true, Move::CASTLING_SHORT, "g1", "f1", "h1", "a1",
         "castledWhite rookh1Moved whiteKingMoved"},
        {"e1c1", true, Move::CASTLING_LONG, "c1", "d1", "a1", "h1",
         "castledWhite rooka1Moved whiteKingMoved"},
        {"e8g8", false, Move::CASTLING_SHORT, "g8", "f8", "h8", "a8",
         "castledBlack rookh8Moved blackKingMoved"},
        {"e8c8", false, Move::CASTLING_LONG, "c8", "d8", "a8", "h8",
         "castledBlack rooka8Moved blackKingMoved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Board before = castlingBoard(c.whiteToMove);
        const std::string old = snapshot(before);
        const Move move(c.text, before);
        ASSERT_EQ(move.getCastling(), c.kind);
        const Board after = before.applyMove(move);
        const int king = c.whiteToMove ? F::WK : F::BK;
        const int rook = c.whiteToMove ? F::WR : F::BR;
        EXPECT_EQ(after.getFigure(squareOf(c.kingTo)), king);
        EXPECT_EQ(after.getFigure(squareOf(c.whiteToMove ? "e1" : "e8")), F::NONE);
        EXPECT_EQ(after.getFigure(squareOf(c.rookTo)), rook);
        EXPECT_EQ(after.getFigure(squareOf(c.rookFrom)), F::NONE);
        EXPECT_EQ(after.getFigure(squareOf(c.otherRook)), rook);
        EXPECT_EQ(flagsOf(after), c.flags);
        EXPECT_EQ(after.getWhiteToMove(), !c.whiteToMove);
        EXPECT_EQ(snapshot(before), old);
    }
}

TEST(MoveApplication, CastlingBranchFollowsKindAndSideNotThePiece) {
    // White to move, a short castling kind on a pawn move: White's rook is written on f1 over
    // the black knight there and h1 is emptied of the black rook.
    const Board odd = boardWith({{"e2", F::WP}, {"f1", F::BN}, {"h1", F::BR}}, true);
    const Board a = odd.applyMove(Move(squareOf("e2"), squareOf("g2"), Move::CASTLING_SHORT));
    EXPECT_EQ(a.toString(), Board(placementOf({{"g2", F::WP}, {"f1", F::WR}}), true).toString());
    EXPECT_EQ(flagsOf(a), "castledWhite rookh1Moved whiteKingMoved");

    // Black to move, the white king castles long by kind: Black's rook and rights are used.
    const Board wrong = castlingBoard(false);
    const Board b = wrong.applyMove(Move(4, 2, Move::CASTLING_LONG));
    EXPECT_EQ(b.getFigure(2), F::WK);
    EXPECT_EQ(b.getFigure(0), F::WR);
    EXPECT_EQ(b.getFigure(59), F::BR);
    EXPECT_EQ(b.getFigure(56), F::NONE);
    EXPECT_EQ(flagsOf(b), "castledBlack rooka8Moved whiteKingMoved blackKingMoved");
}

TEST(MoveApplication, PromotionByMoverRowAndLetter) {
    struct Case {
        Piece pawn;
        bool whiteToMove;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        // No letter, or one that names no promotion piece, gives a queen.
        {{"e7", F::WP}, true, "e7e8", F::WQ},
        {{"e7", F::WP}, true, "e7e8q", F::WQ},
        {{"e7", F::WP}, true, "e7e8k", F::WQ},
        {{"e7", F::WP}, true, "e7e8x", F::WQ},
        {{"e7", F::WP}, true, "e7e8n", F::WN},
        {{"e7", F::WP}, true, "e7e8N", F::WN},
        {{"e7", F::WP}, true, "e7e8r", F::WR},
        {{"e7", F::WP}, true, "e7e8B", F::WB},
        {{"e7", F::WP}, true, "e7d8n", F::WN},
        {{"e2", F::BP}, false, "e2e1", F::BQ},
        {{"e2", F::BP}, false, "e2e1Q", F::BQ},
        {{"e2", F::BP}, false, "e2e1n", F::BN},
        {{"e2", F::BP}, false, "e2e1R", F::BR},
        {{"e2", F::BP}, false, "e2f1b", F::BB},
        // Only the side to move and the row reached decide, whatever the pawn's colour.
        {{"e7", F::WP}, false, "e7e8", F::WP},
        {{"e2", F::BP}, true, "e2e1", F::BP},
        {{"d7", F::BP}, true, "d7d8", F::WQ},
        {{"d2", F::WP}, false, "d2d1n", F::BN},
        // A letter does nothing off the last row or for another piece.
        {{"e2", F::WP}, true, "e2e4n", F::WP},
        {{"e7", F::WR}, true, "e7e8n", F::WR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(c.whiteToMove ? " white" : " black") + " to move");
        const Board before = boardWith({c.pawn, {"d8", F::BN}, {"f1", F::WN}}, c.whiteToMove);
        const Move move(c.text, before);
        const Board after = before.applyMove(move);
        EXPECT_EQ(after.getFigure(move.getTo()), c.expected);
        EXPECT_EQ(after.getFigure(move.getFrom()), F::NONE);
    }
    // A move made from numbers carries no letter: a queen.
    const Board b = boardWith({{"b7", F::WP}}, true);
    EXPECT_EQ(b.applyMove(Move(squareOf("b7"), squareOf("b8"))).getFigure(squareOf("b8")), F::WQ);
}

// Only a real en passant takes the pawn beside: a pawn's diagonal step one row forward onto an
// empty square, right after the enemy pawn beside it stepped two rows from its start.
TEST(MoveApplication, OnlyARealEnPassantRemovesThePassedPawn) {
    struct Case {
        const char* name;
        std::initializer_list<Piece> pieces;
        // Who plays the first of `played`; the capture comes after them.
        bool whiteToMove;
        std::vector<const char*> played;
        const char* text;
        std::initializer_list<Piece> after;
    };
    const Case cases[] = {
        {"white takes towards a",
         {{"e5", F::WP}, {"d7", F::BP}},
         false,
         {"d7d5"},
         "e5d6",
         {{"d6", F::WP}}},
        {"white takes towards h",
         {{"e5", F::WP}, {"f7", F::BP}},
         false,
         {"f7f5"},
         "e5f6",
         {{"f6", F::WP}}},
        {"black takes", {{"d4", F::BP}, {"e2", F::WP}}, true, {"e2e4"}, "d4e3", {{"e3", F::BP}}},
        {"a-file pawn", {{"a4", F::BP}, {"b2", F::WP}}, true, {"b2b4"}, "a4b3", {{"b3", F::BP}}},
        // One move late: another move came between the double step and the capture.
        {"white one move late",
         {{"e5", F::WP}, {"d7", F::BP}, {"h2", F::WP}, {"a7", F::BP}},
         false,
         {"d7d5", "h2h3", "a7a6"},
         "e5d6",
         {{"d6", F::WP}, {"d5", F::BP}, {"h3", F::WP}, {"a6", F::BP}}},
        {"black one move late",
         {{"d4", F::BP}, {"e2", F::WP}, {"a7", F::BP}, {"h2", F::WP}},
         true,
         {"e2e4", "a7a6", "h2h3"},
         "d4e3",
         {{"e3", F::BP}, {"e4", F::WP}, {"a6", F::BP}, {"h3", F::WP}}},
        // A step backwards beside the pawn that has just stepped twice.
        {"white steps backwards",
         {{"e5", F::WP}, {"d7", F::BP}},
         false,
         {"d7d5"},
         "e5d4",
         {{"d4", F::WP}, {"d5", F::BP}}},
        {"black steps backwards",
         {{"d4", F::BP}, {"e2", F::WP}},
         true,
         {"e2e4"},
         "d4e5",
         {{"e5", F::BP}, {"e4", F::WP}}},
        // The pawn beside came by a three-row step, or a single one, not by a double step.
        {"after a three-row step",
         {{"e4", F::WP}, {"d7", F::BP}},
         false,
         {"d7d4"},
         "e4d5",
         {{"d5", F::WP}, {"d4", F::BP}}},
        {"after a single step",
         {{"e5", F::WP}, {"d6", F::BP}},
         false,
         {"d6d5"},
         "e5d6",
         {{"d6", F::WP}, {"d5", F::BP}}},
        // Nothing else is removed: not a piece that is no pawn, not an own pawn, not a pawn on
        // another row, not beside a capture, not beside a straight push or a bishop.
        {"knight beside",
         {{"e5", F::WP}, {"d7", F::BN}},
         false,
         {"d7d5"},
         "e5d6",
         {{"d6", F::WP}, {"d5", F::BN}}},
        {"own pawn beside",
         {{"e5", F::WP}, {"d5", F::WP}},
         true,
         {},
         "e5d6",
         {{"d6", F::WP}, {"d5", F::WP}}},
        {"pawn a row away",
         {{"e5", F::WP}, {"d7", F::BP}, {"d4", F::BP}},
         false,
         {"d7d5"},
         "e5d6",
         {{"d6", F::WP}, {"d4", F::BP}}},
        {"ordinary capture",
         {{"e5", F::WP}, {"d7", F::BP}, {"d6", F::BN}},
         false,
         {"d7d5"},
         "e5d6",
         {{"d6", F::WP}, {"d5", F::BP}}},
        {"straight push",
         {{"e5", F::WP}, {"d7", F::BP}},
         false,
         {"d7d5"},
         "e5e6",
         {{"e6", F::WP}, {"d5", F::BP}}},
        {"bishop",
         {{"e5", F::WB}, {"d7", F::BP}},
         false,
         {"d7d5"},
         "e5d6",
         {{"d6", F::WB}, {"d5", F::BP}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board before = afterMoves(Board(placementOf(c.pieces), c.whiteToMove), c.played);
        const Board after = before.applyMove(Move(c.text, before));
        EXPECT_EQ(after.toString(), Board(placementOf(c.after), true).toString());
    }
}

// Whole games from the initial position, each move read from its text and applied as the
// driver applies the opponent's moves.
TEST(MoveApplication, OpponentsGamesFromTheInitialPosition) {
    struct Case {
        const char* name;
        std::vector<std::string_view> moves;
        std::string board;
    };
    // White's a-pawn takes on b8 and promotes; Black's h-pawn takes on h1.
    const std::vector<std::string_view> white = {"a2a4", "b7b5", "a4b5", "a7a6",
                                                 "b5a6", "h7h6", "a6a7", "h6h5"};
    const std::vector<std::string_view> black = {"a2a3", "h7h5", "a3a4", "h5h4", "a4a5",
                                                 "h4h3", "a5a6", "h3g2", "a6b7"};
    auto then = [](std::vector<std::string_view> moves, std::string_view last) {
        moves.push_back(last);
        return moves;
    };
    auto whitePromoted = [](char piece) {
        return std::string("r") + piece +
               "bqkbnr\n..ppppp.\n........\n.......p\n........\n........\n.PPPPPPP\nRNBQKBNR\n";
    };
    auto blackPromoted = [](char piece) {
        return "rnbqkbnr\npPppppp.\n........\n........\n........\n........\n.PPPPP.P\nRNBQKBN" +
               std::string(1, piece) + "\n";
    };
    const Case cases[] = {
        // A pawn stepping diagonally forward onto an empty square takes the enemy pawn beside
        // its from-square only right after that pawn's double step.
        {"en passant by White",
         {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"},
         "rnbqkbnr\n.pp.pppp\np..P....\n........\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"en passant by Black",
         {"a2a3", "e7e5", "a3a4", "e5e4", "d2d4", "e4d3"},
         "rnbqkbnr\npppp.ppp\n........\n........\nP.......\n...p....\n.PP.PPPP\nRNBQKBNR\n"},
        {"no pawn beside",
         {"e2e4", "a7a6", "e4d5"},
         "rnbqkbnr\n.ppppppp\np.......\n...P....\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"own pawn beside stays",
         {"d2d4", "a7a6", "e2e4", "a6a5", "e4d5"},
         "rnbqkbnr\n.ppppppp\n........\np..P....\n...P....\n........\nPPP..PPP\nRNBQKBNR\n"},
        {"ordinary capture takes only its target",
         {"e2e4", "d7d5", "e4e5", "d8d6", "e5d6"},
         "rnb.kbnr\nppp.pppp\n...P....\n...p....\n........\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"a step backwards takes nothing",
         {"e2e4", "d7d4", "e4d3"},
         "rnbqkbnr\nppp.pppp\n........\n........\n...p....\n...P....\nPPPP.PPP\nRNBQKBNR\n"},
        {"beside a pawn that came by no double step",
         {"e2e4", "d7d4", "e4d5"},
         "rnbqkbnr\nppp.pppp\n........\n...P....\n...p....\n........\nPPPP.PPP\nRNBQKBNR\n"},
        {"White one move late",
         {"e2e4", "a7a6", "e4e5", "d7d5", "h2h3", "a6a5", "e5d6"},
         "rnbqkbnr\n.pp.pppp\n...P....\np..p....\n........\n.......P\nPPPP.PP.\nRNBQKBNR\n"},
        {"Black one move late",
         {"a2a3", "e7e5", "a3a4", "e5e4", "d2d4", "h7h6", "h2h3", "e4d3"},
         "rnbqkbnr\npppp.pp.\n.......p\n........\nP..P....\n...p...P\n.PP.PPP.\nRNBQKBNR\n"},
        // A fifth character q, r, b or n in either case picks the piece; none or any other is a
        // queen.
        {"White, no letter", then(white, "a7b8"), whitePromoted('Q')},
        {"White, q", then(white, "a7b8q"), whitePromoted('Q')},
        {"White, r", then(white, "a7b8r"), whitePromoted('R')},
        {"White, R", then(white, "a7b8R"), whitePromoted('R')},
        {"White, b", then(white, "a7b8b"), whitePromoted('B')},
        {"White, B", then(white, "a7b8B"), whitePromoted('B')},
        {"White, n", then(white, "a7b8n"), whitePromoted('N')},
        {"White, N", then(white, "a7b8N"), whitePromoted('N')},
        {"White, k is a queen", then(white, "a7b8k"), whitePromoted('Q')},
        {"White, x is a queen", then(white, "a7b8x"), whitePromoted('Q')},
        {"Black, no letter", then(black, "g2h1"), blackPromoted('q')},
        {"Black, n", then(black, "g2h1n"), blackPromoted('n')},
        {"Black, R", then(black, "g2h1R"), blackPromoted('r')},
        {"Black, b", then(black, "g2h1b"), blackPromoted('b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afterMoves(c.moves).toString(), c.board);
    }
}

TEST(MoveApplication, LeavingOrLandingOnHomeSquaresSpendsRights) {
    struct Case {
        const char* from;
        const char* to;
        const char* flags;
    };
    const Case cases[] = {
        // Leaving any of the six squares, whatever piece moves.
        {"e1", "e3", "whiteKingMoved"},
        {"e8", "e6", "blackKingMoved"},
        {"a1", "b3", "rooka1Moved"},
        {"a8", "b6", "rooka8Moved"},
        {"h1", "g3", "rookh1Moved"},
        {"h8", "g6", "rookh8Moved"},
        // Landing on a rook corner spends that corner's right: its rook has been taken.
        {"c3", "a1", "rooka1Moved"},
        {"c6", "a8", "rooka8Moved"},
        {"f3", "h1", "rookh1Moved"},
        {"f6", "h8", "rookh8Moved"},
        // From one home square to another spends both.
        {"a1", "h8", "rooka1Moved rookh8Moved"},
        // Landing on a king's square spends nothing.
        {"e3", "e1", ""},
        {"e6", "e8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + c.to);
        for (const bool whiteToMove : {true, false}) {
            // A knight on the from-square, a rook of the other colour on the target.
            const Board before = boardWith({{c.from, F::WN}, {c.to, F::BR}}, whiteToMove);
            const Board after = before.applyMove(Move(squareOf(c.from), squareOf(c.to)));
            EXPECT_EQ(flagsOf(after), c.flags);
            EXPECT_EQ(after.getFigure(squareOf(c.to)), F::WN);
            EXPECT_EQ(flagsOf(before), "");
        }
    }
    // Flags once set stay set through copies and later moves.
    const Board spent = boardWith({{"c3", F::WN}}, true, allMoved());
    const Board later = Board(spent).applyMove(Move(squareOf("c3"), squareOf("d5")));
    EXPECT_EQ(flagsOf(later),
              "castledWhite castledBlack rooka1Moved rooka8Moved rookh1Moved rookh8Moved "
              "whiteKingMoved blackKingMoved");
}

TEST(MoveApplication, SquaresOffTheBoardThrowAndChangeNothing) {
    const Board b = afterMoves({"e2e4"});
    const std::string old = snapshot(b);
    const auto id = b.hashCode();
    const std::vector<Move> bad{Move(-1, 12),    Move(12, -1),    Move(64, 12),
                                Move(12, 64),    Move(0, 1000),   Move("z9a1", b),
                                Move("a1a9", b), Move("A1a1", b), Move("e2e0", b)};
    for (const Move& m : bad) {
        EXPECT_THROW(b.applyMove(m), std::out_of_range) << m.getFrom() << "-" << m.getTo();
        EXPECT_EQ(snapshot(b), old);
        EXPECT_EQ(b.hashCode(), id);
    }
    // Text outside a..h and 1..8 whose arithmetic lands on the board names that square.
    const Board odd = b.applyMove(Move("i1i3", b));
    EXPECT_EQ(odd.getFigure(squareOf("a2")), F::NONE);
    EXPECT_EQ(odd.getFigure(squareOf("a4")), F::WP);
}

TEST(MoveApplication, OddMovesKeepMailboxSetsAndMaterialInAgreement) {
    const Board odd = boardWith({{"e2", F::WK},
                                 {"g2", F::BN},
                                 {"h2", F::WR},
                                 {"b7", F::BP},
                                 {"c5", F::WP},
                                 {"d5", F::BP},
                                 {"e8", F::BK},
                                 {"h8", F::BR}},
                                true);
    struct Case {
        const char* name;
        Move move;
    };
    const Case cases[] = {
        {"onto its own square", Move(squareOf("h2"), squareOf("h2"))},
        {"from an empty square", Move(squareOf("a1"), squareOf("g2"))},
        {"own piece taken", Move(squareOf("h2"), squareOf("e2"))},
        {"castling away from home", Move(squareOf("e2"), squareOf("g2"), Move::CASTLING_SHORT)},
        {"long castling with nothing there",
         Move(squareOf("e8"), squareOf("c8"), Move::CASTLING_LONG)},
        {"en passant", Move(squareOf("c5"), squareOf("d6"))},
        {"enemy pawn to the mover's last row", Move(squareOf("b7"), squareOf("b8"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(odd.isConsistent());
        EXPECT_TRUE(odd.applyMove(c.move).isConsistent());
    }
    EXPECT_TRUE(afterMoves(Board(), {"e2e4", "d7d5", "e4d5", "d8d5", "g1f3", "c8g4", "f1e2", "b8c6",
                                     "e1g1", "e8c8"})
                    .isConsistent());
}

TEST(BoardIdentity, EveryCopyAndEveryResultHasItsOwnNumber) {
    const Board first;
    const Board same;
    EXPECT_NE(first.hashCode(), same.hashCode());
    const auto id = first.hashCode();
    const Board copy(first);
    EXPECT_NE(copy.hashCode(), id);
    EXPECT_EQ(first.hashCode(), id);

    Board assigned = afterMoves({"d2d4"});
    const auto before = assigned.hashCode();
    assigned = first;
    EXPECT_NE(assigned.hashCode(), before);
    EXPECT_NE(assigned.hashCode(), id);
    EXPECT_EQ(snapshot(assigned), snapshot(first));

    // A game's worth of boards kept alive together: each applyMove result (held where it was
    // made, with no copy), the same move applied a second time, and a copy of each result.
    std::vector<std::unique_ptr<Board>> alive;
    alive.push_back(std::make_unique<Board>());
    const char* game[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1", "g8f6"};
    for (const char* text : game) {
        const Board& last = *alive.back();
        const Move m(text, last);
        const auto lastId = last.hashCode();
        auto again = std::unique_ptr<Board>(new Board(last.applyMove(m)));
        auto result = std::unique_ptr<Board>(new Board(last.applyMove(m)));
        auto copy = std::make_unique<Board>(*result);
        EXPECT_EQ(snapshot(*copy), snapshot(*result));
        EXPECT_EQ(last.hashCode(), lastId);
        alive.push_back(std::move(again));
        alive.push_back(std::move(copy));
        alive.push_back(std::move(result));
    }
    std::set<std::uint64_t> numbers;
    for (const auto& b : alive) {
        numbers.insert(b->hashCode());
    }
    EXPECT_EQ(numbers.size(), alive.size());
}

}  // namespace
}  // namespace ostrel::test
