// Loaded into the engine with LD_PRELOAD by the stream tests: makes every other read(2) and
// write(2) on standard input and output fail with EINTR, as a signal arriving during the call
// would, and lets each write that proceeds put out at most half of its bytes, as a pipe with
// little room does. A reader or writer that does not retry loses bytes or stops.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

std::atomic<unsigned> calls{0};

// Whether this call on the descriptor fails as interrupted.
bool interrupt(int fd) {
    return (fd == STDIN_FILENO || fd == STDOUT_FILENO) && calls.fetch_add(1) % 2 == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    if (interrupt(fd)) {
        errno = EINTR;
        return -1;
    }
    return next(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (interrupt(fd)) {
        errno = EINTR;
        return -1;
    }
    const bool shortened = fd == STDOUT_FILENO && size > 1;
    return next(fd, bytes, shortened ? size / 2 : size);
}
