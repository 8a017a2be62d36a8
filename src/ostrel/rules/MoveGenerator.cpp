#include "ostrel/rules/MoveGenerator.h"

namespace ostrel {

namespace {

using generator_detail::columnStep;
using generator_detail::GENERATION_ORDER;
using generator_detail::ROOK_DIRECTIONS;
using generator_detail::rowStep;

static_assert(
    [] {
        for (std::size_t d = 0; d < GENERATION_ORDER.size(); ++d) {
            const bool straight = rowStep(d) == 0 || columnStep(d) == 0;
            if (straight != (d < static_cast<std::size_t>(ROOK_DIRECTIONS))) {
                return false;
            }
        }
        return true;
    }(),
    "the rook's directions come first");

// Appends every move visited to a list.
class ListSink {
  public:
    explicit ListSink(MoveList& list) : out(list) {}
    void piece(int, int) {}
    bool move(int from, int to, int castling) {
        out.add(from, to, castling);
        return true;
    }

  private:
    MoveList::Appender out;
};

}  // namespace

MoveList MoveGenerator::generateMoves(const Board& board) const {
    return generateMoves(board, attackDiagramBuilder.buildAttackDiagram(board));
}

MoveList MoveGenerator::generateMoves(const Board& board, const AttackDiagram& diagram) const {
    MoveList list;
    {
        // The appender writes the list's count when it goes, so it must go before the list is
        // returned: a returned list is a copy unless the compiler elides it.
        ListSink sink(list);
        visitMoves(board, diagram, sink);
    }
    return list;
}

// Castling rights come from the flags alone: a clear king flag means the king never left its
// home square, so the squares tested lie on its row. The range tests only keep a board made up
// for a test from reading off the board.
bool MoveGenerator::canCastleShort(const Generation& g, int start) {
    const Board& b = g.board;
    if (g.whiteToMove ? (b.getWhiteKingMoved() || b.getRookh1Moved())
                      : (b.getBlackKingMoved() || b.getRookh8Moved())) {
        return false;
    }
    if (start + 2 >= Board::SIZE || b.figureAt(start + 1) != Figure::NONE ||
        b.figureAt(start + 2) != Figure::NONE) {
        return false;
    }
    const Color enemy = ~g.own;
    return !g.diagram.attackedBy(enemy, start) && !g.diagram.attackedBy(enemy, start + 1) &&
           !g.diagram.attackedBy(enemy, start + 2);
}

bool MoveGenerator::canCastleLong(const Generation& g, int start) {
    const Board& b = g.board;
    if (g.whiteToMove ? (b.getWhiteKingMoved() || b.getRooka1Moved())
                      : (b.getBlackKingMoved() || b.getRooka8Moved())) {
        return false;
    }
    if (start - 3 < 0 || b.figureAt(start - 1) != Figure::NONE ||
        b.figureAt(start - 2) != Figure::NONE || b.figureAt(start - 3) != Figure::NONE) {
        return false;
    }
    // The square next to the rook may be attacked: the king does not cross it.
    const Color enemy = ~g.own;
    return !g.diagram.attackedBy(enemy, start) && !g.diagram.attackedBy(enemy, start - 1) &&
           !g.diagram.attackedBy(enemy, start - 2);
}

}  // namespace ostrel
