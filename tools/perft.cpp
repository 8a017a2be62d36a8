// Counts the leaves of the move tree, the standard proof of a move generator.
//
//   ostrel-perft [--pseudo | --full-rules] [--fen FEN] DEPTH [MOVE...]
//   ostrel-perft --version
//   ostrel-perft --help
//
// The moves are coordinate texts applied from the initial position (or the FEN's) exactly as
// the engine applies an opponent's moves; each must be legal where it is played, an opponent's
// en passant capture included. Each root move's count is printed in generation order, then the
// total. Legal mode counts the moves the validator accepts; --pseudo the generator's raw list;
// --full-rules the legal moves under the whole rules of chess (en passant and all four
// promotion pieces), which gives the standard perft figures.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/Version.h"
#include "ostrel/board/Board.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/Attacks.h"
#include "ostrel/rules/FullRules.h"
#include "ostrel/rules/MoveGenerator.h"

namespace {

using ostrel::Board;
using ostrel::Move;

// The engine's rules: the generator's moves that leave the mover's king unattacked. The last
// ply is counted without its moves being made (bulk counting), and only the moves of the pieces
// that may expose their king are tested, on the sets the move leaves; any other move is legal
// as it stands.
struct Perft {
    bool pseudo = false;
    ostrel::MoveGenerator generator;
    ostrel::AttackDiagramBuilder builder;

    // Whether the generated move on `board` leaves the mover's king unattacked; `unsafe` holds
    // the pieces whose moves may not (Attacks::unsafeMovers), none in pseudo mode.
    static bool legal(const Board& board, const Move& move, ostrel::Bitboard unsafe) {
        if ((unsafe & ostrel::squareBit(move.getFrom())) == 0) {
            return true;
        }
        return !ostrel::Attacks::isCheckTo(board.successor(move).sets, board.sideToMove());
    }

    ostrel::Bitboard unsafeMovers(const Board& board) const {
        return pseudo ? 0 : ostrel::Attacks::unsafeMovers(board.getSets(), board.sideToMove());
    }

    // The leaves `depth` plies below the board, 1 or more.
    std::uint64_t count(const Board& board, int depth) const {
        struct Leaves {
            const Perft& perft;
            const Board& board;
            int depth;
            ostrel::Bitboard unsafe;
            std::uint64_t leaves = 0;

            void piece(int, int) {}
            bool move(int from, int to, int castling) {
                const Move m(from, to, castling);
                if (legal(board, m, unsafe)) {
                    leaves += depth <= 1 ? 1 : perft.count(board.applyGenerated(m), depth - 1);
                }
                return true;
            }
        } leaves{*this, board, depth, unsafeMovers(board)};
        generator.visitMoves(board, builder.buildAttackDiagram(board), leaves);
        return leaves.leaves;
    }
};

void printUsage(std::ostream& out) {
    out << "usage: ostrel-perft [--pseudo | --full-rules] [--fen FEN] DEPTH [MOVE...]\n"
           "       ostrel-perft --version\n"
           "       ostrel-perft --help\n"
           "  --pseudo      count the generator's moves, legal or not\n"
           "  --full-rules  count legal moves with en passant and all four promotion pieces\n"
           "  --fen FEN     start from the FEN's position instead of the initial one\n"
           "  DEPTH         plies to count, 1 to 12\n"
           "  MOVE          legal coordinate moves from the start position, such as e2e4\n";
}

// The root moves' counts and the total under the whole rules.
void countFullRules(const Board& board, int depth) {
    const ostrel::FullRules rules;
    const ostrel::FullRules::Safety safety =
        ostrel::FullRules::safety(board, ostrel::FullRules::inCheck(board));
    std::uint64_t total = 0;
    auto root = [&](const Move& m) {
        const Board child = ostrel::FullRules::apply(board, m);
        if (ostrel::FullRules::isLegal(board, m, safety)) {
            const std::uint64_t n = depth <= 1 ? 1 : rules.perft(child, depth - 1);
            std::cout << m.toText(board) << ": " << n << '\n';
            total += n;
        }
        return true;
    };
    rules.visitMoves(board, root);
    std::cout << "total: " << total << std::endl;
}

int usage() {
    printUsage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args.front() == "--version") {
        std::cout << "ostrel-perft " << ostrel::VERSION << std::endl;
        return 0;
    }
    if (args.size() == 1 && (args.front() == "--help" || args.front() == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    Perft perft;
    bool fullRules = false;
    Board board;
    std::string start = "the initial position";
    while (!args.empty() && args.front().starts_with("--")) {
        const std::string_view option = args.front();
        args.erase(args.begin());
        if (option == "--pseudo" && !fullRules) {
            perft.pseudo = true;
        } else if (option == "--full-rules" && !perft.pseudo) {
            fullRules = true;
        } else if (option == "--fen" && !args.empty()) {
            const ostrel::FenReader::Result read = ostrel::FenReader::read(args.front());
            if (!read.board) {
                std::cerr << "ostrel-perft: the FEN \"" << args.front()
                          << "\" is refused: " << read.error << '\n';
                return 1;
            }
            board = *read.board;
            start = "the FEN's position";
            args.erase(args.begin());
        } else {
            std::cerr << "ostrel-perft: \"" << option << "\" is not an option here\n";
            return usage();
        }
    }
    if (args.empty()) {
        return usage();
    }
    int depth = 0;
    const std::string_view d = args.front();
    const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), depth);
    if (ec != std::errc() || end != d.data() + d.size() || depth < 1 || depth > 12) {
        return usage();
    }
    std::string played;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view text = args[i];
        if (text.size() < 4 || text.size() > 5 || !ostrel::Position::fromName(text.substr(0, 2)) ||
            !ostrel::Position::fromName(text.substr(2, 2))) {
            std::cerr << "ostrel-perft: \"" << text << "\" is not a coordinate move\n";
            return usage();
        }
        const std::optional<Move> move = ostrel::AdvancedMoveValidator().readLegal(board, text);
        if (!move) {
            std::cerr << "ostrel-perft: " << text << " is not a legal move "
                      << (played.empty() ? "in " + start : "after" + played) << '\n';
            return 1;
        }
        board = board.applyMove(*move);
        played += ' ';
        played += text;
    }
    if (fullRules) {
        countFullRules(board, depth);
        return 0;
    }
    std::uint64_t total = 0;
    const ostrel::Bitboard unsafe = perft.unsafeMovers(board);
    for (const Move m : perft.generator.generateMoves(board)) {
        if (!Perft::legal(board, m, unsafe)) {
            continue;
        }
        const std::uint64_t n = depth <= 1 ? 1 : perft.count(board.applyMove(m), depth - 1);
        std::cout << m.toString() << ": " << n << '\n';
        total += n;
    }
    std::cout << "total: " << total << std::endl;
    return 0;
}
