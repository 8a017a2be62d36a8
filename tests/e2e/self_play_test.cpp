// The engine playing both sides for 100 "go" lines: every move it announces is valid on its own
// board, replayed here from its output, and its board at the end is the replayed one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/EngineRun.h"
#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Move.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

bool hasValidMove(const Board& board, AdvancedMoveValidator& validator) {
    const MoveList moves = MoveGenerator().generateMoves(board);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (validator.isValid(board, moves[i])) {
            return true;
        }
    }
    return false;
}

bool promotes(const Board& board, const Move& move) {
    const int piece = board.getFigure(move.getFrom());
    const int row = move.getTo() / Board::LEN;
    return (piece == Figure::WP && row == 7) || (piece == Figure::BP && row == 0);
}

TEST(SelfPlay, HundredGoLinesGiveOnlyValidMoves) {
    constexpr int GOES = 100;
    std::string input = "new\n";
    for (int i = 0; i < GOES; ++i) {
        input += "go\n";
    }
    input += "print\nquit\n";
    TempDir tmp;
    const ProcessResult run = runEngine(tmp, input);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 0);

    const std::vector<std::string> lines = splitWithTail(run.out);
    std::size_t at = 0;
    auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : "(missing)"; };

    Board board;
    AdvancedMoveValidator validator;
    std::uint64_t lastCount = 0;
    std::string lastId;
    int moves = 0;
    for (int go = 1; go <= GOES; ++go) {
        SCOPED_TRACE("go " + std::to_string(go));
        // The node count runs on from search to search; every search counts its root.
        const std::string count = next();
        ASSERT_TRUE(isDecimal(count) && count[0] != '-') << count;
        const std::uint64_t nodes = std::stoull(count);
        EXPECT_GT(nodes, lastCount);
        lastCount = nodes;

        const std::string reply = next();
        if (reply == "resign") {
            // The game is over: the side to move has no valid move left.
            EXPECT_FALSE(hasValidMove(board, validator)) << board.toString();
            EXPECT_EQ(next(),
                      board.getWhiteToMove() ? "0-1 {White resigns}" : "1-0 {Black resigns}");
            continue;
        }
        ASSERT_EQ(reply.rfind("move ", 0), 0u) << reply;
        const std::string text = reply.substr(5);
        ASSERT_TRUE(text.size() == 4 || text.size() == 5) << text;
        const Move move(text, board);
        ASSERT_TRUE(validator.isValid(board, move)) << text << " on\n" << board.toString();
        // A promotion is written with its piece, always a queen; no other move has a fifth letter.
        EXPECT_EQ(text.size() == 5, promotes(board, move)) << text;
        if (text.size() == 5) {
            EXPECT_EQ(text[4], 'q') << text;
        }
        board = board.applyMove(move);
        ++moves;

        const std::string id = next();
        ASSERT_TRUE(isDecimal(id)) << id;
        EXPECT_NE(id, lastId);
        lastId = id;
    }
    EXPECT_GT(moves, 0);
    EXPECT_EQ(next(), board.toString()) << "the engine's board differs from the replayed game";
    EXPECT_EQ(next(), "");
    EXPECT_EQ(at, lines.size()) << run.out;
}

}  // namespace
}  // namespace ostrel::test
