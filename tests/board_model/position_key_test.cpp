// The position key: the key carried move by move equals the key computed from scratch, equal
// positions share a key whatever the road to them, and what the key must tell apart it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ostrel/board/PositionKey.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/rules/FullRules.h"
#include "support/Boards.h"

namespace ostrel::test {
namespace {

// The legal moves under the whole rules.
std::vector<Move> legalMoves(const Board& board) {
    std::vector<Move> moves;
    auto collect = [&](const Move& m) {
        if (FullRules::isLegalAfter(board.applyMove(m))) {
            moves.push_back(m);
        }
        return true;
    };
    FullRules().visitMoves(board, collect);
    return moves;
}

TEST(PositionKey, CarriedMoveByMoveEqualsScratchOverRandomGames) {
    // Starts rich in castlings, en passant chances and promotions.
    const std::vector<Board> starts = {
        Board(),
        fenBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
        fenBoard("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
        fenBoard("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
        fenBoard("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"),
    };
    std::mt19937 rng(25);
    int castlings = 0;
    int enPassants = 0;
    int promotions = 0;
    for (int game = 0; game < 200; ++game) {
        Board board = starts[static_cast<std::size_t>(game) % starts.size()];
        std::uint64_t key = PositionKey::of(board);
        std::string line;
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<Move> moves = legalMoves(board);
            if (moves.empty()) {
                break;
            }
            // The rare moves are taken whenever they come up in every other game, so that the
            // games hold many of them.
            std::vector<Move> rare;
            for (const Move& m : moves) {
                if (m.getCastling() != Move::NO_CASTLING || board.takesEnPassant(m)) {
                    rare.push_back(m);
                }
            }
            const Move m = !rare.empty() && game % 2 == 0 ? rare[rng() % rare.size()]
                                                          : moves[rng() % moves.size()];
            castlings += m.getCastling() != Move::NO_CASTLING ? 1 : 0;
            enPassants += board.takesEnPassant(m) ? 1 : 0;
            promotions += board.promotes(m) ? 1 : 0;
            line += ' ' + m.toText(board);
            const Board next = board.applyMove(m);
            key = PositionKey::after(key, board, m, next);
            ASSERT_EQ(key, PositionKey::of(next)) << "game " << game << ":" << line;
            board = next;
        }
    }
    // The games went through every kind of move that touches more than two squares.
    EXPECT_GT(castlings, 20);
    EXPECT_GT(enPassants, 20);
    EXPECT_GT(promotions, 100);
}

TEST(PositionKey, EqualPositionsByDifferentRoadsShareTheKey) {
    const Board a = afterMoves({"g1f3", "g8f6", "b1c3", "b8c6"});
    const Board b = afterMoves({"b1c3", "b8c6", "g1f3", "g8f6"});
    EXPECT_EQ(PositionKey::of(a), PositionKey::of(b));
    // Knights out and back: the initial position again.
    EXPECT_EQ(PositionKey::of(afterMoves({"g1f3", "g8f6", "f3g1", "f6g8"})),
              PositionKey::of(Board()));
    EXPECT_NE(a.hashCode(), b.hashCode());
}

TEST(PositionKey, TellsApartSideCastlingRightsAndEnPassant) {
    struct Case {
        const char* name;
        const char* fenA;
        const char* fenB;
    };
    const Case cases[] = {
        {"side to move", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"a castling right", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "r3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(PositionKey::of(fenBoard(c.fenA)), PositionKey::of(fenBoard(c.fenB))) << c.name;
    }
    // A double step that no pawn can answer en passant leaves the same position as any other
    // road to it.
    EXPECT_EQ(PositionKey::of(fenBoard("4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1")),
              PositionKey::of(fenBoard("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1")));
}

}  // namespace
}  // namespace ostrel::test
