#include "ostrel/LogFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ostrel {

#ifdef _WIN32

std::string LogFile::defaultPath() {
    return "c:\\temp\\log.txt";
}

LogFile::LogFile(const std::string& path, std::string& error) {
    stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        error = path + ": " + std::strerror(errno);
    }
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

std::string LogFile::defaultPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + "log.txt";
}

LogFile::LogFile(const std::string& path, std::string& error) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
    }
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
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

#endif

}  // namespace ostrel
