/*
 * Cuts received lines into words and numbers without copying: trim, words and splitFirstWord
 * return views into the caller's characters, valid only as long as those are. They share one test,
 * blank, for what separates words, and readInteger relies on isDigits before it does arithmetic.
 */
#include "ostrel/io/LineText.h"

namespace ostrel {

namespace {

bool blank(char c) {
    // Without the cast, a byte above 127 would be negative where char is signed, and so count as
    // blank.
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string_view LineText::trim(std::string_view text) {
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> LineText::words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i])) {
            ++i;
        }
        // Trailing blanks leave start at the end of the text; no empty word is added for them.
        if (i > start) {
            result.push_back(text.substr(start, i - start));
        }
    }
    return result;
}

std::pair<std::string_view, std::string_view> LineText::splitFirstWord(std::string_view text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) {
        ++end;
    }
    return {text.substr(0, end), trim(text.substr(end))};
}

bool LineText::isDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> LineText::readInteger(std::string_view text) {
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    // Checked before the loop: 18 digits reach at most 999999999999999999, so value cannot
    // overflow. A lone "-" leaves no digits and is refused.
    if (digits.size() > MAX_DIGITS || !isDigits(digits)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}  // namespace ostrel
