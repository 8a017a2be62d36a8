#include "ostrel/io/LineWriter.h"

namespace ostrel {

void LineWriter::writeLine(std::string_view text) const {
    writeLines({text});
}

void LineWriter::writeLines(std::initializer_list<std::string_view> texts) const {
    for (const std::string_view text : texts) {
        *out << text << "\r\n";
    }
    out->flush();
    out->clear();
}

}  // namespace ostrel
