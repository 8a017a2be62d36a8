#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "ostrel/board/Board.h"
#include "ostrel/io/LineWriter.h"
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
    UciOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out);

    bool process(std::string_view line) override;
    // Answered with one "info string" line.
    void refuseLongLine(std::string_view start, std::string_view firstWord) override;
    // A diagnostic goes out as "info string" lines, which a GUI shows and does not act on.
    void writeDiagnostic(std::string_view text) override;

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
    };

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
    // The "bestmove" line of a search that must wait for "stop" (or, pondering, "ponderhit").
    std::optional<std::string> heldBestMove;
    bool heldForPonder = false;
    // Where the searches report, as "info" lines.
    ThinkingLines thinking;
};

}  // namespace ostrel
