/*
 * Gathers output in a string until a flush. No put area is set, so single characters arrive
 * through overflow().
 */
#include "ostrel/io/DescriptorOutput.h"

#include "ostrel/io/Descriptor.h"

namespace ostrel {

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        pending += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
    pending.append(text, static_cast<std::size_t>(count));
    return count;
}

int DescriptorOutput::sync() {
    const bool written = Descriptor::writeAll(fd, pending);
    // Cleared after a failed write too, so the next flush does not repeat these bytes.
    pending.clear();
    return written ? 0 : -1;
}

}  // namespace ostrel
