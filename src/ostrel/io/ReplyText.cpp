/*
 * Turns received bytes into text fit for a reply line. Both echo and echoCut pass their bytes
 * through escaped and appendEscaped, while error only joins its parts, so what it quotes must be
 * escaped beforehand.
 */
#include "ostrel/io/ReplyText.h"

#include <array>

namespace ostrel {

namespace {

void appendEscaped(std::string& out, char c) {
    static constexpr std::array<char, 16> HEX{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the printable range, which includes the backslash: a received backslash and
    // "n" must not read like an escaped line feed.
    if (c == '\\') {
        out += "\\\\";
    } else if (byte >= 32 && byte < 127) {
        out += c;
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\t') {
        out += "\\t";
    } else {
        // The high half of the byte comes first: 27 gives HEX[1] and HEX[11], written \x1b.
        out += "\\x";
        out += HEX[byte >> 4];
        out += HEX[byte & 15];
    }
}

// The bytes of `text`, each written as appendEscaped writes it.
std::string escaped(std::string_view text) {
    std::string out;
    // The three extra bytes are for the "..." of echoCut; escapes may still make the string grow.
    out.reserve(text.size() + 3);
    for (const char c : text) {
        appendEscaped(out, c);
    }
    return out;
}

}  // namespace

std::string ReplyText::echo(std::string_view text, std::size_t maxLength) {
    // The limit counts received bytes, not written ones: 80 control bytes can become 320
    // characters.
    return text.size() > maxLength ? echoCut(text, maxLength) : escaped(text);
}

std::string ReplyText::echoCut(std::string_view text, std::size_t maxLength) {
    return escaped(text.substr(0, maxLength)) + "...";
}

std::string ReplyText::error(std::string_view reason, std::string_view quoted) {
    return "Error (" + std::string(reason) + "): " + std::string(quoted);
}

}  // namespace ostrel
