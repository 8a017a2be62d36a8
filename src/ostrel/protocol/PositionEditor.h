#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ostrel/board/Board.h"
#include "ostrel/protocol/FenReader.h"

namespace ostrel {

// The position set up square by square in the protocol's edit mode. It starts from a board's
// pieces and side to move and takes the edit lines: "#" empties the board, a piece letter and a
// square ("Pe4") puts a piece of the current colour there, "x" and a square ("xe4") empties it,
// and "c" switches the current colour, which is white at first. The piece letters are exactly
// KQRBNP, and "x" exactly that letter, as the protocol sends them. The side to move is never
// changed.
class PositionEditor final {
  public:
    explicit PositionEditor(const Board& start);

    // Applies one edit line (trimmed); false, and nothing changed, for any other text.
    bool apply(std::string_view line);

    // The position set up, with castling allowed wherever a king and a rook stand on their
    // home squares and no en passant capture; or the reason it cannot be played.
    FenReader::Result finish() const;

  private:
    std::array<char, Board::SIZE> letters{};
    bool whiteToMove;
    // The colour of the pieces the next piece lines put.
    Color color = Color::WHITE;
};

}  // namespace ostrel
