#pragma once

#include <string_view>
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

    // Whether the text is one or more decimal digits and nothing else.
    static bool isDigits(std::string_view text);
};

}  // namespace ostrel
