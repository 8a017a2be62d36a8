#include "ostrel/LogFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrel {

std::string LogFile::alternatePath(const std::string& path, int n) {
    const std::size_t name = path.find_last_of("/\\") + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name) {
        dot = path.size();
    }
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

LogFile::LogFile(const std::string& path, std::string& warning) {
    warning.clear();
    std::string reason;
    Outcome outcome = openOne(path, reason);
    if (outcome == Outcome::OPENED) {
        return;
    }
    if (outcome == Outcome::REFUSED) {
        warning = "the log " + reason + "; playing without a log";
        return;
    }
    const std::string inUse = "the log " + path + " is in use by another running engine";
    for (int n = 2; n <= MAX_NAMES; ++n) {
        const std::string other = alternatePath(path, n);
        outcome = openOne(other, reason);
        if (outcome == Outcome::OPENED) {
            warning = inUse + "; logging to " + other + " instead";
            return;
        }
        if (outcome == Outcome::REFUSED) {
            warning = inUse + ", and the log " + reason + "; playing without a log";
            return;
        }
    }
    warning = inUse + ", and so are all the names up to " + alternatePath(path, MAX_NAMES) +
              "; playing without a log";
}

#ifdef _WIN32

std::string LogFile::defaultPath() {
    return "c:\\temp\\log.txt";
}

LogFile::Outcome LogFile::openOne(const std::string& path, std::string& reason) {
    stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        reason = path + " cannot be opened: " + std::strerror(errno);
        return Outcome::REFUSED;
    }
    return Outcome::OPENED;
}

LogFile::~LogFile() {
    if (stream != nullptr) {
        std::fclose(static_cast<std::FILE*>(stream));
    }
}

bool LogFile::isOpen() const {
    return stream != nullptr;
}

void LogFile::write(std::string_view text) {
    if (stream != nullptr) {
        auto* file = static_cast<std::FILE*>(stream);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    }
}

#else

namespace {

// What a file of this mode is, for a warning.
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

// Why open() failed with `error` on `path`, naming the kind of file where that is the cause:
// O_NOFOLLOW fails on a symbolic link, and a non-blocking open for writing on a FIFO or socket
// with no reader.
std::string openFailure(const std::string& path, int error) {
    struct stat info {};
    if ((error == ELOOP || error == ENXIO || error == EISDIR) &&
        ::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            return path + " is a symbolic link, which a log is never opened through";
        }
        if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
            return path + " is " + kindOf(info.st_mode) + " with no reader, not a regular file";
        }
        if (S_ISDIR(info.st_mode)) {
            return path + " is a folder, not a regular file";
        }
    }
    return path + " cannot be opened: " + std::strerror(error);
}

// Empty when the open file is one the engine may empty and write: a regular file with a single
// link, owned by the engine's user. Otherwise what is wrong with it.
std::string unsafeFile(const std::string& path, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return path + " cannot be examined: " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return path + " is " + kindOf(info.st_mode) + ", not a regular file";
    }
    if (info.st_nlink != 1) {
        return path + " has " + std::to_string(info.st_nlink) +
               " hard links: it may be another file's name, which logging would overwrite";
    }
    if (info.st_uid != ::geteuid()) {
        return path + " belongs to another user (uid " + std::to_string(info.st_uid) +
               "), who could read what the engine receives";
    }
    return "";
}

}  // namespace

std::string LogFile::defaultPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + "log.txt";
}

LogFile::Outcome LogFile::openOne(const std::string& path, std::string& reason) {
    // Without O_TRUNC: the file is emptied only once it is known to be safe and this engine's.
    // O_NONBLOCK keeps the open of a FIFO from waiting for a reader; on a regular file it has
    // no effect.
    const int opened = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (opened < 0) {
        reason = openFailure(path, errno);
        return Outcome::REFUSED;
    }
    reason = unsafeFile(path, opened);
    if (reason.empty() && ::flock(opened, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ::close(opened);
            return Outcome::LOCKED;
        }
        reason = path + " cannot be locked: " + std::strerror(errno);
    }
    if (reason.empty() && (::fchmod(opened, 0600) != 0 || ::ftruncate(opened, 0) != 0)) {
        reason = path + " cannot be emptied: " + std::strerror(errno);
    }
    if (!reason.empty()) {
        ::close(opened);
        return Outcome::REFUSED;
    }
    fd = opened;
    return Outcome::OPENED;
}

LogFile::~LogFile() {
    if (fd >= 0) {
        ::close(fd);
    }
}

bool LogFile::isOpen() const {
    return fd >= 0;
}

void LogFile::write(std::string_view text) {
    while (fd >= 0 && !text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Nothing more to do about a full disk or a file-size limit (SIGXFSZ is ignored): the
        // text is lost.
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

#endif

}  // namespace ostrel
