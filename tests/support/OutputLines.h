#pragma once

// Reading the engine's output as the lines it wrote.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::test {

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

}  // namespace ostrel::test
