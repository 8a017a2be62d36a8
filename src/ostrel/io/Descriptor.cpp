/*
 * Wraps the POSIX read and write calls in retry loops that tell three failures apart: a call that
 * would block waits in poll(), an interrupted one is repeated at once, and any other ends the
 * loop.
 */
#include "ostrel/io/Descriptor.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ostrel {

namespace {

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until the descriptor is ready for `events`, or has hung up or failed, which the next
// call then reports.
void waitFor(int fd, short events) {
    pollfd entry{fd, events, 0};
    // With no timeout, this returns early only on a signal, which restarts the wait, or on another
    // poll error.
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

// Pass a size above 0, since a result of 0 means the end of the input.
std::size_t Descriptor::readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (wouldBlock(errno)) {
            waitFor(fd, POLLIN);
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "read error on standard input");
        }
    }
}

bool Descriptor::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            // A write may take only part of the bytes, so the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (wouldBlock(errno)) {
            waitFor(fd, POLLOUT);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace ostrel
