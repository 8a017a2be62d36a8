#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ostrel/io/LineReader.h"
#include "ostrel/io/LogFile.h"
#include "ostrel/protocol/LineHandler.h"

namespace ostrel {

// The engine's command loop, the same in both protocols: reads the input line by line with
// bounded memory, writes every line to the log exactly as received, hands it to its handler,
// and turns a failure into a diagnostic that ends the loop.
class CommandLoop final {
  public:
    // `log` may be null or closed: the engine then plays without one.
    explicit CommandLoop(std::unique_ptr<LogFile> log);

    // Writes the start time to the log, then hands the input's lines to `handler` until it
    // answers false or the input ends (0), or until a failure, which the handler reports (1).
    // A line longer than `maxLine` goes to the handler's refuseLongLine; a lower limit than the
    // engine's only serves tests.
    int run(std::FILE* input, LineHandler& handler, std::size_t maxLine = LineReader::MAX_LINE);

    // Handles `bytes` as run() handles the lines of a stream, for an engine whose input
    // arrives in pieces from elsewhere (a web page's worker hands over one line at a time):
    // their end is the end of a last line without a line feed, not of the input. False when
    // the engine is to end: the handler answered false, or a failure, which the handler has
    // reported.
    bool handleLines(std::string_view bytes, LineHandler& handler,
                     std::size_t maxLine = LineReader::MAX_LINE);

  private:
    // Hands the reader's lines to the handler until one ends the engine (false) or they end.
    bool handleAll(LineReader& reader, LineHandler& handler);
    // Runs `work`; false after a failure, which it reports through `handler`.
    bool guarded(LineHandler& handler, const std::function<void()>& work);
    bool handle(const LineReader& reader, LineHandler& handler);
    // Logs received bytes; at the end of a line the log's own CR LF follows them.
    void logReceived(std::string_view received, bool lineEnds);
    // Stops what the handler still runs after a failure, which has been reported already.
    static void finishAfterFailure(LineHandler& handler);
    void reportFailure(LineHandler& handler, std::string_view kind, std::string_view message);

    std::unique_ptr<LogFile> logFile;
    // The line being handled, for the failure report; empty while the loop reads.
    std::string currentLine;
};

}  // namespace ostrel
