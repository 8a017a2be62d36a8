/*
 * Sets up a position from short text edits and has it read back as FEN. The constructor copies a
 * board into one letter per square, apply() changes those letters or switches the colour being
 * placed, and finish() spells them out as FEN without altering them. The side to move stays that
 * of the starting board, whatever is edited.
 */
#include "ostrel/PositionEditor.h"

#include <cctype>

namespace ostrel {

namespace {

// The square named by exactly two characters "a1".."h8", or -1.
int squareOf(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') {
        return -1;
    }
    return Position::getPosition(name);
}

}  // namespace

PositionEditor::PositionEditor(const Board& start) : whiteToMove(start.getWhiteToMove()) {
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        letters[static_cast<std::size_t>(sq)] = Figure::toChar(start.figureAt(sq));
    }
}

bool PositionEditor::apply(std::string_view line) {
    if (line == "#") {
        letters.fill('.');
        return true;
    }
    if (line == "c") {
        white = !white;
        return true;
    }
    if (line.size() != 3) {
        return false;
    }
    const int sq = squareOf(line.substr(1));
    // Either case is accepted, as the colour comes from the flag alone: while black is being
    // placed, "Pa4" stores 'p' on a4.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    const bool empties = upper == 'X';
    if (sq < 0 || (!empties && Figure::fromChar(upper) == Figure::NONE)) {
        return false;
    }
    const char letter = white ? upper : static_cast<char>(std::tolower(upper));
    letters[static_cast<std::size_t>(sq)] = empties ? '.' : letter;
    return true;
}

FenReader::Result PositionEditor::finish() const {
    // The position as FEN text, so that it is checked like any other.
    std::string fen;
    // FEN starts at rank 8, while square 0 is a1, so the rows run downwards.
    for (int row = Board::LEN - 1; row >= 0; --row) {
        int empty = 0;
        for (int column = 0; column < Board::LEN; ++column) {
            const char c = letters[static_cast<std::size_t>(row * Board::LEN + column)];
            if (c == '.') {
                ++empty;
                continue;
            }
            // A run of empty squares must be written before the piece that ends it: a lone white
            // king on e1 gives "4K3".
            if (empty > 0) {
                fen += static_cast<char>('0' + empty);
                empty = 0;
            }
            fen += c;
        }
        if (empty > 0) {
            fen += static_cast<char>('0' + empty);
        }
        fen += row > 0 ? '/' : ' ';
    }
    fen += whiteToMove ? "w " : "b ";
    auto at = [this](int sq) { return letters[static_cast<std::size_t>(sq)]; };
    // Castling rights are inferred from placement alone: king on e1 (4) or e8 (60) with its own
    // rook in the corner.
    std::string rights;
    if (at(4) == 'K' && at(7) == 'R') {
        rights += 'K';
    }
    if (at(4) == 'K' && at(0) == 'R') {
        rights += 'Q';
    }
    if (at(60) == 'k' && at(63) == 'r') {
        rights += 'k';
    }
    if (at(60) == 'k' && at(56) == 'r') {
        rights += 'q';
    }
    fen += rights.empty() ? "-" : rights;
    fen += " -";
    return FenReader::read(fen);
}

}  // namespace ostrel
