#pragma once

#include <string_view>

namespace ostrel {

// What the command loop hands the received lines to: a protocol driver, or the choice of one.
class LineHandler {
  public:
    virtual ~LineHandler();

    // Handles one received line, its line feed included; false when the engine is to end.
    virtual bool process(std::string_view line) = 0;

    // Answers a line too long to keep, of which `start` is the kept beginning and `firstWord`
    // the first word of the whole line; nothing changes.
    virtual void refuseLongLine(std::string_view start, std::string_view firstWord) = 0;

    // Writes one line of the report of a failure that ended the command loop, in the form the
    // protocol gives a diagnostic.
    virtual void writeDiagnostic(std::string_view text) = 0;

    // The session is over (the input ended, or a line ended it): a search still thinking on a
    // thread of its own is stopped, and its failure, if any, thrown.
    virtual void finish() {}
};

}  // namespace ostrel
