/*
 * Computes position keys by combining table numbers with exclusive-or, either from a whole board
 * or by updating an earlier key after a move. Since a number combined twice cancels, after()
 * removes what the old board contributed and adds what the new one does. Both ways take side to
 * move, rights and en passant file from state(), so an updated key equals one computed afresh.
 */
#include "ostrel/board/PositionKey.h"

#include <bit>
#include <cstdlib>

namespace ostrel {

namespace {

using key_detail::KEY_TABLES;

std::uint64_t squareKey(int figure, int sq) {
    return KEY_TABLES.squares[static_cast<std::size_t>(figure)][static_cast<std::size_t>(sq)];
}

// The rights part of the key for each castling history: the four castlings still allowed and
// the two done.
constexpr std::array<std::uint8_t, 256> RIGHTS = [] {
    std::array<std::uint8_t, 256> rights{};
    for (std::size_t h = 0; h < rights.size(); ++h) {
        auto has = [h](std::uint8_t flag) { return (h & flag) != 0; };
        const bool whiteKing = !has(Board::WHITE_KING_MOVED);
        const bool blackKing = !has(Board::BLACK_KING_MOVED);
        // A king that has moved loses both of its rights at once. An empty history gives 1 + 2 + 4
        // + 8 = 15, and a history with only the white king moved gives 12. Six bits reach 63 at
        // most, which fits the 64 entries of the rights table.
        rights[h] = static_cast<std::uint8_t>((whiteKing && !has(Board::ROOK_H1_MOVED) ? 1 : 0) |
                                              (whiteKing && !has(Board::ROOK_A1_MOVED) ? 2 : 0) |
                                              (blackKing && !has(Board::ROOK_H8_MOVED) ? 4 : 0) |
                                              (blackKing && !has(Board::ROOK_A8_MOVED) ? 8 : 0) |
                                              (has(Board::CASTLED_WHITE) ? 16 : 0) |
                                              (has(Board::CASTLED_BLACK) ? 32 : 0));
    }
    return rights;
}();

}  // namespace

std::uint64_t PositionKey::state(const Board& board) {
    std::uint64_t key = KEY_TABLES.rights[static_cast<std::size_t>(PositionKey::rights(board))];
    if (const int file = PositionKey::enPassantFile(board); file >= 0) {
        key ^= KEY_TABLES.enPassant[static_cast<std::size_t>(file)];
    }
    return board.getWhiteToMove() ? key : key ^ KEY_TABLES.blackToMove;
}

int PositionKey::rights(const Board& board) {
    return RIGHTS[board.getHistoryBits()];
}

int PositionKey::enPassantFile(const Board& board) {
    const std::optional<Move>& last = board.getLastMove();
    if (!last) {
        return -1;
    }
    const int to = last->getTo();
    const int from = last->getFrom();
    // Most last moves are no double step, which their squares tell at once.
    if (std::abs(to - from) != 2 * Board::LEN) {
        return -1;
    }
    // The last move was made by the side that is not to move now.
    const Color mover = ~board.sideToMove();
    // A rook can also travel two rows, so the figure, direction and starting row are all tested.
    // White's e2e4 passes with 28 - 16 = 12 on row 1, Black's e7e5 with 36 + 16 = 52 on row 6.
    if (board.figureAt(to) != Figure::code(mover, PieceKind::PAWN) ||
        from != to - 2 * Board::LEN * forward(mover) || from / Board::LEN != pawnRow(mover)) {
        return -1;
    }
    const int ownPawn = Figure::code(board.sideToMove(), PieceKind::PAWN);
    const int file = to % Board::LEN;
    // The file tests stop the lookup from wrapping to another row: beside a4 (24), square 23 is
    // h3.
    const bool left = file > 0 && board.figureAt(to - 1) == ownPawn;
    const bool right = file < Board::LEN - 1 && board.figureAt(to + 1) == ownPawn;
    return left || right ? file : -1;
}

std::uint64_t PositionKey::of(const Board& board) {
    std::uint64_t key = state(board);
    // Each pass clears the lowest set bit, so the loop runs once per piece; empty squares can be
    // skipped because their table numbers are 0.
    for (Bitboard occupied = board.getSets().occupied(); occupied != 0; occupied &= occupied - 1) {
        const int sq = std::countr_zero(occupied);
        key ^= squareKey(board.figureAt(sq), sq);
    }
    return key;
}

std::uint64_t PositionKey::after(std::uint64_t key, const Board& before, const Move& move,
                                 const Board& after, std::uint64_t beforeState) {
    const int from = move.getFrom();
    const int to = move.getTo();
    const bool enPassant =
        std::abs(to % Board::LEN - from % Board::LEN) == 1 && before.takesEnPassant(move);
    // Most moves change their own two squares alone: no castling, no pawn taken beside.
    if (move.getCastling() == Move::NO_CASTLING && from != to && !enPassant) {
        // Old and new contents of both squares go in together. Equal squares must not come here,
        // as their two identical pairs would cancel and lose the change.
        key ^= squareKey(before.figureAt(from), from) ^ squareKey(after.figureAt(from), from) ^
               squareKey(before.figureAt(to), to) ^ squareKey(after.figureAt(to), to);
        return key ^ beforeState ^ state(after);
    }
    // The squares a move can change: its own two, the pawn beside taken en passant, and a
    // castling rook's two.
    std::array<int, 5> touched{from, to, -1, -1, -1};
    std::size_t count = 2;
    if (enPassant) {
        // The captured pawn stands on the mover's row and the target's column: for e5d6, 36 and 43
        // give 32 + 3 = 35, which is d5.
        touched[count++] = from / Board::LEN * Board::LEN + to % Board::LEN;
    }
    if (move.getCastling() != Move::NO_CASTLING) {
        const CastlingSquares castle =
            castlingSquares(before.sideToMove(), move.getCastling() == Move::CASTLING_SHORT);
        touched[count++] = castle.rookFrom;
        touched[count++] = castle.rookTo;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int sq = touched[i];
        // A square named twice (a move onto its own square) is changed once.
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) {
            seen = seen || touched[j] == sq;
        }
        if (!seen) {
            // An unchanged square cancels itself out here, so listing one does no harm.
            key ^= squareKey(before.figureAt(sq), sq) ^ squareKey(after.figureAt(sq), sq);
        }
    }
    return key ^ beforeState ^ state(after);
}

}  // namespace ostrel
