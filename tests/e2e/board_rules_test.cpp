// The engine's board following the opponent's moves, seen through "print" after moves in force
// mode: en passant, under-promotion, and castling rights lost by a rook taken on its corner.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

// "new", "force", the moves, then the given tail.
std::string forcedGame(const std::string& moves, const std::string& tail) {
    std::string input = "new\nforce\n";
    std::istringstream words(moves);
    for (std::string move; words >> move;) {
        input += move + "\n";
    }
    return input + tail;
}

std::size_t moveCount(const std::string& moves) {
    std::istringstream words(moves);
    std::size_t n = 0;
    for (std::string move; words >> move;) {
        ++n;
    }
    return n;
}

struct PrintedCase {
    std::string name;
    std::string moves;
    std::string board;
};

void PrintTo(const PrintedCase& c, std::ostream* os) {
    *os << c.moves;
}

class PrintedAfterMoves : public testing::TestWithParam<PrintedCase> {};

TEST_P(PrintedAfterMoves, BoardIsAsPlayed) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, forcedGame(GetParam().moves, "print\n"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> expected(moveCount(GetParam().moves), ID);
    expected.push_back(GetParam().board);
    EXPECT_TRUE(outputIs(run.out, expected));
}

std::string name(const testing::TestParamInfo<PrintedCase>& info) {
    return info.param.name;
}

// A pawn stepping diagonally onto an empty square takes the enemy pawn beside its from-square,
// and only an enemy pawn.
INSTANTIATE_TEST_SUITE_P(
    EnPassant, PrintedAfterMoves,
    testing::Values(PrintedCase{"ByWhite", "e2e4 a7a6 e4e5 d7d5 e5d6",
                                boardText({"rnbqkbnr", ".pp.pppp", "p..P....", "........",
                                           "........", "........", "PPPP.PPP", "RNBQKBNR"})},
                    PrintedCase{"ByBlack", "a2a3 e7e5 a3a4 e5e4 d2d4 e4d3",
                                boardText({"rnbqkbnr", "pppp.ppp", "........", "........",
                                           "P.......", "...p....", ".PP.PPPP", "RNBQKBNR"})},
                    PrintedCase{"NoPawnBeside", "e2e4 a7a6 e4d5",
                                boardText({"rnbqkbnr", ".ppppppp", "p.......", "...P....",
                                           "........", "........", "PPPP.PPP", "RNBQKBNR"})},
                    PrintedCase{"OwnPawnBesideStays", "d2d4 a7a6 e2e4 a6a5 e4d5",
                                boardText({"rnbqkbnr", ".ppppppp", "........", "p..P....",
                                           "...P....", "........", "PPP..PPP", "RNBQKBNR"})},
                    PrintedCase{"OrdinaryCaptureTakesOnlyItsTarget", "e2e4 d7d5 e4e5 d8d6 e5d6",
                                boardText({"rnb.kbnr", "ppp.pppp", "...P....", "...p....",
                                           "........", "........", "PPPP.PPP", "RNBQKBNR"})}),
    name);

// White's a-pawn takes on b8 and promotes; Black's h-pawn takes on h1.
const std::string WHITE_PROMOTES = "a2a4 b7b5 a4b5 a7a6 b5a6 h7h6 a6a7 h6h5 a7b8";
const std::string BLACK_PROMOTES = "a2a3 h7h5 a3a4 h5h4 a4a5 h4h3 a5a6 h3g2 a6b7 g2h1";

std::string whitePromoted(char piece) {
    const std::string rank8 = std::string("r") + piece + "bqkbnr";
    return boardText({rank8.c_str(), "..ppppp.", "........", ".......p", "........", "........",
                      ".PPPPPPP", "RNBQKBNR"});
}

std::string blackPromoted(char piece) {
    const std::string rank1 = std::string("RNBQKBN") + piece;
    return boardText({"rnbqkbnr", "pPppppp.", "........", "........", "........", "........",
                      ".PPPPP.P", rank1.c_str()});
}

// A fifth character q, r, b or n in either case picks the piece; none or any other is a queen.
INSTANTIATE_TEST_SUITE_P(
    Promotion, PrintedAfterMoves,
    testing::Values(PrintedCase{"WhiteNoLetter", WHITE_PROMOTES, whitePromoted('Q')},
                    PrintedCase{"WhiteQ", WHITE_PROMOTES + "q", whitePromoted('Q')},
                    PrintedCase{"WhiteR", WHITE_PROMOTES + "r", whitePromoted('R')},
                    PrintedCase{"WhiteUpperR", WHITE_PROMOTES + "R", whitePromoted('R')},
                    PrintedCase{"WhiteB", WHITE_PROMOTES + "b", whitePromoted('B')},
                    PrintedCase{"WhiteUpperB", WHITE_PROMOTES + "B", whitePromoted('B')},
                    PrintedCase{"WhiteN", WHITE_PROMOTES + "n", whitePromoted('N')},
                    PrintedCase{"WhiteUpperN", WHITE_PROMOTES + "N", whitePromoted('N')},
                    PrintedCase{"WhiteKingLetterIsQueen", WHITE_PROMOTES + "k", whitePromoted('Q')},
                    PrintedCase{"WhiteOtherIsQueen", WHITE_PROMOTES + "x", whitePromoted('Q')},
                    PrintedCase{"BlackNoLetter", BLACK_PROMOTES, blackPromoted('q')},
                    PrintedCase{"BlackN", BLACK_PROMOTES + "n", blackPromoted('n')},
                    PrintedCase{"BlackUpperR", BLACK_PROMOTES + "R", blackPromoted('r')},
                    PrintedCase{"BlackB", BLACK_PROMOTES + "b", blackPromoted('b')}),
    name);

// The engine's reply to "go" after the moves.
std::string replyAfter(const std::string& moves) {
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, forcedGame(moves, "go\n"));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = splitWithTail(run.out);
    // The identity numbers of the forced moves, the node count, then the reply.
    const std::size_t at = moveCount(moves) + 1;
    return lines.size() > at ? lines[at] : "(no reply) " + run.out;
}

// A rook taken on its corner square takes that side's castling right with it, even when
// another rook later stands on the corner. The engine castles in the same opening when the
// rook is still there, so it would here too if the right had stayed.
TEST(CastlingRights, RookCapturedOnItsCornerEndsCastlingThatSide) {
    struct Case {
        const char* kept;
        const char* captured;
        const char* castling;
    };
    const Case cases[] = {
        // Black, short: a white bishop takes on h8, the a8 rook retakes there.
        {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 d2d3", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 c1h8 a8h8 d2d3",
         "move e8g8"},
        // White, long: a black bishop takes on a1, the h1 rook retakes there.
        {"d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7",
         "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 f5a1 h1a1 d8d7", "move e1c1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replyAfter(c.kept), c.castling) << c.kept;
        EXPECT_NE(replyAfter(c.captured), c.castling) << c.captured;
    }
}

}  // namespace
}  // namespace ostrel::test
