#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "ostrel/board/AttackTables.h"
#include "ostrel/board/Board.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"

namespace ostrel {

namespace frontier_detail {

// The squares whose castling flags in `flags` are not all clear.
constexpr Bitboard flagged(const std::array<std::uint8_t, 64>& flags) {
    Bitboard squares = 0;
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        squares |= flags[static_cast<std::size_t>(sq)] != 0 ? squareBit(sq) : 0;
    }
    return squares;
}

// The number of squares in a set, without the bit count instruction of newer processors.
constexpr int squareCount(Bitboard set) {
    set -= (set >> 1) & 0x5555555555555555;
    set = (set & 0x3333333333333333) + ((set >> 2) & 0x3333333333333333);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((set * 0x0101010101010101) >> 56);
}

}  // namespace frontier_detail

// The moves of a node above the horizon, each scored as its horizon node would be, from the
// node's own sets. A horizon node is the node's sets with one move made; what its score reads
// of them changes little with the move: material, step reach, pawns and history by a term or
// two, and the sliders' attack counts only for the sliders whose rays the move opens or closes.
// The totals are therefore counted once for the node, and changed for each move by what its
// squares change: a slider that reaches the from-square sees on past it, a slider that reaches an
// empty to-square no longer sees past it, and in both cases by the squares of that square's ray
// pointing away from the slider, which one lookup of the reach from that square counts for all
// of them (AttackTables::Reach). The centre pawns' and castling terms are found once for the node
// and each piece, and afresh only for the moves that change them. A move that might leave the
// mover's king attacked is judged first: a pinned piece's or a check's answer by its line, a king's
// move by an attack test on the changed occupancy. Castlings and promotions build their horizon
// node.
//
// A knight, slider or king whose moves cannot matter is passed over: its moves are counted but
// not scored, nor walked. The node's floor is the larger of its running best s and its lower
// bound a. A move worth at most the floor changes neither s where s is the floor, nor a cut-off,
// nor the node's value when that value is above a; when all the node's moves are worth at most
// a, the value returned (the best of those scored, or -INF) is at most a as well, and the parent,
// for which the node then fails low, cuts off at the same move with a value of at least its b as
// before. By the same reasoning up the tree every node searches the same moves with the same
// window, and the values of the nodes inside their windows, the root's among them, with their
// lines, stay bit for bit the same; only values outside a window, which decide nothing, may
// change. The bound on a piece's moves is the evaluation itself at the best material, the
// highest own total and the lowest enemy total that any of them can give: the evaluation rises
// with the material and the own total and falls with the enemy total at every rounding step
// (each term of the table of attack terms rises with the White total and falls with the Black
// one, and the additions after it round monotonically), so no move's value is above it. Once
// the piece is lifted, its own total after a move is at most the lifted total plus the most the
// piece reaches from any square it can move to on an empty board (other own sliders only lose
// squares when it lands); the enemy total after a capture loses the taken piece's reach, after a
// quiet move what the enemy sliders reaching the to-square lose past it, and no more than the
// largest of these over the piece's moves. A king's move that leaves a king attacked is worth
// -INF, below any bound. The piece is passed over only when none of its moves is scored aside
// (a king's: none changes the later terms), so that every move's value is one of those scored
// in place with the node's later terms.
class BacktrackStrategy::Frontier {
  public:
    Frontier(BacktrackStrategy& search, const Board& board, double a, double b);
    Frontier(const Frontier&) = delete;
    Frontier& operator=(const Frontier&) = delete;

    // What stays the same over the piece's moves.
    void piece(int from, int figure) {
        this->from = from;
        this->figure = figure;
        lifted = false;
        const Bitboard fromBit = squareBit(from);
        // A pawn reaching the last row promotes, and a king two squares along its row castles:
        // their horizon nodes are built. A king never steps that far otherwise, nor onto the
        // square of the row above or below that a shift marks for a king on an edge's two
        // columns.
        built = figure == ownPawn   ? lastRow
                : figure == ownKing ? (fromBit << 2) | (fromBit >> 2)
                                    : 0;
        // The moves that change the centre pawns or land on a rook's corner are scored aside,
        // as their later terms differ from the piece's other moves'.
        const Bitboard changesCentre = figure != ownPawn         ? centrePawns
                                       : (fromBit & CENTRE) == 0 ? CENTRE
                                                                 : ~Bitboard{0};
        termsChange = CORNERS | changesCentre;
        // A king's moves are tested for the squares the enemy reaches. Any other piece that may
        // expose its king exposes it exactly on the squares off its pin line and off the
        // check's line. That holds on a board without a king too, where the test looks at a1:
        // what reaches a square never depends on what stands on it.
        const bool unsafePiece = (unsafe & fromBit) != 0;
        testsKing = unsafePiece && figure == ownKing;
        exposing = unsafePiece && !testsKing ? ~safeTargets(from) : 0;
        aside = testsKing ? ~Bitboard{0} : built | termsChange | exposing;
    }

    // Scores the move's horizon node; false once the node's value reaches b.
    bool move(int from, int to, int castling);

    // Whether the moves of the piece in hand, a knight, slider or king, to `targets` (all its
    // moves but castlings) are passed over: true when their bound is not above the floor. They
    // are counted as scored all the same.
    bool passOver(Bitboard targets);
    // The bound that passOver compares with the floor, or none for a piece it never passes
    // over: a pawn, or a piece with a move to one of `targets` scored aside. Lifts the piece.
    std::optional<double> bound(Bitboard targets);

    double value() const { return s; }
    // The horizon nodes scored in the move loop itself, counted apart from the search's count
    // and added to it once: a store to a 64-bit count could change any set for the compiler,
    // which would then read the node's sets again after each.
    int scored() const { return scoredInPlace; }

  private:
    // The square counts of the given rooks and queens, and bishops and queens, on the board.
    // Their rays on an empty board are added to the node's lines of their kind.
    int sliderTotal(Bitboard straightOnes, Bitboard diagonalOnes);
    // The counts with the piece on `from` lifted off the board.
    void liftPiece();
    // The horizon node's score for its side to move, after the piece has moved to `to`: with
    // the later terms shared by the piece's moves, or found afresh.
    template <bool Shared>
    double score(int to) const;
    // The value of one of the rare moves, kept apart from the loop of the others: a move whose
    // horizon node is built, a king's move, a move known to expose the king, or one that changes
    // the centre pawns or lands on a rook's corner.
    double moveAside(int from, int to, int castling);
    // The value of a move whose horizon node is built.
    double build(int from, int to, int castling) const;
    // Whether the king's move to `to` leaves an own king attacked: the highest-numbered one,
    // as the horizon node's own test would find it.
    bool exposesKing(int to) const;
    // The squares where a move of the piece on `from`, one of the pieces that may expose the
    // king but not the king itself, leaves the king unattacked: on the line of its pin, if
    // pinned, and capturing or blocking a lone checker, if in check.
    Bitboard safeTargets(int from) const;
    // Attacks::evasions for the node's side in check.
    static Bitboard checkAnswers(const PieceSets& sets, Color own);

    // The larger of the running best and the lower bound: what a move must beat to matter.
    double floor() const { return s > a ? s : a; }
    // Whether passOver may pass over the moves of the piece in hand, not a pawn, to `targets`.
    bool covers(Bitboard targets) const {
        return targets != 0 && ((testsKing ? termsChange : aside) & targets) == 0;
    }
    // The parts of the bound on the piece's moves to `targets` but the enemy sliders' losses at
    // the empty ones: the best material after one of them, the most the own total can be after
    // one, and the most a capture takes from the enemy total. Lifts the piece.
    struct BoundParts {
        double material;
        int ownUpper;
        int takenReach;
    };
    BoundParts boundParts(Bitboard targets);
    // The empty squares of `targets` that an enemy slider may reach: no slider reaches a square
    // off the empty-board rays of its kind.
    Bitboard reachedQuietly(Bitboard targets) const {
        return targets & ~occupied & (enemyStraightLines | enemyDiagonalLines);
    }
    // The most that the enemy sliders lose when the piece lands on one of `squares`, empty
    // squares.
    int quietLoss(Bitboard squares) const;
    // The evaluation of a horizon node, for this node's side, from the material and the totals
    // given and the node's later terms; infinity, which passes over nothing, when the enemy
    // total given is below 1, where the attack term, a ratio of the totals, no longer falls with
    // it (a value is infinite when the enemy has no square at all).
    double boundAt(double material, int ownUpper, int enemyLower) const;

    // Adds a slider's change of count to its side's total: the own when it stands on an own
    // square, else the enemy's. Kept free of branches, as the side is hard to foresee.
    void add(int sq, int change, int& ownTotal, int& enemyTotal) const {
        const bool mine = ((ownPieces >> sq) & 1) != 0;
        ownTotal += mine ? change : 0;
        enemyTotal += mine ? 0 : change;
    }

    // Adds to each side's totals, for each of its sliders in `viewers`, which reach `sq`, the
    // squares of sq's ray pointing away from it, as `rays` found from sq counts them, times
    // `sign`: what the slider gains when sq empties (+1) or loses when it fills (-1).
    void addBeyond(Bitboard viewers, int sq, std::uint32_t rays, int sign, int& ownTotal,
                   int& enemyTotal) const {
        for (; viewers != 0; viewers &= viewers - 1) {
            const int viewer = std::countr_zero(viewers);
            add(viewer, sign * AttackTables::raysBeyond(rays, sq, viewer), ownTotal, enemyTotal);
        }
    }

    BacktrackStrategy& search;
    const Board& board;
    const PieceSets& sets;
    const double a;
    const double b;
    double s;
    Color own;
    bool white;
    int ownPawn;
    int ownKing;
    Bitboard ownKings;
    Bitboard occupied;
    Bitboard ownPieces;
    // The board's material sum, and each code's value, as doubles.
    double materialBefore;
    static constexpr std::array<double, Figure::COUNT> VALUES = [] {
        std::array<double, Figure::COUNT> values{};
        for (std::size_t f = 0; f < values.size(); ++f) {
            values[f] = static_cast<double>(Figure::VALUES[f]);
        }
        return values;
    }();
    // The rooks and queens, and the bishops and queens, of both sides.
    Bitboard straight;
    Bitboard diagonal;
    // The sliders of each kind with every square they would reach on an empty board: a square
    // holds one, or lies on one's lines, exactly when it is among them, as rays are symmetric.
    Bitboard straightLines = 0;
    Bitboard diagonalLines = 0;
    // The same lines of the enemy's sliders alone.
    Bitboard enemyStraightLines = 0;
    Bitboard enemyDiagonalLines = 0;
    // The own pieces whose moves may leave the own king attacked.
    Bitboard unsafe;
    // The square the king safety is tested on, the own pieces pinned to it, and the squares
    // whose taking or blocking answers a check: none in double check, all when not in check.
    int kingSquare;
    Bitboard pins;
    Bitboard evasions;
    // The row where the own pawns promote.
    Bitboard lastRow;
    Bitboard enemyPawns;
    // The pawns on the centre squares.
    Bitboard centrePawns;
    // The evaluation's later terms shared by the piece's moves that are not scored aside.
    AdvancedEvaluator::LaterTerms later;
    static constexpr Bitboard CENTRE = AdvancedEvaluator::CENTRE;
    // The rook corners: the squares whose landing spends a castling right.
    static constexpr Bitboard CORNERS = frontier_detail::flagged(board_detail::LAND_FLAGS);
    // The first squares of the kings and rooks: the squares whose leaving spends a castling
    // right.
    static constexpr Bitboard LEAVING = frontier_detail::flagged(board_detail::LEAVE_FLAGS);
    // Each side's attack total on this board.
    int ownTotal = 0;
    int enemyTotal = 0;

    int scoredInPlace = 0;

    // The piece in hand.
    int from = 0;
    int figure = Figure::NONE;
    bool lifted = false;
    // The to-squares of the piece's moves that moveAside takes: all of them for a king, else
    // the built ones, those known to expose the king and those that change the later terms.
    Bitboard aside = 0;
    // The to-squares of the piece's moves whose later terms differ from the piece's.
    Bitboard termsChange = 0;
    // Whether the piece's moves are tested for the king's safety with an attack test, and the
    // to-squares where its moves are known to expose the king.
    bool testsKing = false;
    Bitboard exposing = 0;
    // The to-squares whose horizon nodes are built: the last row for a pawn, the castling
    // squares for a king, else none.
    Bitboard built = 0;
    // Whether the later terms hold the castling terms of the last piece lifted, a king or rook
    // that left its first square, rather than the node's.
    bool castlingChanged = false;
    bool movesStraight = false;
    bool movesDiagonal = false;
    // The squares whose reach of a kind of slider the piece's moves look up: all of them when
    // the piece is of the kind, else the node's lines of the kind.
    Bitboard straightWatch = 0;
    Bitboard diagonalWatch = 0;
    Bitboard occupiedLifted = 0;
    // Every square but the piece's own.
    Bitboard others = 0;
    // The attack totals without the piece: the sliders that saw its square see on past it, and
    // its own reach is taken out.
    int liftedOwn = 0;
    int liftedEnemy = 0;
};

}  // namespace ostrel
