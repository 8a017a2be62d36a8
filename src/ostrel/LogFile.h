#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The engine's log: the start time, then every received line. A diagnostic aid only: write
// errors are ignored, and the engine plays on when the log cannot be opened.
class LogFile final {
  public:
    // TMPDIR (else /tmp) followed by "log.txt"; "c:\temp\log.txt" on Windows.
    static std::string defaultPath();

    // Creates or empties the file at `path`. The folder may be shared, so the file is never
    // opened through a symbolic link and is created readable and writable by its owner only.
    // On failure the log is closed and `error` says why.
    LogFile(const std::string& path, std::string& error);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    bool isOpen() const;
    // Writes the text at once; a failed write is ignored.
    void write(std::string_view text);

  private:
#ifdef _WIN32
    void* stream = nullptr;
#else
    int fd = -1;
#endif
};

}  // namespace ostrel
