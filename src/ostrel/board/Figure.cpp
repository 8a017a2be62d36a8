/*
 * Turns a piece code into its letter, checking the range first because the code indexes the letter
 * array.
 */
#include "ostrel/board/Figure.h"

#include <stdexcept>
#include <string>

namespace ostrel {

char Figure::toChar(int figure) {
    if (figure < NONE || figure >= COUNT) {
        throw std::out_of_range("piece code " + std::to_string(figure) + " is outside 0..12");
    }
    return chars[static_cast<std::size_t>(figure)];
}

}  // namespace ostrel
