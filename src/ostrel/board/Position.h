#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A position is a square number, an int row * 8 + column (a1 = 0, h8 = 63); this class converts
// between square numbers, their names and (row, column) pairs.
class Position final {
  public:
    Position() = delete;

    static constexpr int LEN = 8;
    static constexpr int SIZE = LEN * LEN;

    // The square named by the first two characters (column letter, row digit). Nothing is
    // validated: "i1" runs on into the next row and "a9" gives 64. Throws std::out_of_range on a
    // text shorter than two characters.
    static int getPosition(std::string_view s);

    // The square named by exactly two characters, "a1" to "h8"; none for any other text. The one
    // check of a square name that received text must pass.
    static std::optional<int> fromName(std::string_view name);

    // The square at (row, column), or -1 when either lies outside 0..7.
    static constexpr int getPosition(int i, int j) {
        if (i < 0 || j < 0 || i >= LEN || j >= LEN) {
            return -1;
        }
        return i * LEN + j;
    }

    // The two-character name of square 0..63, "a1" to "h8".
    static std::string positionToString(int pos);
};

}  // namespace ostrel
