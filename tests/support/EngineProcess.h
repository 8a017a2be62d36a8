#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::test {

// How a child process ended.
struct ProcessResult {
    std::string out;        // all of standard output
    std::string err;        // all of standard error
    int exitStatus = -1;    // the exit status, or -1 when a signal ended it
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // killed after the time limit
};

// Options of one run.
struct RunOptions {
    // Environment entries "NAME=value" set on top of the test's own environment.
    std::vector<std::string> env;
    // Killed (and timedOut set) when it runs longer than this.
    std::chrono::milliseconds timeout{60000};
    // Standard input from this file instead of the pipe (the input text is then not sent).
    std::string stdinPath;
};

// Runs `program` with `args`, writes `input` to its standard input and closes it, and
// collects its output until it exits.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         std::string_view input, const RunOptions& options = {});

// A running engine with pipes, for tests that talk to it line by line.
class EngineSession {
  public:
    EngineSession(const std::string& program, const std::vector<std::string>& env,
                  const std::vector<std::string>& args = {});
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    ~EngineSession();

    int pid() const { return child; }
    // Writes raw bytes to the engine's standard input.
    void send(std::string_view bytes);
    // Reads output until it holds `count` CR LF terminated lines more than it did, or the
    // timeout passes; returns everything read so far.
    const std::string& waitForLines(std::size_t count, std::chrono::milliseconds timeout);
    // Closes standard input and waits for the exit; the result holds all output.
    ProcessResult finish(std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

  private:
    bool readSome(std::chrono::milliseconds timeout);

    int child = -1;
    int inFd = -1;
    int outFd = -1;
    std::string output;
    std::size_t linesSeen = 0;
};

// A fresh private folder under the system's temporary folder, removed when this is destroyed.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::string& path() const { return dir; }
    // The environment entry pointing the engine's log here.
    std::string tmpdirEnv() const { return "TMPDIR=" + dir; }
    std::string logPath() const { return dir + "/log.txt"; }

  private:
    std::string dir;
};

std::string readFile(const std::string& path);

// A memory figure of a running process in KiB ("VmRSS" now, "VmHWM" its peak so far), or -1
// when it cannot be read.
long memoryKiB(int pid, std::string_view field);

}  // namespace ostrel::test
