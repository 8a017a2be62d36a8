#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/Board.h"
#include "ostrel/Figure.h"

namespace ostrel::test {

// A piece on a named square, for writing sparse test positions.
struct Piece {
    std::string_view square;
    int figure;
};

// The square number of a name such as "e2", worked out here so that test positions do not rest
// on the conversions they are used to test.
inline int squareOf(std::string_view name) {
    return (name[1] - '1') * 8 + (name[0] - 'a');
}

// The placement text (rank 8 first, 64 letters) of a board holding only the given pieces.
inline std::string placementOf(const std::vector<Piece>& pieces) {
    std::string text(64, '.');
    for (const Piece& p : pieces) {
        const int sq = squareOf(p.square);
        text[static_cast<std::size_t>((7 - sq / 8) * 8 + sq % 8)] = Figure::toChar(p.figure);
    }
    return text;
}

inline Board boardWith(const std::vector<Piece>& pieces, bool whiteToMove,
                       CastlingHistory history = {}) {
    return Board(placementOf(pieces), whiteToMove, history);
}

// A history with the given flags set, such as historyWith({&CastlingHistory::rookh1Moved}).
inline CastlingHistory historyWith(std::initializer_list<bool CastlingHistory::*> flags) {
    CastlingHistory h;
    for (const auto flag : flags) {
        h.*flag = true;
    }
    return h;
}

// Every castling right spent.
inline CastlingHistory allMoved() {
    return {true, true, true, true, true, true, true, true};
}

// The names of the castling flags that are set, in declaration order, for readable failures.
inline std::string flagsOf(const Board& b) {
    std::string text;
    auto add = [&text](bool set, const char* name) {
        if (set) {
            text += text.empty() ? "" : " ";
            text += name;
        }
    };
    add(b.getCastledWhite(), "castledWhite");
    add(b.getCastledBlack(), "castledBlack");
    add(b.getRooka1Moved(), "rooka1Moved");
    add(b.getRooka8Moved(), "rooka8Moved");
    add(b.getRookh1Moved(), "rookh1Moved");
    add(b.getRookh8Moved(), "rookh8Moved");
    add(b.getWhiteKingMoved(), "whiteKingMoved");
    add(b.getBlackKingMoved(), "blackKingMoved");
    return text;
}

// Everything a board shows of itself but its identity number: squares, side, flags, last move.
inline std::string snapshot(const Board& b) {
    std::string text = b.toString();
    text += b.getWhiteToMove() ? "white" : "black";
    text += " [" + flagsOf(b) + "] last ";
    const auto& last = b.getLastMove();
    text += last ? last->toString() + "/" + std::to_string(last->getCastling()) : "none";
    return text;
}

// A board after coordinate moves read and applied in order, as the driver applies them.
inline Board afterMoves(Board board, std::initializer_list<std::string_view> moves) {
    for (const std::string_view text : moves) {
        board = board.applyMove(Move(text, board));
    }
    return board;
}

}  // namespace ostrel::test
