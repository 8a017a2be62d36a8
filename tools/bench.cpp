// Runs the engine's own search over a fixed suite of positions and prints the node counts and
// the speed. The total node count is the bench signature: a change that moves it changes the
// engine's behaviour.
//
//   ostrel-bench [--positions FILE] [--repeat N]
//   ostrel-bench --version
//   ostrel-bench --help
//
// Each line of the positions file holds the coordinate moves from the initial position that
// reach one position; '#' starts a comment line. The default suite is built into the program.
// With --repeat every pass searches every position again: a position's time is that of its
// fastest pass, the one least disturbed by the machine's other work, and every figure printed
// is that of one pass.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_positions.h"
#include "ostrel/Version.h"
#include "ostrel/board/Board.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"

namespace {

using Clock = std::chrono::steady_clock;

void printUsage(std::ostream& out) {
    out << "usage: ostrel-bench [--positions FILE] [--repeat N]\n"
           "       ostrel-bench --version\n"
           "       ostrel-bench --help\n"
           "  --positions FILE  one position per line, as coordinate moves from the start\n"
           "  --repeat N        search the suite N times; each position's fastest time counts\n";
}

int usage() {
    printUsage(std::cerr);
    return 2;
}

// The boards of the suite, each reached as the driver applies an opponent's moves.
std::vector<ostrel::Board> readPositions(std::istream& in) {
    std::vector<ostrel::Board> boards;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ostrel::Board board;
        std::istringstream moves(line);
        std::string text;
        while (moves >> text) {
            board = board.applyMove(ostrel::Move(text, board));
        }
        boards.push_back(board);
    }
    return boards;
}

struct Result {
    std::uint64_t nodes = 0;
    double seconds = 0;
};

// One search exactly as the engine runs it, by a fresh strategy.
Result search(const ostrel::Board& board) {
    ostrel::BacktrackStrategy strategy{ostrel::MoveGenerator(), ostrel::AdvancedEvaluator()};
    const auto start = Clock::now();
    const ostrel::SearchResult result = strategy.search(board, {});
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return {result.nodes, elapsed.count()};
}

std::uint64_t perSecond(std::uint64_t nodes, double seconds) {
    return seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) / seconds) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string positionsFile;
    int repeat = 1;
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "ostrel-bench " << ostrel::VERSION << std::endl;
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--positions" && i + 1 < argc) {
            positionsFile = argv[++i];
        } else if (arg == "--repeat" && i + 1 < argc) {
            const std::string_view n = argv[++i];
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), repeat);
            if (ec != std::errc() || end != n.data() + n.size() || repeat < 1) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    std::vector<ostrel::Board> boards;
    try {
        if (positionsFile.empty()) {
            std::istringstream suite{std::string(ostrel::bench::POSITIONS)};
            boards = readPositions(suite);
        } else {
            std::ifstream in(positionsFile);
            if (!in) {
                std::cerr << "ostrel-bench: cannot read " << positionsFile << '\n';
                return 1;
            }
            boards = readPositions(in);
        }
    } catch (const std::exception& e) {
        std::cerr << "ostrel-bench: bad position line: " << e.what() << '\n';
        return 1;
    }

    // The search is deterministic: every pass must count the same nodes.
    std::vector<Result> fastest(boards.size());
    for (int pass = 0; pass < repeat; ++pass) {
        for (std::size_t i = 0; i < boards.size(); ++i) {
            const Result r = search(boards[i]);
            if (pass == 0) {
                fastest[i] = r;
            } else if (r.nodes != fastest[i].nodes) {
                std::cerr << "ostrel-bench: position " << i + 1 << " searched " << fastest[i].nodes
                          << " nodes in the first pass and " << r.nodes << " in pass " << pass + 1
                          << '\n';
                return 1;
            } else {
                fastest[i].seconds = std::min(fastest[i].seconds, r.seconds);
            }
        }
    }
    if (repeat > 1) {
        std::cout << "fastest of " << repeat << " passes per position\n";
    }
    std::cout << "   #       nodes        ms       nodes/s\n";
    Result total;
    for (std::size_t i = 0; i < fastest.size(); ++i) {
        const Result& r = fastest[i];
        std::cout << std::setw(4) << i + 1 << std::setw(12) << r.nodes << std::setw(10)
                  << std::fixed << std::setprecision(1) << r.seconds * 1000 << std::setw(14)
                  << perSecond(r.nodes, r.seconds) << '\n';
        total.nodes += r.nodes;
        total.seconds += r.seconds;
    }
    std::cout << "bench: " << total.nodes << " nodes in "
              << static_cast<std::uint64_t>(total.seconds * 1000 + 0.5) << " ms, "
              << perSecond(total.nodes, total.seconds) << " nodes/s" << std::endl;
    return 0;
}
