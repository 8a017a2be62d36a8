#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/io/LineWriter.h"
#include "ostrel/protocol/DeepSession.h"
#include "ostrel/protocol/LineHandler.h"
#include "ostrel/protocol/ThinkingLines.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/FullRules.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/Strategy.h"

namespace ostrel {

// The engine side of the UCI protocol, beside the WinBoard driver and with the same strategy.
// Commands are told by their first word. The search is always the same four plies, so every
// time and depth limit of "go" is accepted and not needed, and a search is over before the
// next line is read. A line that is not a command, or whose arguments do not read, is answered
// with an "info string" line saying why, and changes nothing; but a refused "position" line
// leaves no position at all, since the GUI no longer has the one before, and "go" then answers
// "bestmove 0000" until a position is accepted.
class UciOstrel final : public LineHandler {
  public:
    // `deep`: the deep search, or null for the engine's own; `deepChosen`: it plays from the
    // start, as --search=deep asks.
    UciOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
              std::unique_ptr<Strategy> deep = nullptr, bool deepChosen = false);

    bool process(std::string_view line) override;
    // Answered with one "info string" line.
    void refuseLongLine(std::string_view start, std::string_view firstWord) override;
    // A diagnostic goes out as "info string" lines, which a GUI shows and does not act on.
    void writeDiagnostic(std::string_view text) override;
    // Stops a deep search still thinking.
    void finish() override { deep.thread().stop(); }

    // The position to search; none after a refused "position" line.
    const std::optional<Board>& getBoard() const { return board; }

  private:
    using Words = std::span<const std::string_view>;

    // debug, setoption and register: checked, and otherwise accepted without a reply.
    void checkQuiet(std::string_view command, Words args, std::string_view text);
    // A command without arguments; false for "quit".
    bool bare(std::string_view command);
    // The reply to "uci": the engine's name and author, and "uciok".
    void identify();
    // Sets the board from "position startpos|fen FEN [moves ...]", or rejects the whole line and
    // holds no position.
    void position(std::string_view text, Words args);
    // The board of "position startpos|fen FEN [moves ...]"; or none, with the line rejected.
    std::optional<Board> readPosition(std::string_view text, Words args);
    // What a "go" line asks for.
    struct GoRequest {
        // The depth ("depth N": min(N, 4) plies) and the root moves ("searchmoves").
        SearchRequest search;
        // An en passant capture among the root moves, which the search does not look at.
        std::optional<Move> enPassant;
        // "infinite" or "ponder": the bestmove line waits for "stop" (or "ponderhit").
        bool hold = false;
        bool ponder = false;
        bool infinite = false;
        // The numbers given, by argument: wtime, btime, winc, binc, movestogo, depth, nodes,
        // movetime.
        std::optional<std::int64_t> wtime, btime, winc, binc, movestogo, depth, nodes, movetime;
    };
    // Records a number of "go" by its argument's name.
    static void setGoNumber(GoRequest& request, std::string_view name, std::int64_t value);
    // Sets an option by "name NAME value VALUE": Search and Hash.
    void setOption(Words args, std::string_view text);
    // Whether the deep search answers the request: when chosen, for a depth beyond the
    // four-ply search's, and for "go infinite".
    bool usesDeep(const GoRequest& request) const;
    // Starts the deep search on its thread; it writes its "info" and "bestmove" lines itself,
    // or holds the latter for "stop".
    void goDeep(const Board& root, const GoRequest& request);
    // What a line that comes while the deep search thinks does first: "isready" is answered
    // at once (true: nothing else to do); a line that needs the search over (position, go,
    // setoption of Search or Hash, and the bare commands) stops it first; any other line is
    // then handled while it thinks on.
    bool whileSearching(std::string_view command, Words args);

    // Searches the board and writes the "info" line and the "bestmove" line, or holds the
    // latter for "stop". Every "go" gets one "bestmove" line: "bestmove 0000" when there is no
    // position or no valid move.
    void go(std::string_view text, Words args);
    // Reads the arguments of "go" for the position `root`, if any; each that does not read is
    // named in an "info string" line and left out, and the search runs as asked by the others.
    GoRequest readGo(std::string_view text, Words args, const std::optional<Board>& root);
    // Sets the root moves of "searchmoves": the legal ones named, each other word named in an
    // "info string" line; none, so that every move is searched, when no legal one is named.
    void readSearchMoves(std::string_view text, Words moves, const Board& root, GoRequest& request);
    // Searches the root as asked, writes its "info" line and returns the "bestmove" line.
    std::string search(const Board& root, const GoRequest& request);
    // Writes the line held back by "go infinite" or "go ponder", if any.
    void release();
    // "ponderhit" while the deep search thinks: a search pondering goes on as a normal one under
    // the clock its "go ponder" gave, counted from now; one that has ended already moves now.
    // Any other search thinks on.
    void ponderHit();
    // The "info string" reply to a line refused: the reason, then the line. The reason's words
    // are escaped here unless `reasonEscaped` says they already are.
    void reject(std::string_view reason, std::string_view text, bool reasonEscaped = false);
    // The first valid move in the generator's order, among `only` when given, if any.
    std::optional<Move> firstValidMove(const Board& on,
                                       const std::optional<MoveSet>& only = std::nullopt);

    std::optional<Board> board = Board();
    std::unique_ptr<Strategy> strategy;
    LineWriter out;
    AdvancedMoveValidator validator;
    MoveGenerator generator;
    FullRules rules;
    // The "bestmove" line of a search that must wait for "stop" (or, pondering, "ponderhit"),
    // set by the deep search's thread under the lock.
    std::optional<std::string> heldBestMove;
    bool heldForPonder = false;
    std::mutex heldLock;
    // Set while the deep search ponders: its clock waits until "ponderhit" clears it.
    std::atomic<bool> pondering = false;
    // Where the searches report, as "info" lines: the four-ply search's and the deep one's,
    // which reports on its own thread.
    ThinkingLines thinking;
    ThinkingLines deepThinking;
    // The boards of the position line before its last, and the FEN's half-move clock, for the
    // repetition and fifty-move rules of the deep search.
    std::vector<Board> earlier;
    int halfmoveClock = 0;
    // Last, so that it goes first: its thread is stopped before anything it uses goes.
    DeepSession deep;
};

}  // namespace ostrel
