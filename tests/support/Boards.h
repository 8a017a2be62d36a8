#pragma once

// Boards for the tests: sparse placements, positions reached by moves, castling histories by
// name, and texts of a board for readable failures.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/FenReader.h"

namespace ostrel::test {

// The initial position as a board writes itself, rank 8 first, each row ended by a line feed.
inline const std::string INITIAL_BOARD_TEXT =
    "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nRNBQKBNR\n";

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

// The board of a FEN, which the test knows to be good: throws std::invalid_argument with the
// reader's reason otherwise.
inline Board fenBoard(std::string_view fen) {
    const FenReader::Result read = FenReader::read(fen);
    if (!read.board) {
        throw std::invalid_argument(read.error);
    }
    return *read.board;
}

inline Board boardWith(const std::vector<Piece>& pieces, bool whiteToMove,
                       CastlingHistory history = {}) {
    return Board(placementOf(pieces), whiteToMove, history);
}

// The board after coordinate moves, each read against the board before it and applied in
// order, as the driver applies the opponent's moves.
template <typename Moves = std::initializer_list<std::string_view>>
Board afterMoves(Board board, const Moves& moves) {
    for (const auto& text : moves) {
        board = board.applyMove(Move(std::string_view(text), board));
    }
    return board;
}

// The same from the initial position.
template <typename Moves = std::initializer_list<std::string_view>>
Board afterMoves(const Moves& moves) {
    return afterMoves(Board(), moves);
}

// The castling flags by name, in declaration order.
inline const std::array<std::pair<std::string_view, bool CastlingHistory::*>, 8> HISTORY_FLAGS{{
    {"castledWhite", &CastlingHistory::castledWhite},
    {"castledBlack", &CastlingHistory::castledBlack},
    {"rooka1Moved", &CastlingHistory::rooka1Moved},
    {"rooka8Moved", &CastlingHistory::rooka8Moved},
    {"rookh1Moved", &CastlingHistory::rookh1Moved},
    {"rookh8Moved", &CastlingHistory::rookh8Moved},
    {"whiteKingMoved", &CastlingHistory::whiteKingMoved},
    {"blackKingMoved", &CastlingHistory::blackKingMoved},
}};

// A history with the flags named in the text set, such as "castledWhite rooka1Moved"; a name
// that is no flag throws, so that a misspelt case cannot pass unnoticed.
inline CastlingHistory historyOf(std::string_view names) {
    CastlingHistory h;
    while (!names.empty()) {
        const std::size_t end = std::min(names.find(' '), names.size());
        const std::string_view name = names.substr(0, end);
        names.remove_prefix(std::min(end + 1, names.size()));
        if (name.empty()) {
            continue;
        }
        bool known = false;
        for (const auto& [flag, member] : HISTORY_FLAGS) {
            if (flag == name) {
                h.*member = true;
                known = true;
            }
        }
        if (!known) {
            throw std::invalid_argument("no castling flag " + std::string(name));
        }
    }
    return h;
}

// Every castling right spent, and both sides castled.
inline CastlingHistory allMoved() {
    return historyOf(
        "castledWhite castledBlack rooka1Moved rooka8Moved rookh1Moved rookh8Moved "
        "whiteKingMoved blackKingMoved");
}

// The names of the castling flags that are set, in declaration order, as historyOf reads them.
inline std::string flagsOf(const Board& b) {
    const std::array<bool, 8> set{b.getCastledWhite(),   b.getCastledBlack(),  b.getRooka1Moved(),
                                  b.getRooka8Moved(),    b.getRookh1Moved(),   b.getRookh8Moved(),
                                  b.getWhiteKingMoved(), b.getBlackKingMoved()};
    std::string text;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i]) {
            text += text.empty() ? "" : " ";
            text += HISTORY_FLAGS[i].first;
        }
    }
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

}  // namespace ostrel::test
