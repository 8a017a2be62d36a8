#include "ostrel/io/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>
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

namespace {

// The system's text for an error code, without its closing period and line end.
std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = size > 0 ? std::string(text, size) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

// Full access for the user running the engine and none for anyone else, given to the file
// when it is created; null when the system cannot build it, and the folder's defaults then
// apply.
PSECURITY_DESCRIPTOR userOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return nullptr;
    }
    // A TOKEN_USER with room for the longest SID.
    alignas(TOKEN_USER) char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool known =
        GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) != FALSE;
    CloseHandle(token);
    char* sid = nullptr;
    if (!known || !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        return nullptr;
    }
    const std::string sddl = std::string("D:P(A;;FA;;;") + sid + ")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return descriptor;
}

}  // namespace

std::string LogFile::defaultPath() {
    return "c:\\temp\\log.txt";
}

LogFile::Outcome LogFile::openOne(const std::string& path, std::string& reason) {
    // Opened without being emptied, so that a link in its place is seen before anything is
    // written: a reparse point (symbolic link, junction) is opened as itself and refused. While
    // the engine runs, other processes may read the file but not write it: another engine
    // finds it in use, as a lock would show on POSIX systems.
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), userOnly(), FALSE};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const DWORD openError = GetLastError();
    LocalFree(security.lpSecurityDescriptor);
    if (file == INVALID_HANDLE_VALUE) {
        if (openError == ERROR_SHARING_VIOLATION) {
            return Outcome::LOCKED;
        }
        reason = path + " cannot be opened: " + systemMessage(openError);
        return Outcome::REFUSED;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
        reason = path + " is not a regular file";
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        reason = path + " is a symbolic link or junction, which a log is never opened through";
    } else if (!SetEndOfFile(file)) {
        reason = path + " cannot be emptied: " + systemMessage(GetLastError());
    }
    if (!reason.empty()) {
        CloseHandle(file);
        return Outcome::REFUSED;
    }
    handle = file;
    return Outcome::OPENED;
}

LogFile::~LogFile() {
    if (handle != nullptr) {
        CloseHandle(handle);
    }
}

bool LogFile::isOpen() const {
    return handle != nullptr;
}

void LogFile::write(std::string_view text) {
    while (handle != nullptr && !text.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
        if (!WriteFile(handle, text.data(), size, &written, nullptr) || written == 0) {
            return;
        }
        text.remove_prefix(written);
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
