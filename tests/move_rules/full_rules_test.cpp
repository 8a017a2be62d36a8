// The moves under the whole rules of chess: the standard perft counts of the six positions
// every generator is checked on, and the rules that the generator's own list leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ostrel/protocol/FenReader.h"
#include "ostrel/rules/FullRules.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

std::vector<std::string> moveTexts(const Board& board) {
    std::vector<std::string> texts;
    auto collect = [&](const Move& m) {
        if (FullRules::isLegalAfter(board.applyMove(m))) {
            texts.push_back(m.toText(board));
        }
        return true;
    };
    FullRules().visitMoves(board, collect);
    return texts;
}

TEST(FullRules, PerftOfTheStandardPositions) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<std::uint64_t> counts;  // from depth 1
    };
    const Case cases[] = {
        {"initial",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {20, 400, 8902, 197281}},
        {"kiwipete",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         {48, 2039, 97862}},
        {"position 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"position 4",
         "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
         {6, 264, 9467, 422333}},
        {"position 5",
         "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
         {44, 1486, 62379}},
        {"position 6",
         "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
         {46, 2079, 89890}},
    };
    const FullRules rules;
    for (const Case& c : cases) {
        const Board board = fenBoard(c.fen);
        for (std::size_t depth = 1; depth <= c.counts.size(); ++depth) {
            EXPECT_EQ(rules.perft(board, static_cast<int>(depth)), c.counts[depth - 1])
                << c.name << " at depth " << depth;
        }
    }
}

TEST(FullRules, ListsEnPassantAndEveryPromotionPiece) {
    // After d7d5 the e5 pawn may take en passant; the pawn on b7 promotes four ways, straight
    // and taking on a8.
    const std::vector<std::string> moves =
        moveTexts(fenBoard("r3k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    for (const char* expected :
         {"e5d6", "b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"}) {
        EXPECT_NE(std::find(moves.begin(), moves.end(), expected), moves.end()) << expected;
    }
    // A pawn's promotions come in the order queen, rook, bishop, knight.
    const auto queen = std::find(moves.begin(), moves.end(), "b7b8q");
    ASSERT_LE(queen + 4, moves.end());
    EXPECT_EQ(std::vector<std::string>(queen, queen + 4),
              (std::vector<std::string>{"b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
    // En passant only right after the double step, and not when it exposes the king.
    const std::vector<std::string> late = moveTexts(fenBoard("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(std::find(late.begin(), late.end(), "e5d6"), late.end());
    const std::vector<std::string> pinned =
        moveTexts(fenBoard("4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1"));
    EXPECT_EQ(std::find(pinned.begin(), pinned.end(), "e5d6"), pinned.end());
}

TEST(FullRules, MateAndStalemateHaveNoLegalMove) {
    const FullRules rules;
    const Board mated = fenBoard("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1");
    const Board stalemated = fenBoard("k7/8/1Q6/2K5/8/8/8/8 b - - 0 1");
    EXPECT_FALSE(rules.hasLegalMove(mated));
    EXPECT_TRUE(FullRules::inCheck(mated));
    EXPECT_FALSE(rules.hasLegalMove(stalemated));
    EXPECT_FALSE(FullRules::inCheck(stalemated));
    EXPECT_TRUE(rules.hasLegalMove(Board()));
}

}  // namespace
}  // namespace ostrel::test
