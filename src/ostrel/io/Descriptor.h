#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

// Reading and writing a POSIX file descriptor as a blocking one, whatever the parent made of
// it: a parent may hand over a pipe whose open file is non-blocking (some GUI toolkits and
// runtimes do), and a signal may interrupt a call. A call interrupted (EINTR) is made again;
// one that would block (EAGAIN) waits with poll() until the descriptor is ready, and is made
// again. The descriptor's own flags are left alone, as the parent shares them. Not used on
// Windows, where the standard streams stay those of the C library.
class Descriptor final {
  public:
    Descriptor() = delete;

    // Reads at least one byte into `buffer`, up to `size`; 0 at the end of the input. Throws
    // std::system_error on a read error.
    static std::size_t readSome(int fd, char* buffer, std::size_t size);

    // Writes all of `bytes`; false, and the rest lost, on a write error (a closed pipe among
    // them).
    static bool writeAll(int fd, std::string_view bytes);
};

}  // namespace ostrel
