#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ostrel/Board.h"
#include "ostrel/LineReader.h"
#include "ostrel/LineWriter.h"
#include "ostrel/LogFile.h"
#include "ostrel/Strategy.h"

namespace ostrel {

// The engine side of the WinBoard protocol: reads command lines, keeps its board in step with
// the game, asks its strategy for the engine's moves and writes the replies. A line that holds
// any keyword is a command; any other non-empty line is taken for the opponent's move and
// applied unchecked. Seven commands act; the other keywords only keep their lines from being
// taken for moves.
class WinBoardOstrel final {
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

    // The process entry: assembles the engine and runs it on standard input and output.
    static int main(int argc, char** argv);

    // `logFile` may be closed: the engine then plays without one.
    WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
                   std::unique_ptr<LogFile> logFile);

    // Writes the start time to the log, then handles the input's lines until "quit" or the end
    // of input (0), or until a failure, which is reported on the output (1). A line longer than
    // `maxLine` gets one "Error (line too long)" reply and changes nothing; a lower limit than
    // the engine's only serves tests.
    int run(std::FILE* input, std::size_t maxLine = LineReader::MAX_LINE);

    // Handles one received line, its line feed included; false when the engine is to end.
    bool process(std::string_view line);

    const std::optional<Board>& getBoard() const { return board; }
    bool getForceModeOn() const { return forceModeOn; }

  private:
    // process() for the command loop, which remembers the line for a failure report.
    bool handle(const LineReader& reader);
    void processMove(std::string_view text);
    void makeMove();
    // Logs received bytes; at the end of a line the log's own CR LF follows them.
    void logReceived(std::string_view received, bool lineEnds);
    void reportFailure(std::string_view kind, std::string_view message);

    std::optional<Board> board;
    std::unique_ptr<Strategy> strategy;
    std::unique_ptr<LogFile> logFile;
    LineWriter out;
    bool forceModeOn = false;
    // The line the command loop is handling, for the failure report; empty while it reads.
    std::string currentLine;
};

}  // namespace ostrel
