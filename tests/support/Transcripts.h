#pragma once

// The reference session transcripts in tests/e2e/cases, and the comparison of an engine's
// output with one: byte for byte, but for the board identity numbers (lines "#ID"). The
// expected lines keep the empty tail after the last CR LF, so an unfinished line shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/OutputLines.h"

namespace ostrel::test {

// The names of the cases in `folder`: each NAME.in there has its NAME.out.
inline std::vector<std::string> transcriptNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".in") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether `output` is the transcript text `expected`. The identity numbers written around one
// answered move belong to two boards alive in turn, so each differs from the one before.
inline testing::AssertionResult matchesTranscript(const std::string& output,
                                                  const std::string& expected) {
    std::vector<std::string> ids;
    testing::AssertionResult same =
        linesMatch(splitWithTail(output), splitWithTail(expected), &ids);
    for (std::size_t i = 1; same && i < ids.size(); ++i) {
        if (ids[i] == ids[i - 1]) {
            return testing::AssertionFailure() << "identity number " << ids[i] << " written twice "
                                               << "in a row:\n"
                                               << shown(output);
        }
    }
    return same;
}

}  // namespace ostrel::test
