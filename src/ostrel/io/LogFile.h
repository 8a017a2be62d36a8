#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The engine's log: the start time, then every received line. A diagnostic aid only: write
// errors are ignored, and the engine plays on when the log cannot or must not be opened.
//
// The log's folder may be shared with other users and with other engines, so on POSIX systems
// the file is opened only when it is safe to write into it: it must be a regular file (never a
// symbolic link, a FIFO or a device; opening never blocks), have no other hard link, and belong
// to the engine's user. Its mode is made 0600. An engine holds a lock on its log while it runs
// and empties the file only once it holds the lock; an engine that finds the log locked by
// another writes to the first free of "log-2.txt" to "log-9.txt" beside it instead.
class LogFile final {
  public:
    // TMPDIR (else /tmp) followed by "log.txt"; "c:\temp\log.txt" on Windows.
    static std::string defaultPath();

    // The name an engine uses when the logs before it are locked: `path` with "-N" before its
    // extension ("log-2.txt" for N = 2).
    static std::string alternatePath(const std::string& path, int n);

    // How many names an engine tries: `path` and then alternatePath 2 to this.
    static constexpr int MAX_NAMES = 9;

    // Creates or empties the log at `path`, or at an alternate path when `path` is locked by
    // another engine. `warning` is empty when the log at `path` is in use; otherwise it says what
    // was wrong and what the engine does instead (the log is then closed, or at an alternate
    // path).
    LogFile(const std::string& path, std::string& warning);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    bool isOpen() const;
    // Writes the text at once; a failed write is ignored.
    void write(std::string_view text);

  private:
    enum class Outcome { OPENED, LOCKED, REFUSED };

    // Opens, locks and empties the one file at `path`; on REFUSED `reason` says why.
    Outcome openOne(const std::string& path, std::string& reason);

#ifdef _WIN32
    // The file's HANDLE.
    void* handle = nullptr;
#else
    int fd = -1;
#endif
};

}  // namespace ostrel
