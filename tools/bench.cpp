// Runs the engine's own search over a fixed suite of positions and prints the node counts and
// the speed. The total node count is the bench signature: a change that moves it changes the
// engine's behaviour.
//
//   ostrel-bench [--positions FILE] [--repeat N]
//   ostrel-bench --search=deep [--depth N | --movetime MS] [--positions FILE] [--repeat N]
//   ostrel-bench --version
//   ostrel-bench --help
//
// Each line of the positions file holds the coordinate moves from the initial position that
// reach one position; '#' starts a comment line. The default suite is built into the program.
// With --repeat every pass searches every position again: a position's time is that of its
// fastest pass, the one least disturbed by the machine's other work, and every figure printed
// is that of one pass.
//
// With --search=deep the deep search takes each position afresh (an empty table, no history,
// no earlier positions of a game), to a fixed depth, whose total node count is the deep
// signature, or for a fixed time a position, which reports the depth it reaches.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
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
#include "ostrel/search/DeepSearch.h"

namespace {

using Clock = std::chrono::steady_clock;

// The deep search's depth when none is given: a few seconds over the suite.
constexpr int DEFAULT_DEEP_DEPTH = 7;

void printUsage(std::ostream& out) {
    out << "usage: ostrel-bench [--positions FILE] [--repeat N]\n"
           "       ostrel-bench --search=deep [--depth N | --movetime MS] [--positions FILE]\n"
           "                    [--repeat N]\n"
           "       ostrel-bench --version\n"
           "       ostrel-bench --help\n"
           "  --positions FILE  one position per line, as coordinate moves from the start\n"
           "  --repeat N        search the suite N times; each position's fastest time counts\n"
           "  --search=deep     the deep search, afresh for every position, instead of the\n"
           "                    four-ply search (--search=classic)\n"
           "  --depth N         the deep search's depth, 1 to 64 (default 7)\n"
           "  --movetime MS     the deep search's time a position instead of a depth; prints\n"
           "                    the depth reached (not with --repeat)\n";
}

int usage() {
    printUsage(std::cerr);
    return 2;
}

// A whole number from 1 to `most`, or none.
std::optional<int> count(std::string_view text, int most) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > most) {
        return std::nullopt;
    }
    return n;
}

struct Options {
    std::string positionsFile;
    int repeat = 1;
    bool deep = false;
    // The deep search's depth, or its time a position when not 0.
    int depth = DEFAULT_DEEP_DEPTH;
    int movetime = 0;
};

// The options, or none when they are not understood.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    bool depthGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::optional<int> n;
        if (arg == "--positions" && hasValue) {
            o.positionsFile = argv[++i];
            continue;
        }
        if (arg == "--search=deep" || arg == "--search=classic") {
            o.deep = arg == "--search=deep";
            continue;
        }
        if (arg == "--repeat" && hasValue && (n = count(argv[++i], 1 << 20))) {
            o.repeat = *n;
        } else if (arg == "--depth" && hasValue &&
                   (n = count(argv[++i], ostrel::DeepSearch::MAX_DEPTH))) {
            o.depth = *n;
            depthGiven = true;
        } else if (arg == "--movetime" && hasValue && (n = count(argv[++i], 1 << 30))) {
            o.movetime = *n;
        } else {
            return std::nullopt;
        }
    }
    // A depth and a time are the deep search's alone, and exclude each other; a timed search is
    // not repeatable.
    const bool deepOnly = depthGiven || o.movetime != 0;
    if ((deepOnly && !o.deep) || (depthGiven && o.movetime != 0) ||
        (o.movetime != 0 && o.repeat > 1)) {
        return std::nullopt;
    }
    return o;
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
    // The deep search's alone: the deepest finished iteration, its move and value.
    int depth = 0;
    std::optional<ostrel::Move> move;
    double value = 0;
};

// One search exactly as the engine runs it, by a fresh strategy.
Result search(const ostrel::Board& board) {
    ostrel::BacktrackStrategy strategy{ostrel::MoveGenerator(), ostrel::AdvancedEvaluator()};
    const auto start = Clock::now();
    const ostrel::SearchResult result = strategy.search(board, {});
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    Result r;
    r.nodes = result.nodes;
    r.seconds = elapsed.count();
    return r;
}

// One search of the deep search, emptied of what it learnt before: every position is searched
// as the first of a game.
Result searchDeep(ostrel::DeepSearch& deep, const ostrel::Board& board, const Options& o) {
    deep.clear();
    ostrel::DeepSearch::Limits limits;
    if (o.movetime != 0) {
        // The hard limit alone, so that the search deepens until the time is up.
        limits.hard = std::chrono::milliseconds(o.movetime);
    } else {
        limits.depth = o.depth;
    }
    const auto start = Clock::now();
    const ostrel::DeepSearch::Result result = deep.search(board, {}, 0, limits);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return {result.nodes, elapsed.count(), result.depth, result.move, result.value};
}

std::uint64_t perSecond(std::uint64_t nodes, double seconds) {
    return seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) / seconds) : 0;
}

// A deep search's value as pawns for the side to move, or as a mate in moves.
std::string valueText(double value) {
    std::ostringstream out;
    if (ostrel::DeepSearch::isMate(value)) {
        out << "mate " << ostrel::DeepSearch::mateMoves(value);
    } else {
        out << std::fixed << std::setprecision(6) << value;
    }
    return out.str();
}

// A move as coordinates with the promotion letter, or "-" for none.
std::string moveText(const std::optional<ostrel::Move>& move) {
    if (!move) {
        return "-";
    }
    const std::string text = move->toString();
    return move->getPromotion() != 0 ? text + move->getPromotion() : text;
}

// The lowest, middle and highest depth reached, and their mean.
void printDepths(std::vector<Result> results) {
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.depth < b.depth; });
    const std::size_t n = results.size();
    const double median = (results[(n - 1) / 2].depth + results[n / 2].depth) / 2.0;
    double sum = 0;
    for (const Result& r : results) {
        sum += r.depth;
    }
    std::cout << "depth reached: min " << results.front().depth << ", median "
              << std::setprecision(1) << median << ", max " << results.back().depth << ", mean "
              << sum / static_cast<double>(n) << std::endl;
}

void printResults(const std::vector<Result>& results, const Options& o) {
    std::cout << "   #       nodes        ms       nodes/s"
              << (o.deep ? "  depth  move   value" : "") << '\n';
    Result total;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::cout << std::setw(4) << i + 1 << std::setw(12) << r.nodes << std::setw(10)
                  << std::fixed << std::setprecision(1) << r.seconds * 1000 << std::setw(14)
                  << perSecond(r.nodes, r.seconds);
        if (o.deep) {
            std::cout << std::setw(7) << r.depth << "  " << std::left << std::setw(6)
                      << moveText(r.move) << std::right << ' ' << valueText(r.value);
        }
        std::cout << '\n';
        total.nodes += r.nodes;
        total.seconds += r.seconds;
    }
    std::cout << (o.deep ? "deep bench: " : "bench: ") << total.nodes << " nodes in "
              << static_cast<std::uint64_t>(total.seconds * 1000 + 0.5) << " ms, "
              << perSecond(total.nodes, total.seconds) << " nodes/s";
    if (o.deep && o.movetime == 0) {
        std::cout << " at depth " << o.depth;
    } else if (o.deep) {
        std::cout << " in " << o.movetime << " ms a position";
    }
    std::cout << std::endl;
    if (o.deep && o.movetime != 0 && !results.empty()) {
        printDepths(results);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "ostrel-bench " << ostrel::VERSION << std::endl;
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        return usage();
    }
    const Options& o = *options;
    std::vector<ostrel::Board> boards;
    try {
        if (o.positionsFile.empty()) {
            std::istringstream suite{std::string(ostrel::bench::POSITIONS)};
            boards = readPositions(suite);
        } else {
            std::ifstream in(o.positionsFile);
            if (!in) {
                std::cerr << "ostrel-bench: cannot read " << o.positionsFile << '\n';
                return 1;
            }
            boards = readPositions(in);
        }
    } catch (const std::exception& e) {
        std::cerr << "ostrel-bench: bad position line: " << e.what() << '\n';
        return 1;
    }

    // The deep search and its table are made once, outside the timed searches.
    std::unique_ptr<ostrel::DeepSearch> deep;
    if (o.deep) {
        deep = std::make_unique<ostrel::DeepSearch>();
    }
    // The searches at a fixed depth are deterministic: every pass must count the same nodes.
    std::vector<Result> fastest(boards.size());
    for (int pass = 0; pass < o.repeat; ++pass) {
        for (std::size_t i = 0; i < boards.size(); ++i) {
            const Result r = deep ? searchDeep(*deep, boards[i], o) : search(boards[i]);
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
    if (o.repeat > 1) {
        std::cout << "fastest of " << o.repeat << " passes per position\n";
    }
    printResults(fastest, o);
    return 0;
}
