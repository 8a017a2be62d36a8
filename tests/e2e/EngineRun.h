#pragma once

// Helpers for the tests that run the engine binary: one run with a private log folder, and
// comparison of its output line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineProcess.h"
#include "support/OutputLines.h"

namespace ostrel::test {

// Splits output at every CR LF. The last element is what follows the last CR LF: empty when
// the output ends with a complete line.
inline std::vector<std::string> splitWithTail(const std::string& text) {
    std::vector<std::string> lines = splitCrLf(text);
    if (text.empty() || text.ends_with("\r\n")) {
        lines.emplace_back();
    }
    return lines;
}

// The marker for a board identity number in expected output: any decimal integer matches it.
inline const std::string ID = "#ID";

// Whether the output is exactly the expected lines, each ended by CR LF, with ID matching any
// decimal number. The numbers found are appended to `ids` when it is given.
inline testing::AssertionResult outputIs(const std::string& output,
                                         const std::vector<std::string>& expected,
                                         std::vector<std::string>* ids = nullptr) {
    std::vector<std::string> lines = splitWithTail(output);
    if (!lines.back().empty()) {
        return testing::AssertionFailure()
               << "output ends without CR LF: \"" << lines.back() << "\"\nwhole output:\n"
               << output;
    }
    lines.pop_back();
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        if (i >= lines.size() || i >= expected.size()) {
            return testing::AssertionFailure()
                   << "output has " << lines.size() << " lines, expected " << expected.size()
                   << "\nwhole output:\n"
                   << output;
        }
        const bool same = expected[i] == ID ? isDecimal(lines[i]) : lines[i] == expected[i];
        if (!same) {
            return testing::AssertionFailure() << "line " << i + 1 << " is \"" << lines[i]
                                               << "\", expected \"" << expected[i] << "\"";
        }
        if (expected[i] == ID && ids != nullptr) {
            ids->push_back(lines[i]);
        }
    }
    return testing::AssertionSuccess();
}

// A board text: the eight rows given, rank 8 first, each ended by a bare line feed.
inline std::string boardText(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

inline const std::string INITIAL_BOARD =
    boardText({"rnbqkbnr", "pppppppp", "........", "........", "........", "........", "PPPPPPPP",
               "RNBQKBNR"});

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

inline long long nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace ostrel::test
