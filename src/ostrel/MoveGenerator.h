#pragma once

#include "ostrel/AttackDiagram.h"
#include "ostrel/AttackDiagramBuilder.h"
#include "ostrel/Board.h"
#include "ostrel/MoveList.h"

namespace ostrel {

// Lists the moves of the side to move in a fixed order: by ascending from-square, each piece's
// directions in the generator's own order, nearest square first. The order decides which of
// equally scored moves the engine plays. The list is pseudo-legal, except that castling is
// tested against the attack diagram; en passant is never listed, and a pawn reaching the last
// row is listed once (it becomes a queen when applied).
class MoveGenerator final {
  public:
    // Builds the board's diagram with the generator's own builder first.
    MoveList generateMoves(const Board& board) const;
    // `diagram` must be the board's own; only the castling tests read it.
    MoveList generateMoves(const Board& board, const AttackDiagram& diagram) const;

    class Stream;
    // The same moves as a stream, made piece by piece as they are asked for.
    Stream streamMoves(const Board& board, const AttackDiagram& diagram) const;

  private:
    // The working state of one generation.
    struct Generation {
        const Board& board;
        const AttackDiagram& diagram;
        bool whiteToMove;
        Color own;  // the colour to move
        Bitboard ownPieces;
        Bitboard enemyPieces;
        // The codes of the side to move are those of White plus this.
        int base;

        Generation(const Board& board, const AttackDiagram& diagram)
            : board(board),
              diagram(diagram),
              whiteToMove(board.getWhiteToMove()),
              own(colorToMove(whiteToMove)),
              ownPieces(board.piecesOf(own)),
              enemyPieces(board.piecesOf(~own)),
              base(Figure::offset(own)) {}
    };

    static void addPieceMoves(const Generation& g, MoveList::Appender& out, int sq);
    static void addSlidingMoves(const Generation& g, MoveList::Appender& out, int start,
                                int firstDirection, int lastDirection);
    static void addKnightMoves(const Generation& g, MoveList::Appender& out, int start);
    static void addKingMoves(const Generation& g, MoveList::Appender& out, int start);
    static void addPawnMoves(const Generation& g, MoveList::Appender& out, int start);
    static bool canCastleShort(const Generation& g, int start);
    static bool canCastleLong(const Generation& g, int start);

    AttackDiagramBuilder attackDiagramBuilder;
};

// The moves of generateMoves(board, diagram), the same in the same order, made one piece at a
// time as they are asked for: a search that cuts a node short never pays for the moves of the
// pieces it did not reach. The board and the diagram must outlive the stream.
class MoveGenerator::Stream final {
  public:
    Stream(const Board& board, const AttackDiagram& diagram);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The next move of the list into `move`; false when there is none left.
    bool next(Move& move) {
        while (index == buffer.size()) {
            if (remaining == 0) {
                return false;
            }
            refill();
        }
        move = buffer[index++];
        return true;
    }

  private:
    void refill();

    Generation generation;
    Bitboard remaining;
    MoveList buffer;
    std::size_t index = 0;
};

}  // namespace ostrel

namespace ostrel {

inline MoveGenerator::Stream MoveGenerator::streamMoves(const Board& board,
                                                        const AttackDiagram& diagram) const {
    return Stream(board, diagram);
}

}  // namespace ostrel
