#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/FullRules.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/MoveSet.h"
#include "ostrel/search/TranspositionTable.h"

namespace ostrel {

// The deep search: iterative deepening principal variation search under the whole rules of
// chess, on the same board, attack rules and evaluator as the four-ply search. Captures and
// promotions are searched on past the horizon (quiescence) with the evaluator's score as the
// value of standing pat; moves are tried in the order of the previous iteration's line, the
// table's move, captures by victim and attacker, killers and history. Checkmate scores as a
// loss, stalemate, the fifty-move rule and a repetition of a position of the game or of the
// line being searched as a draw (0).
//
// All its memory (the table, the move lists of every ply) is allocated when it is made: a
// search allocates nothing.
class DeepSearch final {
  public:
    // The deepest line the search follows, quiescence included.
    static constexpr int MAX_PLY = 96;
    // The deepest iteration.
    static constexpr int MAX_DEPTH = 64;
    // The value of mating at once, from the mating side; a mate n plies away is worth MATE - n.
    static constexpr double MATE = 1e8;
    // Values beyond this are mates.
    static constexpr double MATE_BOUND = MATE - 1000;
    // The most earlier positions of the game that a search reads, for repetitions.
    static constexpr std::size_t GAME_POSITIONS = 1024;

    // What makes the search deviate from a plain minimax over its rules: each can be switched
    // off, which a test does to compare the two.
    struct Switches {
        // Null moves, reductions of late quiet moves, and the extension of checks.
        bool pruning = true;
        bool table = true;
        bool quiescence = true;
    };

    // When the search stops: it always finishes depth 1, then stops at the first of these.
    struct Limits {
        int depth = MAX_DEPTH;
        // 0: no limit.
        std::uint64_t nodes = 0;
        // From the start of the search: no iteration is begun after the soft limit, and the
        // search stops at the hard one. None: only the depth, the nodes or `stop` end it.
        std::optional<std::chrono::milliseconds> soft;
        std::optional<std::chrono::milliseconds> hard;
        // Set from outside the search (by another thread) to end it as soon as possible.
        const std::atomic<bool>* stop = nullptr;
        // Set while the engine ponders, on the opponent's time: the soft and hard limits wait,
        // and count from the moment another thread clears it (the move pondered was played).
        const std::atomic<bool>* pondering = nullptr;
        // The root moves to choose from; all when null.
        const MoveSet* rootMoves = nullptr;
    };

    // A line of moves from the root.
    struct Line {
        std::array<Move, MAX_PLY> moves{};
        int length = 0;
        std::span<const Move> view() const {
            return {moves.data(), static_cast<std::size_t>(length)};
        }
    };

    // The state of the search when an iteration ends or the best root move changes.
    struct Report {
        int depth = 0;
        // The deepest ply reached, quiescence included.
        int selectiveDepth = 0;
        double value = 0;
        std::uint64_t nodes = 0;
        std::chrono::milliseconds elapsed{0};
        const Line* line = nullptr;
        // Whether the depth's iteration is finished.
        bool finished = false;
    };

    // Told of each report as it happens, on the search's thread.
    class Listener {
      public:
        virtual ~Listener();
        virtual void report(const Report& report) = 0;
    };

    struct Result {
        // None when the side to move has no legal move.
        std::optional<Move> move;
        double value = 0;
        // The deepest finished iteration.
        int depth = 0;
        std::uint64_t nodes = 0;
        Line line;
    };

    explicit DeepSearch(std::size_t tableMiB = TranspositionTable::DEFAULT_MIB);
    DeepSearch(const DeepSearch&) = delete;
    DeepSearch& operator=(const DeepSearch&) = delete;
    ~DeepSearch();

    // The table's size in MiB; the table is emptied.
    void setTableSize(std::size_t mib) { table.resize(mib); }
    std::size_t getTableSize() const { return table.sizeMiB(); }
    // Forgets what earlier searches learnt: for a new game.
    void clear();
    void setSwitches(Switches s) { switches = s; }

    // Searches `root`, after the game's earlier positions `earlier` (oldest first, the last the
    // one just before the root); `rootClock` counts the moves without a capture or pawn move
    // that led to the earliest of them (the FEN's half-move clock). The listener, if any, is
    // told of every finished iteration and change of the best root move.
    Result search(const Board& root, std::span<const Board> earlier, int rootClock,
                  const Limits& limits, Listener* listener = nullptr);

    // Whether the value is a mate, and in how many moves (negative when the side to move is
    // mated).
    static bool isMate(double value) { return value > MATE_BOUND || value < -MATE_BOUND; }
    static int mateMoves(double value);

    // The 16-bit form of a move kept in the table and the killers: from, to, castling and
    // promotion piece; 0 is no move.
    static std::uint16_t code(const Move& move);
    static Move decode(std::uint16_t code);

  private:
    struct Frame;
    struct Frames;

    // The searches of a node, told whether its side to move is in check (FullRules::inCheck),
    // which the node above has found already.
    double searchNode(const Board& board, std::uint64_t key, int depth, int ply, double alpha,
                      double beta, bool nullAllowed, bool inCheck);
    double quiescence(const Board& board, int ply, double alpha, double beta, bool inCheck);
    // The root's iteration at a depth; false when stopped before its first move was searched.
    bool searchRoot(const Board& root, std::uint64_t key, int depth, Listener* listener);
    // Whether the position at this ply repeats an earlier one within the moves since the last
    // capture or pawn move.
    bool repeats(int ply) const;
    double evaluate(const Board& board);
    // Polls the limits now and then; true once the search must stop.
    bool mustStop();
    bool stopRequested() const {
        return limits.stop != nullptr && limits.stop->load(std::memory_order_relaxed);
    }
    std::chrono::milliseconds elapsed() const;
    // Whether the engine still ponders; while it does the time limits count from now.
    bool ponders();
    // The time counted against the limits: since the start, or since the pondering ended.
    std::chrono::milliseconds onClock() const;

    FullRules rules;
    TranspositionTable table;
    Switches switches;
    std::unique_ptr<Frames> frames;

    // The search in progress.
    Limits limits;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point clockStart;
    std::uint64_t nodes = 0;
    // Nodes until the next look at the clock and the stop flag.
    std::uint64_t untilPoll = 0;
    int depthInProgress = 0;
    bool stopped = false;
    int selectiveDepth = 0;
    // The game's keys before the root and the line's after it, and the number of those before.
    std::size_t gameKeys = 0;
    Result best;
    Line rootLine;
};

}  // namespace ostrel
