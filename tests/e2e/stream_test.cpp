// The engine's standard streams as a parent may hand them over: pipes whose open files are
// non-blocking at both ends (some GUI toolkits and runtimes make them so), with a writer that
// starts late and a reader that starts late, and reads and writes interrupted (EINTR). Only the
// end of input ends the engine, and every reply line arrives whole and in order.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// The engine started with pipes as its standard input and output, either of them
// non-blocking on the engine's side.
class PipedEngine {
  public:
    PipedEngine(const TempDir& tmp, bool nonBlockingIn, bool nonBlockingOut,
                const std::vector<std::string>& env = {}) {
        // An engine that ends early makes the test fail, not end.
        signal(SIGPIPE, SIG_IGN);
        int in[2];
        int out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        if (nonBlockingIn) {
            fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
        }
        if (nonBlockingOut) {
            fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
        }
        std::vector<std::string> environment = env;
        environment.push_back(tmp.tmpdirEnv());
        pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd = 3; fd < 256; ++fd) {
                close(fd);
            }
            for (const std::string& e : environment) {
                putenv(const_cast<char*>(e.c_str()));
            }
            execl(OSTREL_ENGINE_PATH, OSTREL_ENGINE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
    }

    void send(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(toEngine, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    void closeInput() { close(toEngine); }

    // Everything the engine writes until it closes its output.
    std::string readAll() const {
        std::string all;
        char buffer[65536];
        for (ssize_t n; (n = read(fromEngine, buffer, sizeof buffer)) > 0;) {
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }

    int exitStatus() const {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~PipedEngine() { close(fromEngine); }

  private:
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
};

// "ping 1" to "ping N" after the handshake, and the replies they must get, in order.
std::string pings(int count) {
    std::string lines = "xboard\nprotover 2\n";
    for (int i = 1; i <= count; ++i) {
        lines += "ping " + std::to_string(i) + "\n";
    }
    return lines;
}

void expectPongs(const std::string& output, int count) {
    const std::vector<std::string> lines = splitWithTail(output);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count) + 2) << output.substr(0, 200);
    EXPECT_EQ(lines[0], FEATURES);
    int wrong = 0;
    for (int i = 1; i <= count; ++i) {
        wrong += lines[static_cast<std::size_t>(i)] == "pong " + std::to_string(i) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lines.back(), "");
}

// Input that arrives half a second after the start, and then with a pause inside a line, is
// read as any other: the engine waits for it instead of taking "no input yet" for an error.
TEST(Streams, NonBlockingInputWaitsForALateWriter) {
    TempDir tmp;
    PipedEngine engine(tmp, true, true);
    std::this_thread::sleep_for(500ms);
    engine.send("xboard\nprotover 2\nping 1\nne");
    std::this_thread::sleep_for(200ms);
    engine.send("w\ngo\n");
    engine.closeInput();
    const std::vector<std::string> lines = splitCrLf(engine.readAll());
    ASSERT_EQ(lines.size(), 5U) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], FEATURES);
    EXPECT_EQ(lines[1], "pong 1");
    EXPECT_EQ(lines[3], "move e2e4");
    EXPECT_EQ(engine.exitStatus(), 0);
}

// 50,000 replies to a reader that starts two seconds late, through a non-blocking output pipe
// that holds a small part of them: every line arrives whole and in order, and the engine ends
// with status 0 at the end of its input, blocking or not.
TEST(Streams, NonBlockingOutputKeepsEveryLineForASlowReader) {
    constexpr int COUNT = 50000;
    for (const bool nonBlockingIn : {false, true}) {
        SCOPED_TRACE(nonBlockingIn ? "non-blocking input" : "blocking input");
        TempDir tmp;
        PipedEngine engine(tmp, nonBlockingIn, true);
        std::thread writer([&engine] {
            engine.send(pings(COUNT));
            engine.closeInput();
        });
        std::this_thread::sleep_for(2s);
        const std::string output = engine.readAll();
        writer.join();
        expectPongs(output, COUNT);
        EXPECT_EQ(engine.exitStatus(), 0);
    }
}

// Every other read and write on the engine's standard streams fails with EINTR, and every
// write that proceeds takes only half of its bytes: the engine makes each call again until
// the whole line is out, and loses nothing.
TEST(Streams, InterruptedReadsAndWritesAreMadeAgain) {
    constexpr int COUNT = 5000;
    TempDir tmp;
    // AddressSanitizer, when the engine is built with it, wants to be loaded first.
    PipedEngine engine(
        tmp, false, false,
        {"LD_PRELOAD=" OSTREL_INTERRUPTED_STREAMS, "ASAN_OPTIONS=verify_asan_link_order=0"});
    std::thread writer([&engine] {
        engine.send(pings(COUNT));
        engine.closeInput();
    });
    const std::string output = engine.readAll();
    writer.join();
    expectPongs(output, COUNT);
    EXPECT_EQ(engine.exitStatus(), 0);
}

}  // namespace
}  // namespace ostrel::test
