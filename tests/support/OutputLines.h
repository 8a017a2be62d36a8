#pragma once

// Reading the engine's output as the lines it wrote, and comparing them with expected lines.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/Version.h"

namespace ostrel::test {

// The engine's reply to "protover 2" and later versions, exactly.
inline const std::string FEATURES =
    "feature myname=\"ostrel " + std::string(VERSION) +
    "\" ping=1 setboard=1 usermove=0 san=0 time=1 draw=0 sigint=0 sigterm=0 reuse=1 analyze=1 "
    "colors=0 name=0 playother=0 debug=1 memory=1 variants=\"normal\" "
    "option=\"Search -combo *classic /// deep\" done=1";

// Splits output at every CR LF; the board text keeps its bare line feeds inside one entry. A
// tail without CR LF becomes a last entry of its own.
inline std::vector<std::string> splitCrLf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string_view::npos;
         p = text.find("\r\n", start)) {
        lines.emplace_back(text.substr(start, p - start));
        start = p + 2;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

// Splits output at every CR LF. The last element is what follows the last CR LF: empty when
// the output ends with a complete line.
inline std::vector<std::string> splitWithTail(std::string_view text) {
    std::vector<std::string> lines = splitCrLf(text);
    if (text.empty() || text.ends_with("\r\n")) {
        lines.emplace_back();
    }
    return lines;
}

// A decimal integer, with a minus sign when negative.
inline bool isDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// The marker for a board identity number in expected output, also in the transcript files: any
// decimal integer line matches it.
inline const std::string ID = "#ID";

// A line for a failure message: bytes outside printable ASCII as \xNN, long lines cut.
inline std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 120)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    if (text.size() > 120) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

// A UCI "info" line with the figures that depend on the machine's speed, nps and time, left
// out; any other line as it is.
inline std::string withoutTimes(std::string line) {
    const std::size_t nps = line.find(" nps ");
    if (line.starts_with("info depth ") && nps != std::string::npos) {
        const std::size_t pv = line.find(" pv ");
        line.erase(nps, pv == std::string::npos ? std::string::npos : pv - nps);
    }
    return line;
}

// The same for every line.
inline std::vector<std::string> withoutTimes(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        line = withoutTimes(std::move(line));
    }
    return lines;
}

// Whether the lines are exactly the expected ones, with ID matching any decimal number. The
// numbers found are appended to `ids` when it is given. A failure names the first line that
// differs and shows both lists.
inline testing::AssertionResult linesMatch(const std::vector<std::string>& actual,
                                           const std::vector<std::string>& expected,
                                           std::vector<std::string>* ids = nullptr) {
    std::size_t differs = 0;
    while (differs < actual.size() && differs < expected.size() &&
           (expected[differs] == ID ? isDecimal(actual[differs])
                                    : actual[differs] == expected[differs])) {
        ++differs;
    }
    if (differs == actual.size() && differs == expected.size()) {
        for (std::size_t i = 0; ids != nullptr && i < expected.size(); ++i) {
            if (expected[i] == ID) {
                ids->push_back(actual[i]);
            }
        }
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "line " << differs + 1 << " differs; expected " << expected.size() << " lines:\n";
    for (const std::string& line : expected) {
        failure << "  " << shown(line) << "\n";
    }
    failure << "got " << actual.size() << " lines:\n";
    for (const std::string& line : actual) {
        failure << "  " << shown(line) << "\n";
    }
    return failure;
}

// Whether the output is exactly the expected lines, each ended by CR LF; see linesMatch.
inline testing::AssertionResult outputIs(std::string_view output,
                                         const std::vector<std::string>& expected,
                                         std::vector<std::string>* ids = nullptr) {
    std::vector<std::string> lines = splitWithTail(output);
    if (!lines.back().empty()) {
        return testing::AssertionFailure()
               << "output ends without CR LF: \"" << shown(lines.back()) << "\"\nwhole output:\n"
               << shown(output);
    }
    lines.pop_back();
    return linesMatch(lines, expected, ids);
}

}  // namespace ostrel::test
