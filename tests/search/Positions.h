#pragma once

// Boards for the evaluator and search tests: set-up positions, positions reached by moves from
// the start, and random boards that are the same on every run.

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/AdvancedMoveValidator.h"
#include "ostrel/Board.h"
#include "ostrel/Figure.h"
#include "ostrel/Move.h"
#include "ostrel/MoveGenerator.h"

namespace ostrel::test {

// Kings and rooks have all moved and nobody has castled: no castling is listed for a set-up
// position whose king stands away from its home square, and the castling terms cancel.
inline CastlingHistory rightsSpent() {
    CastlingHistory h;
    h.rooka1Moved = true;
    h.rooka8Moved = true;
    h.rookh1Moved = true;
    h.rookh8Moved = true;
    h.whiteKingMoved = true;
    h.blackKingMoved = true;
    return h;
}

// A set-up position (64 letters, rank 8 first) with every castling right spent.
inline Board setUp(std::string_view placement, bool whiteToMove) {
    return Board(placement, whiteToMove, rightsSpent());
}

// The board after these moves from the initial position, read as the driver reads them.
inline Board after(std::initializer_list<std::string_view> moves) {
    Board board;
    for (const std::string_view text : moves) {
        board = board.applyMove(Move(text, board));
    }
    return board;
}

class RandomPositions {
  public:
    explicit RandomPositions(std::uint32_t seed) : rng(seed) {}

    // Both kings and up to `extra` other pieces on random squares; pawns stay off the first and
    // last rows, so every piece reaches some square. Random side to move and castling flags.
    Board placement(int extra) {
        std::string letters(64, '.');
        const std::string pieces = "QBNRPqbnrp";
        letters[below(64)] = 'K';
        std::size_t blackKing = below(64);
        while (letters[blackKing] != '.') {
            blackKing = below(64);
        }
        letters[blackKing] = 'k';
        const int count = static_cast<int>(below(static_cast<std::size_t>(extra) + 1));
        for (int i = 0; i < count; ++i) {
            const std::size_t sq = below(64);
            const char piece = pieces[below(pieces.size())];
            const bool lastRows = sq < 8 || sq >= 56;
            if (letters[sq] == '.' && !((piece == 'P' || piece == 'p') && lastRows)) {
                letters[sq] = piece;
            }
        }
        CastlingHistory h;
        h.castledWhite = coin();
        h.castledBlack = coin();
        h.rooka1Moved = coin();
        h.rooka8Moved = coin();
        h.rookh1Moved = coin();
        h.rookh8Moved = coin();
        h.whiteKingMoved = coin();
        h.blackKingMoved = coin();
        return Board(letters, coin(), h);
    }

    // The position after `plies` moves chosen at random among the valid ones, or earlier when
    // the side to move has none.
    Board game(int plies) {
        Board board;
        const MoveGenerator generator;
        AdvancedMoveValidator validator;
        for (int ply = 0; ply < plies; ++ply) {
            std::vector<Move> valid;
            for (const Move m : generator.generateMoves(board)) {
                if (validator.isValid(board, m)) {
                    valid.push_back(m);
                }
            }
            if (valid.empty()) {
                break;
            }
            board = board.applyMove(valid[below(valid.size())]);
        }
        return board;
    }

    // The position after `plies` generated moves chosen at random, valid or not: kings may be
    // left in check or taken.
    Board wildGame(int plies) {
        Board board;
        const MoveGenerator generator;
        for (int ply = 0; ply < plies; ++ply) {
            const MoveList moves = generator.generateMoves(board);
            if (moves.empty()) {
                break;
            }
            board = board.applyMove(moves[below(moves.size())]);
        }
        return board;
    }

    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }

  private:
    bool coin() { return below(2) == 1; }

    std::mt19937 rng;
};

}  // namespace ostrel::test
