#include "ostrel/io/LineWriter.h"

#include <mutex>

namespace ostrel {

void LineWriter::writeLine(std::string_view text) const {
    writeLines({text});
}

void LineWriter::writeLines(std::initializer_list<std::string_view> texts) const {
    // A search thinking on a thread of its own writes lines while the command loop answers
    // others: one writer at a time, so that no line is ever mixed into another.
    static std::mutex writing;
    const std::lock_guard<std::mutex> hold(writing);
    for (const std::string_view text : texts) {
        *out << text << "\r\n";
    }
    out->flush();
    out->clear();
}

}  // namespace ostrel
