#pragma once

#include <cstddef>
#include <cstdio>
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

  private:
    bool handle(const LineReader& reader, LineHandler& handler);
    // Logs received bytes; at the end of a line the log's own CR LF follows them.
    void logReceived(std::string_view received, bool lineEnds);
    void reportFailure(LineHandler& handler, std::string_view kind, std::string_view message);

    std::unique_ptr<LogFile> logFile;
    // The line being handled, for the failure report; empty while the loop reads.
    std::string currentLine;
};

}  // namespace ostrel
