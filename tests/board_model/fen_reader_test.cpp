// Reading positions from FEN text: the board, side, castling rights and en passant square it
// gives, and the reason it gives for every kind of text it refuses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

// The castling moves the generator lists for the side to move, as text such as "e1g1".
std::string castlingMoves(const Board& board) {
    // The moves keep the order in which the generator lists them, so the expected strings below
    // also fix short castling before long. A position with no castling move gives an empty string.
    std::string found;
    for (const Move move : MoveGenerator().generateMoves(board)) {
        if (move.getCastling() != Move::NO_CASTLING) {
            if (!found.empty()) {
                found += ' ';
            }
            found += move.toString();
        }
    }
    return found;
}

// A refusal is recorded here with the text and the reason, and a default Board is handed back, so
// the caller never dereferences an empty result. Its later checks then run on that default board
// and may report failures of their own, or pass by chance; the first failure is the one to read.
Board readOrFail(std::string_view fen) {
    const FenReader::Result result = FenReader::read(fen);
    EXPECT_TRUE(result.board) << fen << ": " << result.error;
    return result.board ? *result.board : Board();
}

TEST(FenReader, ReadsTheInitialPosition) {
    const Board b = readOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(b.toString(), INITIAL_BOARD_TEXT);
    EXPECT_TRUE(b.getWhiteToMove());
    // Full rights must leave the same history state as a newly made Board, not merely one that
    // allows the same moves.
    EXPECT_EQ(b.getHistoryBits(), Board().getHistoryBits());
    // A "-" in the en passant field means that no previous move is known, so none may be made up.
    EXPECT_FALSE(b.getLastMove());
}

TEST(FenReader, ReadsPlacementAndSideWithOrWithoutMoveCounters) {
    // A middle-game position of a real game (after 1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6
    // 5. Nc3 a6), Black to move in the second case, counters left out in the third.
    const std::string text =
        "rnbqkb.r\n.p..pppp\np..p.n..\n........\n...NP...\n..N.....\nPPP..PPP\nR.BQKB.R\n";
    // The third text also separates its fields with runs of three and two spaces, so a run must
    // count as one separator. If each space ended a field, the empty fields would push the count
    // past six and the text would be refused.
    for (const std::string_view fen :
         {"rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
          "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 3 12",
          "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R   w   KQkq  -"}) {
        const Board b = readOrFail(fen);
        EXPECT_EQ(b.toString(), text) << fen;
        // The expected side is taken from the text itself. A placement holds no spaces, so " b "
        // can match only the side field: the second text gives Black, and the other two give
        // White.
        EXPECT_EQ(b.getWhiteToMove(), fen.find(" b ") == std::string_view::npos) << fen;
    }
}

TEST(FenReader, AllowsCastlingExactlyWhereTheRightsSay) {
    // Kings and rooks at home with nothing between them, no piece attacking: every castling
    // the rights allow is generated, and no other.
    struct Case {
        const char* rights;
        const char* white;
        const char* black;
    };
    // "Qk" gives each side a different single right, which would show up a reader that mixes up
    // the colours or the wings: White may only play e1c1 and Black only e8g8.
    for (const Case& c : {Case{"KQkq", "e1g1 e1c1", "e8g8 e8c8"}, Case{"K", "e1g1", ""},
                          Case{"Qk", "e1c1", "e8g8"}, Case{"q", "", "e8c8"}, Case{"-", "", ""}}) {
        // The generator lists moves for the side to move only, so each set of rights is read twice
        // to see both halves of it.
        for (const char* side : {"w", "b"}) {
            const std::string fen = std::string("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R ") + side +
                                    " " + c.rights + " - 0 1";
            const Board b = readOrFail(fen);
            // castlingMoves returns a std::string, so this compares characters and not the
            // addresses of the two literals.
            EXPECT_EQ(castlingMoves(b), std::string(side) == "w" ? c.white : c.black) << fen;
            // Having no right to castle is not the same as having castled. Even with "-" both
            // flags stay false, since the text says nothing of how the rights were lost.
            EXPECT_FALSE(b.getCastledWhite()) << fen;
            EXPECT_FALSE(b.getCastledBlack()) << fen;
        }
    }
}

// The field names the square that was stepped over, and the reader turns it into the move around
// it: one row back and one row on, in the direction of the side that has just moved. With Black to
// move, e3 becomes e2e4; with White to move, e6 becomes e7e5.
TEST(FenReader, RecordsTheEnPassantSquareAsTheOpponentsDoubleStep) {
    struct Case {
        const char* fen;
        const char* lastMove;
        const char* capture;
        const char* taken;
    };
    for (const Case& c : {Case{"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
                               "e2e4", "d4e3", "e4"},
                          Case{"rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",
                               "e7e5", "d5e6", "e5"},
                          Case{"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", "a2a4", "b4a3", "a4"},
                          Case{"4k3/8/8/6pP/8/8/8/4K3 w - g6 0 1", "g7g5", "h5g6", "g5"}}) {
        const Board b = readOrFail(c.fen);
        // The next line dereferences the last move, so a missing one has to end the test here.
        ASSERT_TRUE(b.getLastMove()) << c.fen;
        EXPECT_EQ(b.getLastMove()->toString(), c.lastMove) << c.fen;
        // The capture takes the pawn that has just stepped past.
        const Board after = b.applyMove(Move(c.capture, b));
        // The pawn taken does not stand on the square the capture goes to: d4e3 must empty e4.
        // That happens only if the board knows the last move, so this proves the recorded double
        // step is really used.
        EXPECT_EQ(after.getFigure(Position::getPosition(c.taken)), Figure::NONE) << c.fen;
    }
}

TEST(FenReader, RefusesBadTextWithItsReason) {
    // The reason is only a part of the expected message, so the wording around it can change
    // without breaking the case.
    struct Case {
        const char* fen;
        const char* reason;
    };
    // Rows are numbered as on the board, not in reading order: the short second group is row 7 and
    // the overlong last one is row 1. Where a king is missing or doubled, or a pawn stands in a
    // corner, the castling field leaves out the rights that this would also break, so one rule
    // alone is at fault. The last three cases each spoil one square of a double step: d4 holds a
    // black pawn instead of a white one, e3 is occupied, and e2 is not empty.
    const Case cases[] = {
        {"", "4 to 6 fields, not 0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "4 to 6 fields, not 3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", "not 7"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "8 rows of 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 rows"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "row 7"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "\"9\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", "row 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKXNR w KQkq - 0 1", "\"X\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", "side to move \"W\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "counter \"x\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1", "counter \"-1\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKq - 0 1", "castling field \"KKq\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "castling field"},
        // Quoted text never carries a line break into the reason.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K\x7fq - 0 1", "\"K\\x7fq\""},
        // Any character coded 32 or less separates fields.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K\rmove - 0 1", "not 7"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
         "castling right K needs the king on e1 and a rook on h1"},
        {"rnbq1bnr/ppppkppp/8/8/8/8/PPPPPPPP/RNBQKBNR w q - 0 1",
         "castling right q needs the king on e8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1", "0 white and 1 black kings"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1", "2 white and 1 black kings"},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "1 white and 0 black kings"},
        {"rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1", "a pawn stands on h8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/pNBQKBNR w Kkq - 0 1", "a pawn stands on a1"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move, Black, is in check"},
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "the side not to move, White, is in check"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 3", "square on row 3"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 3", "square on row 6"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e33 0 3", "\"e33\""},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 3", "not just passed"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3 0 3", "not just passed"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPPNPPP/RNBQKB1R b KQkq e3 0 3", "not just passed"},
    };
    for (const Case& c : cases) {
        const FenReader::Result result = FenReader::read(c.fen);
        EXPECT_FALSE(result.board) << c.fen;
        EXPECT_FALSE(result.error.empty()) << c.fen;
        EXPECT_NE(result.error.find(c.reason), std::string::npos)
            << c.fen << " gave: " << result.error;
        // Checked for every case, so a reason always fits on one line, even when the text itself
        // contains a carriage return.
        EXPECT_EQ(result.error.find_first_of("\r\n"), std::string::npos) << result.error;
    }
    // The side to move may be in check.
    EXPECT_TRUE(FenReader::read("4k3/4R3/8/8/8/8/8/4K3 b - - 0 1").board);
}

}  // namespace
}  // namespace ostrel::test
