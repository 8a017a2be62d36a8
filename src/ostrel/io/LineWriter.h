#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>

namespace ostrel {

// Writes the engine's output lines: each ends with CR LF and goes out at once. A failed write
// loses its text and nothing more; the stream is made usable again for the next line, so a
// closed pipe never stops the engine.
class LineWriter final {
  public:
    explicit LineWriter(std::ostream& out) : out(&out) {}

    void writeLine(std::string_view text) const;
    // Writes the lines, each ended by CR LF, in one flush: a reader sees them together.
    void writeLines(std::initializer_list<std::string_view> texts) const;

  private:
    std::ostream* out;
};

}  // namespace ostrel
