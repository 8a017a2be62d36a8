#pragma once

// Helpers for the tests that run the engine binary: one run with a private log folder, board
// texts as the engine prints them, and the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "support/Boards.h"
#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {

// A board text: the eight rows given, rank 8 first, each ended by a bare line feed.
inline std::string boardText(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

// One whole run of the engine with its log in `tmp`.
inline ProcessResult runEngine(const TempDir& tmp, const std::string& input) {
    RunOptions options;
    options.env = {tmp.tmpdirEnv()};
    return runProcess(OSTREL_ENGINE_PATH, {}, input, options);
}

// Waits until the log holds the start time line: the engine is then past its start-up.
inline bool waitForStartLine(const TempDir& tmp,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readFile(tmp.logPath()).find("\r\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The log's first line must be a start time between `before` and `after`; returns the rest.
inline std::string afterStartTime(const std::string& log, long long before, long long after) {
    const std::size_t end = log.find("\r\n");
    EXPECT_NE(end, std::string::npos) << log;
    if (end == std::string::npos) {
        return "";
    }
    const std::string start = log.substr(0, end);
    EXPECT_TRUE(isDecimal(start)) << start;
    if (isDecimal(start)) {
        EXPECT_GE(std::stoll(start), before);
        EXPECT_LE(std::stoll(start), after);
    }
    return log.substr(end + 2);
}

inline long long nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace ostrel::test
