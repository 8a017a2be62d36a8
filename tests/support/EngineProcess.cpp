/*
 * Starts programs as child processes with their standard streams on pipes and gathers what they
 * write and how they end. One path runs a program from start to exit, feeding input and draining
 * both outputs in a single poll loop; the other keeps a session open, where sending and waiting
 * for lines alternate until it is finished or destroyed. Both share the same fork and exec step
 * and the same decoding of the wait status, and both ignore SIGPIPE for the whole test process.
 * Helpers for temporary folders, files and memory figures complete it.
 */
#include "support/EngineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ostrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// The message is taken from errno, so the condition must be the result of a system call made just
// before.
void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

// Forks and execs the program with the given pipes as its standard streams.
int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, int in, int out, int err) {
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The child also inherits the parent's pipe ends. If it kept the write end of its own
        // input pipe, it would never see end of input.
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        for (const std::string& e : env) {
            // putenv keeps the pointer itself, so the string must outlive the call; it does, as
            // the child's memory stays until exec.
            putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the caller sees exit status 127.
        _exit(127);
    }
    return pid;
}

// The field of the branch not taken keeps its default: exitStatus -1 after a signal, signal 0
// after a normal exit.
void fillResult(int status, ProcessResult& result) {
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         std::string_view input, const RunOptions& options) {
    int inPipe[2];
    int outPipe[2];
    int errPipe[2];
    check(pipe(inPipe) == 0 && pipe(outPipe) == 0 && pipe(errPipe) == 0, "pipe");
    int childIn = inPipe[0];
    if (!options.stdinPath.empty()) {
        childIn = open(options.stdinPath.c_str(), O_RDONLY);
        check(childIn >= 0, "open stdin");
    }
    const int pid = spawn(program, args, options.env, childIn, outPipe[1], errPipe[1]);
    // The parent must drop its copies of the child's ends, above all the write ends: while one is
    // open, reading the outputs never reaches end of file.
    close(inPipe[0]);
    if (childIn != inPipe[0]) {
        close(childIn);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    int inFd = inPipe[1];
    if (!options.stdinPath.empty()) {
        close(inFd);
        inFd = -1;
    }
    // Nothing here may block on one pipe: a child stuck on a full output pipe stops reading its
    // input, and both sides would wait for each other.
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    if (inFd >= 0) {
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    ProcessResult result;
    std::size_t sent = 0;
    int outFd = outPipe[0];
    int errFd = errPipe[0];
    const auto deadline = Clock::now() + options.timeout;
    // A child that exits before reading all its input then makes write fail with EPIPE instead of
    // killing the test.
    signal(SIGPIPE, SIG_IGN);
    while (outFd >= 0 || errFd >= 0) {
        // Closing the pipe is what tells the child its input is over; with empty input this
        // happens on the first pass.
        if (inFd >= 0 && sent == input.size()) {
            close(inFd);
            inFd = -1;
        }
        // poll skips entries with a negative descriptor and leaves their revents 0, so closed
        // streams need no special case.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        const int ready = poll(fds, 3, static_cast<int>(left.count()));
        // A signal cut the wait short; going round again works out the time left afresh.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? outFd : errFd;
            std::string& sink = k == 0 ? result.out : result.err;
            // A hang-up can arrive while data is still in the pipe, so it leads to a read too;
            // only a read of 0 bytes means the end.
            if (fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    sink.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EAGAIN) {
                    close(fd);
                    fd = -1;
                }
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = write(inFd, input.data() + sent, input.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (errno != EAGAIN) {
                // The child no longer reads its input. The rest is dropped without an error, and
                // its output is still collected.
                close(inFd);
                inFd = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    int status = 0;
    // Also reaps a child killed for running too long; its result normally shows SIGKILL along with
    // timedOut.
    waitpid(pid, &status, 0);
    fillResult(status, result);
    return result;
}

EngineSession::EngineSession(const std::string& program, const std::vector<std::string>& env,
                             const std::vector<std::string>& args) {
    int inPipe[2];
    int outPipe[2];
    check(pipe(inPipe) == 0 && pipe(outPipe) == 0, "pipe");
    // Error output is thrown away, since nobody reads it during a session and a full pipe would
    // stall the engine.
    const int devNull = open("/dev/null", O_WRONLY);
    child = spawn(program, args, env, inPipe[0], outPipe[1], devNull);
    close(devNull);
    close(inPipe[0]);
    close(outPipe[1]);
    inFd = inPipe[1];
    outFd = outPipe[0];
    signal(SIGPIPE, SIG_IGN);
}

EngineSession::~EngineSession() {
    // After finish the child is -1 and already reaped. The test matters: kill with -1 would signal
    // every process it may reach.
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    for (int fd : {inFd, outFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void EngineSession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(inFd, bytes.data(), bytes.size());
        // A blocking write may take only part of the bytes, hence the loop; an engine that has
        // gone away makes this throw.
        check(n > 0, "write to engine");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Appends at most one read to the output. False covers a timeout, end of output and an error
// alike, so callers look at the clock to tell them apart.
bool EngineSession::readSome(std::chrono::milliseconds timeout) {
    pollfd fd{outFd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = read(outFd, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

const std::string& EngineSession::waitForLines(std::size_t count,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Counts over the whole text each time, so a CR LF split between two reads is still found.
    auto lines = [this] {
        std::size_t n = 0;
        for (std::size_t p = output.find("\r\n"); p != std::string::npos;
             p = output.find("\r\n", p + 2)) {
            ++n;
        }
        return n;
    };
    const std::size_t target = linesSeen + count;
    while (lines() < target) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !readSome(left)) {
            break;
        }
    }
    // Lines beyond the target count as seen too: after 3 lines, a wait for 2 aims at 5, but if 7
    // have come, the next wait for 1 aims at 8.
    linesSeen = lines();
    return output;
}

ProcessResult EngineSession::finish(std::chrono::milliseconds timeout) {
    close(inFd);
    inFd = -1;
    const auto deadline = Clock::now() + timeout;
    ProcessResult result;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        // A failed read before the deadline means the output ended; one at the deadline goes round
        // again and is handled as a timeout.
        if (!readSome(left) && Clock::now() < deadline) {
            break;  // end of output
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    child = -1;
    fillResult(status, result);
    result.out = output;
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs a string it may
    // change.
    check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    dir = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, as a destructor should not
    // throw.
    std::filesystem::remove_all(dir, ignored);
}

// Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

long memoryKiB(int pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        // The colon in the prefix makes the whole field name match, and the number is read up to
        // the unit that follows it.
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream fields(line.substr(prefix.size()));
            long kib = -1;
            fields >> kib;
            return kib;
        }
    }
    return -1;
}

}  // namespace ostrel::test
