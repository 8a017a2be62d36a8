/*
 * Holds a position as one letter a square, '.' for empty, seeded from a board. Each edit line
 * changes the letters with no test of the position as a whole, so a king may be missing in
 * between; only finishing writes them out as FEN text and lets FenReader judge them.
 */
#include "ostrel/protocol/PositionEditor.h"

namespace ostrel {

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
        color = ~color;
        return true;
    }
    if (line.size() != 3) {
        return false;
    }
    const std::optional<int> sq = Position::fromName(line.substr(1));
    const bool empties = line[0] == 'x';
    // The upper-case letters are White's; the current colour decides the piece's.
    const int whitePiece = Figure::fromChar(line[0]);
    // Black's lower-case letters fail the colour test, so "pe4" is refused. For 'x' the piece is
    // neither tested nor used.
    if (!sq || (!empties && Figure::getColor(whitePiece) != 1)) {
        return false;
    }
    // With Black current, "Pe4" stores 'p' at index 28, which is row 3 times 8 plus column 4.
    letters[static_cast<std::size_t>(*sq)] =
        empties ? '.' : Figure::toChar(whitePiece + Figure::offset(color));
    return true;
}

FenReader::Result PositionEditor::finish() const {
    // The position as FEN text, so that it is checked like any other.
    std::string fen;
    for (int row = Board::LEN - 1; row >= 0; --row) {
        int empty = 0;
        for (int column = 0; column < Board::LEN; ++column) {
            const char c = letters[static_cast<std::size_t>(row * Board::LEN + column)];
            if (c == '.') {
                ++empty;
                continue;
            }
            // A run of empty squares is written once a piece or the row's end stops it: "...P...."
            // becomes "3P4".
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
    auto at = [this](int sq, Color side, PieceKind kind) {
        return letters[static_cast<std::size_t>(sq)] == Figure::toChar(Figure::code(side, kind));
    };
    std::string rights;
    for (const FenReader::CastlingRight& right : FenReader::CASTLING_RIGHTS) {
        if (at(right.kingSquare(), right.color, PieceKind::KING) &&
            at(right.rookSquare(), right.color, PieceKind::ROOK)) {
            rights += right.letter;
        }
    }
    fen += rights.empty() ? "-" : rights;
    // The counters are left out, so the result's half-move clock stays 0.
    fen += " -";
    return FenReader::read(fen);
}

}  // namespace ostrel
