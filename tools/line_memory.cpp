// ostrel-line-memory [ENGINE]: the engine's peak resident memory after one line of 1 MB, 10 MB
// and 100 MB, with a run without a long line for comparison. Each run starts the engine with
// its log in a fresh temporary folder, sends "new", the line, "print" and "quit", and takes the
// peak from the operating system's account of the ended process. Exits 1 when the peaks of the
// three lines differ by more than 4 MiB or a run does not answer as expected.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "ostrel/board/Board.h"

namespace {

constexpr long MAX_SPREAD_KIB = 4096;
constexpr std::size_t MEGABYTE = 1000 * 1000;

struct Run {
    long peakKiB = -1;
    std::string output;
    bool ok = false;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Runs the engine on "new", a line of `length` bytes (none when 0), "print" and "quit".
Run runWithLine(const std::string& engine, std::size_t length) {
    Run run;
    char folder[] = "/tmp/ostrel-line-memory-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return run;
    }
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        std::perror("pipe");
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("TMPDIR", folder, 1);
        ::execl(engine.c_str(), engine.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The engine writes a few lines only, and they fit the pipe: no reader is needed meanwhile.
    bool sent = writeAll(in[1], "new\n");
    if (length > 0) {
        const std::string chunk(MEGABYTE, 'x');
        sent = sent && writeAll(in[1], "e2e4");
        for (std::size_t left = length - 4; sent && left > 0;) {
            const std::size_t n = left < chunk.size() ? left : chunk.size();
            sent = writeAll(in[1], std::string_view(chunk).substr(0, n));
            left -= n;
        }
        sent = sent && writeAll(in[1], "\n");
    }
    sent = sent && writeAll(in[1], "print\nquit\n");
    ::close(in[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // Linux counts ru_maxrss in KiB.
        run.peakKiB = usage.ru_maxrss;
        // "print" writes the initial board, as the engine's own board type writes it.
        const std::string board = ostrel::Board().toString() + "\r\n";
        const std::string refusal =
            "Error (line too long): e2e4" + std::string(76, 'x') + "...\r\n";
        run.ok = sent && run.output == (length > 0 ? refusal : "") + board;
    }
    std::filesystem::remove_all(folder);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string engine = argc > 1 ? argv[1] : OSTREL_ENGINE_DEFAULT;
    bool ok = true;
    const Run base = runWithLine(engine, 0);
    std::printf("no long line: peak RSS %ld KiB\n", base.peakKiB);
    ok = ok && base.ok;
    long lowest = -1;
    long highest = -1;
    for (const std::size_t megabytes : {1, 10, 100}) {
        const Run run = runWithLine(engine, megabytes * MEGABYTE);
        std::printf("%3zu MB line: peak RSS %ld KiB%s\n", megabytes, run.peakKiB,
                    run.ok ? "" : " (unexpected output or exit)");
        ok = ok && run.ok;
        lowest = lowest < 0 || run.peakKiB < lowest ? run.peakKiB : lowest;
        highest = run.peakKiB > highest ? run.peakKiB : highest;
    }
    const long spread = highest - lowest;
    std::printf("spread over the three lines: %ld KiB (at most %ld KiB allowed)\n", spread,
                MAX_SPREAD_KIB);
    return ok && spread <= MAX_SPREAD_KIB ? 0 : 1;
}
