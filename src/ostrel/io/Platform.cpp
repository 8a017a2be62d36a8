#include "ostrel/io/Platform.h"

#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostrel {

#ifdef _WIN32

namespace {

// Claims the console's interrupt events, so the default handler does not end the process;
// closing the console, logging off and shutting down are left to the default.
BOOL WINAPI ignoreInterruptEvent(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

void Platform::start() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::signal(SIGINT, SIG_IGN);
    SetConsoleCtrlHandler(ignoreInterruptEvent, TRUE);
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
