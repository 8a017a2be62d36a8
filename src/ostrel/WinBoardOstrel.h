#pragma once

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "ostrel/Board.h"
#include "ostrel/LineHandler.h"
#include "ostrel/LineWriter.h"
#include "ostrel/Strategy.h"

namespace ostrel {

// The engine side of the WinBoard protocol: reads command lines, keeps its board in step with
// the game, asks its strategy for the engine's moves and writes the replies. A line that holds
// any keyword is a command; any other non-empty line is taken for the opponent's move and
// applied unchecked. Seven commands act; the other keywords only keep their lines from being
// taken for moves.
class WinBoardOstrel final : public LineHandler {
  public:
    // Matched as substrings anywhere in a line, case-sensitively. "name X" and "ics HOSTNAME"
    // match only that whole text; "post" stands twice.
    static constexpr std::array<std::string_view, 47> KEYWORDS{
        "xboard", "protover", "accepted",     "rejected",  "new",   "variant",  "quit",
        "random", "force",    "go",           "playother", "white", "black",    "level",
        "st",     "sd",       "nps",          "time",      "otim",  "usermove", "?",
        "ping",   "draw",     "result",       "setboard",  "edit",  "hint",     "bk",
        "undo",   "remove",   "hard",         "easy",      "post",  "nopost",   "analyze",
        "name X", "rating",   "ics HOSTNAME", "computer",  "pause", "resume",   "memory",
        "cores",  "egtpath",  "option",       "post",      "print"};

    WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out);

    bool process(std::string_view line) override;
    // Answered with one "Error (line too long)" line.
    void refuseLongLine(std::string_view start) override;
    // A diagnostic is written as it stands.
    void writeDiagnostic(std::string_view text) override;

    const std::optional<Board>& getBoard() const { return board; }
    bool getForceModeOn() const { return forceModeOn; }

  private:
    void processMove(std::string_view text);
    void makeMove();

    std::optional<Board> board;
    std::unique_ptr<Strategy> strategy;
    LineWriter out;
    bool forceModeOn = false;
};

}  // namespace ostrel
