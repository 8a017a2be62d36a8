#pragma once

// The reference session transcripts in tests/e2e/cases, and the comparison of an engine's
// output with one: byte for byte, but for the board identity numbers (lines "#ID"). The
// expected lines keep the empty tail after the last CR LF, so an unfinished line shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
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

// The input of a case without its "protover" lines: a session without the handshake, whose
// output is the transcript's exactly.
inline std::string withoutHandshake(const std::string& input) {
    std::string kept;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = std::min(input.find('\n', start), input.size() - 1) + 1;
        const std::string_view line(input.data() + start, end - start);
        if (!line.starts_with("protover")) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// Whether the line is an xboard thinking line: "DEPTH SCORE TIME NODES", then the moves.
inline bool isThinkingLine(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words.size() >= 4 && isDecimal(words[0]) && isDecimal(words[1]) && isDecimal(words[2]) &&
           isDecimal(words[3]);
}

// Whether `output` is the transcript text `expected`. The identity numbers written around one
// answered move belong to two boards alive in turn, so each differs from the one before.
// With `handshake`, the session sent "protover 2" before any line that writes output: the
// output must start with the feature line, and every number line come as a debug comment. The
// thinking lines that "post" adds after the handshake are left out here; their own tests read
// them.
inline testing::AssertionResult matchesTranscript(const std::string& output,
                                                  const std::string& expected,
                                                  bool handshake = false) {
    std::vector<std::string> lines = splitWithTail(output);
    std::vector<std::string> wanted = splitWithTail(expected);
    if (handshake) {
        wanted.insert(wanted.begin(), FEATURES);
        std::erase_if(lines, isThinkingLine);
        for (std::string& line : lines) {
            if (isDecimal(line)) {
                return testing::AssertionFailure() << "a bare number line " << line << ":\n"
                                                   << shown(output);
            }
            if (line.starts_with("# ") && isDecimal(line.substr(2))) {
                line.erase(0, 2);
            }
        }
    }
    std::vector<std::string> ids;
    testing::AssertionResult same = linesMatch(lines, wanted, &ids);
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
