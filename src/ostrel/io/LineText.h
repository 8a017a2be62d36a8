#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// What both protocols do to a received line before they read it.
class LineText final {
  public:
    LineText() = delete;

    // Strips every character coded 32 or less (blanks, tabs, CR, LF and the other control
    // characters) from both ends. Bytes above 127 are ordinary characters, whatever the
    // signedness of char.
    static std::string_view trim(std::string_view text);

    // The words of the text: the runs of characters above code 32 between such characters.
    static std::vector<std::string_view> words(std::string_view text);

    // The first word of the text, after any blanks before it, and the rest of the text after
    // that word, trimmed. Both are empty for a blank text.
    static std::pair<std::string_view, std::string_view> splitFirstWord(std::string_view text);

    // Whether the text is one or more decimal digits and nothing else.
    static bool isDigits(std::string_view text);

    // The most digits a number read by readInteger may have: with 18, every number read fits
    // a signed 64-bit integer with room to spare, and a reply that repeats one stays short.
    static constexpr std::size_t MAX_DIGITS = 18;

    // The value of a decimal integer of 1 to MAX_DIGITS digits (leading zeros count), with a
    // minus sign before them when negative, and nothing else; none for any other text. GUIs
    // send negative numbers too, such as a clock that has run out.
    static std::optional<std::int64_t> readInteger(std::string_view text);
};

}  // namespace ostrel
