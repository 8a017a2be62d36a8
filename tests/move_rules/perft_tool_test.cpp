// The perft tool's output line by line against counts made with the reference list and rule,
// its refusal of moves that are not legal, and its usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "move_rules/Reference.h"
#include "ostrel/protocol/FenReader.h"
#include "support/Boards.h"
#include "support/EngineProcess.h"

namespace ostrel::test {
namespace {

// The tool's expected output: each root move the rule keeps, in list order, then the total.
std::string expectedOutput(const Board& start, const std::vector<std::string>& moves, int depth,
                           bool pseudo) {
    const Board board = afterMoves(start, moves);
    std::string out;
    std::uint64_t total = 0;
    for (const Move& m : referenceMoves(board)) {
        const Board child = board.applyMove(m);
        if (!pseudo && referenceLeavesKingAttacked(child)) {
            continue;
        }
        const std::uint64_t n = depth <= 1 ? 1 : referencePerft(child, depth - 1, pseudo);
        out += m.toString() + ": " + std::to_string(n) + "\n";
        total += n;
    }
    return out + "total: " + std::to_string(total) + "\n";
}

TEST(PerftTool, CountsPerRootMoveMatchTheReference) {
    struct Case {
        const char* name;
        int depth;
        bool pseudo;
        std::vector<std::string> moves;
        // The start position, when it is not the initial one.
        std::string fen = "";
    };
    const Case cases[] = {
        {"initial position", 2, false, {}},
        {"after 1.e4 e5", 3, false, {"e2e4", "e7e5"}},
        {"after 1.e4 e5, pseudo-legal", 3, true, {"e2e4", "e7e5"}},
        {"after castling", 2, false, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"}},
        {"after the opponent's en passant", 2, false, {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}},
        {"after an under-promotion",
         2,
         false,
         {"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "b8a6", "c6b7", "a6c5", "b7a8n"}},
        {"black in check", 3, false, {"e2e4", "f7f6", "d1h5"}},
        // Pinned pieces, checks and king moves one ply above the leaves, where the tool counts
        // the moves without making them.
        {"pins and castling",
         3,
         false,
         {},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"pins, pseudo-legal",
         2,
         true,
         {},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"rook and pawns", 4, false, {}, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
        {"white in check",
         3,
         false,
         {},
         "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {"double check", 3, false, {}, "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        if (c.pseudo) {
            args.push_back("--pseudo");
        }
        Board start;
        if (!c.fen.empty()) {
            args.push_back("--fen");
            args.push_back(c.fen);
            const FenReader::Result read = FenReader::read(c.fen);
            ASSERT_TRUE(read.board.has_value()) << read.error;
            start = *read.board;
        }
        args.push_back(std::to_string(c.depth));
        args.insert(args.end(), c.moves.begin(), c.moves.end());
        const ProcessResult run = runProcess(OSTREL_PERFT_PATH, args, "");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, expectedOutput(start, c.moves, c.depth, c.pseudo));
    }
}

TEST(PerftTool, InitialPositionDepthOnePrintsTheTwentyMovesInListOrder) {
    const ProcessResult run = runProcess(OSTREL_PERFT_PATH, {"1"}, "");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out,
              "b1c3: 1\nb1a3: 1\ng1h3: 1\ng1f3: 1\na2a3: 1\na2a4: 1\nb2b3: 1\nb2b4: 1\nc2c3: 1\n"
              "c2c4: 1\nd2d3: 1\nd2d4: 1\ne2e3: 1\ne2e4: 1\nf2f3: 1\nf2f4: 1\ng2g3: 1\ng2g4: 1\n"
              "h2h3: 1\nh2h4: 1\ntotal: 20\n");
}

// A move that is not legal where it is played is named, with the moves before it, and nothing
// is counted.
TEST(PerftTool, MoveNotLegalWhereItIsPlayedIsRejected) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"2", "e2e5"}, "e2e5 is not a legal move in the initial position"},
        {{"1", "e7e5"}, "e7e5 is not a legal move in the initial position"},
        {{"1", "e2e4x"}, "e2e4x is not a legal move in the initial position"},
        {{"1", "e2e4q"}, "e2e4q is not a legal move in the initial position"},
        {{"1", "e2e4", "e2e4"}, "e2e4 is not a legal move after e2e4"},
        {{"3", "e2e4", "e7e5", "e1g1"}, "e1g1 is not a legal move after e2e4 e7e5"},
        // Black is in check from the queen on h5.
        {{"1", "e2e4", "f7f6", "d1h5", "a7a6"}, "a7a6 is not a legal move after e2e4 f7f6 d1h5"},
        // Without the double step just before it, e5d6 takes nothing en passant.
        {{"1", "e2e4", "d7d5", "e4e5", "a7a6", "e5d6"},
         "e5d6 is not a legal move after e2e4 d7d5 e4e5 a7a6"},
        {{"--pseudo", "2", "b1b3"}, "b1b3 is not a legal move in the initial position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = runProcess(OSTREL_PERFT_PATH, c.args, "");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, std::string("ostrel-perft: ") + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(PerftTool, BadArgumentsGiveUsageAndFailure) {
    const std::vector<std::vector<std::string>> bad{
        {},           {"0"},         {"-1"},          {"two"},
        {"3x"},       {""},          {"--pseudo"},    {"--pseudo", "x"},
        {"2", "e2e"}, {"2", "z9a1"}, {"2", "e2e4e5"}, {"2", "e2e4", "e7"},
    };
    for (const auto& args : bad) {
        std::string shown;
        for (const std::string& a : args) {
            shown += " '" + a + "'";
        }
        SCOPED_TRACE("ostrel-perft" + shown);
        const ProcessResult run = runProcess(OSTREL_PERFT_PATH, args, "");
        ASSERT_FALSE(run.timedOut);
        EXPECT_NE(run.exitStatus, 0);
        EXPECT_NE(run.exitStatus, -1) << "ended by signal " << run.signal;
        EXPECT_NE(run.err.find("usage: ostrel-perft"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace ostrel::test
