#include "ostrel/Platform.h"

#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostrel {

#ifdef _WIN32

void Platform::start() {
    std::signal(SIGINT, SIG_IGN);
}

#else

namespace {

// Opens the null device on descriptor `fd` when that descriptor is closed. The lower ones are
// open by then, so open() hands out `fd` itself.
void openWhenClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
        return;
    }
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

}  // namespace

void Platform::start() {
    openWhenClosed(STDIN_FILENO);
    openWhenClosed(STDOUT_FILENO);
    openWhenClosed(STDERR_FILENO);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

#endif

}  // namespace ostrel
