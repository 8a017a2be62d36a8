/*
 * Converts between square names and numbers by plain character arithmetic, with range checks only
 * in fromName().
 */
#include "ostrel/board/Position.h"

#include <stdexcept>

namespace ostrel {

int Position::getPosition(std::string_view s) {
    if (s.size() < 2) {
        throw std::out_of_range("square text \"" + std::string(s) +
                                "\" is shorter than two characters");
    }
    // Character codes are taken as non-negative, whatever the signedness of char.
    const int column = static_cast<unsigned char>(s[0]);
    const int row = static_cast<unsigned char>(s[1]);
    // "e4" gives 3 * 8 + 4 = 28.
    return (row - '1') * LEN + (column - 'a');
}

std::optional<int> Position::fromName(std::string_view name) {
    // The range test must come first, since getPosition() would turn "i1" into 8.
    if (name.size() != 2 || name[0] < 'a' || name[0] >= 'a' + LEN || name[1] < '1' ||
        name[1] >= '1' + LEN) {
        return std::nullopt;
    }
    return getPosition(name);
}

std::string Position::positionToString(int pos) {
    // The caller must pass 0 to 63: 28 gives "e4", while 64 would give "a9".
    const int column = pos % LEN;
    const int row = pos / LEN;
    return {static_cast<char>('a' + column), static_cast<char>('1' + row)};
}

}  // namespace ostrel
