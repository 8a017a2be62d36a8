#include "ostrel/io/LineReader.h"

#include <cerrno>
#include <system_error>

namespace ostrel {

LineReader::LineReader(std::FILE* input, std::size_t maxLine) : input(input), maxLine(maxLine) {}

bool LineReader::next(const Sink& sink) {
    kept.clear();
    spill.clear();
    overflowed = false;
    bool any = false;
    for (;;) {
        const int c = std::getc(input);
        if (c == EOF) {
            if (std::ferror(input) != 0) {
                throw std::system_error(errno, std::generic_category(),
                                        "read error on standard input");
            }
            if (any) {
                sink(overflowed ? spill : kept, true);
            }
            return any;
        }
        any = true;
        if (!overflowed && (kept.size() < maxLine || c == '\n')) {
            kept += static_cast<char>(c);
        } else {
            if (!overflowed) {
                // From here on the line streams through: what was kept goes to the sink first.
                overflowed = true;
                sink(kept, false);
            }
            if (spill.size() == maxLine) {
                sink(spill, false);
                spill.clear();
            }
            spill += static_cast<char>(c);
        }
        if (c == '\n') {
            sink(overflowed ? spill : kept, true);
            return true;
        }
    }
}

}  // namespace ostrel
