#include "ostrel/io/LineWriter.h"

namespace ostrel {

void LineWriter::writeLine(std::string_view text) const {
    *out << text << "\r\n";
    out->flush();
    out->clear();
}

}  // namespace ostrel
