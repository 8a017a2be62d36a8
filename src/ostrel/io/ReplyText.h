#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// Received text quoted in a reply ("Error (unknown command): TEXT", a failure report): cut to a
// bounded length and written in printable ASCII only, so that no received byte can end the
// reply's line early, forge a second line or send a terminal control sequence. Drivers of every
// protocol quote their input through this.
class ReplyText final {
  public:
    // How many received bytes a reply quotes at most.
    static constexpr std::size_t MAX_ECHO = 80;

    // The first `maxLength` bytes of `text`, each byte outside 32..126 written as an escape
    // (\r, \n, \t, else \xNN, two lower-case hex digits) and the backslash as \\; "..." follows
    // when bytes were cut off.
    static std::string echo(std::string_view text, std::size_t maxLength = MAX_ECHO);

    // The same, always followed by "...": for text known to go on past what was kept.
    static std::string echoCut(std::string_view text, std::size_t maxLength = MAX_ECHO);

    // The line that refuses received text, "Error (REASON): QUOTED", as xboard reads it and as
    // the failure report of either protocol begins; `quoted` is the text as echo() wrote it.
    static std::string error(std::string_view reason, std::string_view quoted);
};

}  // namespace ostrel
