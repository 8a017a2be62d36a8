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
// Moves that cannot matter are counted but not scored. Before a piece's moves are walked, an
// upper bound on their values is set against two thresholds: the node's floor, the larger of
// its running best s and its lower bound a, and its upper bound b.
// - Moves worth at most the floor are passed over. Such a move changes neither s where s is the
//   floor, nor a cut-off, nor the node's value when that value is above a; when all the node's
//   moves are worth at most a, the value returned is at most a as well, and the parent, for
//   which the node then fails low, cuts off at the same move with a value of at least its b as
//   before.
// - Moves worth less than b cannot end the walk, so the first move that reaches b, and the count
//   up to it, stay the same when they are not scored. Such moves are set aside: when the walk
//   ends without a cut-off, those whose bound is above the floor by then are scored after it
//   (finish). The order does not change the node's value, the largest of its moves' values: a
//   NaN value is never taken, and equal values have equal bits, as the evaluation never sums to
//   -0.0 and the values of one node's moves are all negated alike. Most nodes above the horizon
//   cut off, and most of their cut-offs are captures, after the quiet moves of the same piece.
// By the same reasoning up the tree every node searches the same moves with the same window, and
// the values of the nodes inside their windows, the root's among them, with their lines, stay
// bit for bit the same; only values outside a window, which decide nothing, may change.
//
// A bound is the evaluation itself at the best material, the highest own total and the lowest
// enemy total that the moves can give: the evaluation rises with the material and the own total
// and falls with the enemy total at every rounding step (each term of the table of attack terms
// rises with the White total and falls with the Black one, and the additions after it round
// monotonically), so no move's value is above it.
// - A knight, slider or king, lifted, on its moves that share its later terms (the others are
//   scored aside): its own total after a move is at most the lifted total plus the most the
//   piece reaches from any square it can move to on an empty board (other own sliders only lose
//   squares when it lands); the enemy total after a capture loses the taken piece's reach, after
//   a quiet move what the enemy sliders reaching the to-square lose past it, looked up, or
//   bounded by the lines through it (linesLoss). Its quiet moves have a bound of their own, at
//   the material as it is, when its captures may reach b. A king's move that leaves a king
//   attacked is worth -INF, below any bound.
// - A pawn's pushes, without a lift, their change of the centre terms included (pushBound).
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
        skipped = 0;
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

    // Whether the moves of the piece in hand to `targets` (all its moves but castlings) are
    // passed over or set aside as a whole; else some of them may be left for move() to count
    // without scoring them. The moves are counted as scored all the same.
    bool passOver(Bitboard targets) {
        return figure == ownPawn ? passOverPawn(targets) : passOverPiece(targets);
    }
    // The bounds that passOver sets against the floor and b for the moves of the piece in hand
    // to `targets`, with the enemy's losses at quiet to-squares looked up and bounded by the
    // lines, or none when it bounds no such moves together: a move scored aside among them, or a
    // pawn's move other than a push.
    std::optional<BacktrackStrategy::FrontierBound> bound(Bitboard targets);

    // Scores the moves set aside by passOver that may still raise the node's value, once the
    // walk has visited every move without a cut-off.
    void finish();

    double value() const { return s; }
    // The horizon nodes scored in the move loop itself, counted apart from the search's count
    // and added to it once: a store to a 64-bit count could change any set for the compiler,
    // which would then read the node's sets again after each.
    int scored() const { return scoredInPlace + setAsideCount; }

  private:
    // The square counts of the given rooks and queens, and bishops and queens, on the board.
    // Their rays on an empty board are added to the node's lines of their kind.
    int sliderTotal(Bitboard straightOnes, Bitboard diagonalOnes);
    // The counts with the piece on `from` lifted off the board.
    void liftPiece();
    // The later terms of the piece's moves: the castling terms change only when a king or rook
    // leaves its first square.
    void setPieceTerms();
    // The node's own later terms, for a piece that leaves no first square.
    void nodeTerms() {
        if (castlingChanged) {
            AdvancedEvaluator::setCastlingTerms(later, board.getHistoryBits());
            castlingChanged = false;
        }
    }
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

    // Moves of a piece that passOver set aside: their bound is below b, so none of them can end
    // the walk, but one may still raise the node's value when the walk ends without a cut-off.
    struct SetAside {
        Bitboard targets;
        double bound;
        std::int8_t from;
        std::int8_t figure;
    };
    // Sets the moves of the piece in hand to `targets` aside, bounded by `bound`; false when
    // there is no room left, and they are then scored at once.
    bool setAside(Bitboard targets, double bound);

    // The larger of the running best and the lower bound: what a move must beat to matter.
    double floor() const { return s > a ? s : a; }
    // Whether a bound can be below b or at most the floor.
    bool bounding() const {
        return b < AdvancedEvaluator::INF || floor() > -AdvancedEvaluator::INF;
    }
    // The to-squares of `targets`, moves of the piece in hand, not a pawn, that share its later
    // terms: all but those scored aside, and of a king's all but those that change the terms.
    Bitboard shared(Bitboard targets) const { return targets & ~(testsKing ? termsChange : aside); }
    // The parts of the bound on the piece's moves to `targets` but the enemy sliders' losses at
    // the empty ones: the best material after one of them, the most the own total can be after
    // one, and the most a capture takes from the enemy total. Lifts the piece.
    struct BoundParts {
        double material;
        int ownUpper;
        int takenReach;
    };
    BoundParts boundParts(Bitboard targets);
    // The bound on moves of the piece in hand at `material` and `ownUpper`, whose captures take
    // at most `taken` from the enemy total and whose quiet moves to `reached` (the empty
    // to-squares on the enemy sliders' lines) lose what the lines allow, or, when that bound
    // reaches b, what is looked up; only as exact as telling it from b needs. The loss looked
    // up is kept in `loss` (-1 before).
    double stagedBound(double material, int ownUpper, int taken, Bitboard reached, int& loss);
    // Lets move() count the moves to `part` without scoring them, their bound being below b:
    // passed over when it is at most the floor, else set aside.
    void skip(Bitboard part, double bound) {
        if (bound <= floor() || setAside(part, bound)) {
            skipped = part;
        }
    }
    // passOver for a knight, slider or king.
    bool passOverPiece(Bitboard targets);
    // The bound on the piece's moves to `targets`, all sharing its later terms, with the enemy's
    // losses at the quiet ones looked up, or bounded by the lines. Lifts the piece.
    double pieceBound(Bitboard targets, bool byLines);
    // passOver for a pawn: its pushes are passed over, or set aside, when their bound is below
    // b, and the pawn's captures, if any, are scored.
    bool passOverPawn(Bitboard targets) {
        const Bitboard pushes = targets & ~occupied;
        if (!boundsPushes(pushes) || !bounding()) {
            return false;
        }
        const double bound = pushBound(pushes);
        if (!(bound < b)) {
            return false;
        }
        if (pushes == targets) {
            return passWhole(targets, bound);
        }
        skip(pushes, bound);
        return false;
    }
    // Passes over the moves of the piece in hand to `targets`, all of them, when their bound
    // below b is at most the floor, else sets them aside; counts them, and true unless there
    // was no room to set them aside.
    bool passWhole(Bitboard targets, double bound) {
        if (bound <= floor()) {
            scoredInPlace += frontier_detail::squareCount(targets);
            return true;
        }
        if (setAside(targets, bound)) {
            setAsideCount += frontier_detail::squareCount(targets);
            return true;
        }
        return false;
    }
    // Whether the pawn's pushes to `pushes` can be bounded together: none promotes or is known
    // to expose the king, and the pawn leaves no first square of a king or rook, so that the
    // castling terms stay the node's.
    bool boundsPushes(Bitboard pushes) const {
        return pushes != 0 && ((built | exposing) & pushes) == 0 &&
               (LEAVING & squareBit(from)) == 0;
    }
    // The bound on the pawn's pushes to `pushes`, for which boundsPushes holds, from the lines
    // through its square and its to-squares alone. The pawn reaches as many squares after a
    // push as before it, on the same column. The own sliders that reach its square see on past
    // it: PUSHED_COLUMN on the column, LINE_CHANGE on the row and on each diagonal. The enemy
    // loses at most linesLoss at the to-squares, and gains what it sees past the pawn's square.
    // A push into the centre adds one centre pawn's term for the pawn's side, 0.2, and a push
    // into or out of it changes the order of the centre terms' additions, whose rounding is far
    // below 1e-9 here.
    [[gnu::always_inline]] double pushBound(Bitboard pushes) {
        const Bitboard fromBit = squareBit(from);
        const int gain = ((straightLines & fromBit) != 0 ? PUSHED_COLUMN + LINE_CHANGE : 0) +
                         ((diagonalLines & fromBit) != 0 ? 2 * LINE_CHANGE : 0);
        // Not on a first square, so the pawn's castling terms are the node's.
        nodeTerms();
        const double bound =
            boundAt(materialBefore, ownTotal + gain, enemyTotal - linesLoss(pushes));
        return ((pushes | fromBit) & CENTRE) != 0 ? bound + CENTRE_SLACK : bound;
    }
    // The empty squares of `targets` that an enemy slider may reach: no slider reaches a square
    // off the empty-board rays of its kind.
    Bitboard reachedQuietly(Bitboard targets) const {
        return targets & ~occupied & (enemyStraightLines | enemyDiagonalLines);
    }
    // The most that the enemy sliders lose when the piece lands on one of `squares`, empty
    // squares.
    int quietLoss(Bitboard squares) const;
    // The most a side's sliders gain or lose on one line when a square of it empties or fills:
    // of two sliders on the line, one each way, each gains or loses the squares up to the other.
    static constexpr int LINE_CHANGE = Board::LEN - 1;
    // The most they gain on a pawn's column when it pushes: it stays on the column, and the
    // slider behind it gains what the one ahead loses, two squares at most.
    static constexpr int PUSHED_COLUMN = 2;
    // A bound on quietLoss from the lines alone: LINE_CHANGE on each of a square's row, column
    // and diagonals that holds an enemy slider's line. It holds with the piece on its square or
    // lifted.
    int linesLoss(Bitboard squares) const {
        return ((squares & enemyStraightLines) != 0 ? 2 * LINE_CHANGE : 0) +
               ((squares & enemyDiagonalLines) != 0 ? 2 * LINE_CHANGE : 0);
    }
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
    // What a pawn's push into or out of the centre may add to a bound found with the node's
    // centre terms.
    static constexpr double CENTRE_SLACK = 0.2 + 1e-9;
    // The rook corners: the squares whose landing spends a castling right.
    static constexpr Bitboard CORNERS = frontier_detail::flagged(board_detail::LAND_FLAGS);
    // The first squares of the kings and rooks: the squares whose leaving spends a castling
    // right.
    static constexpr Bitboard LEAVING = frontier_detail::flagged(board_detail::LEAVE_FLAGS);
    // Each side's attack total on this board.
    int ownTotal = 0;
    int enemyTotal = 0;

    int scoredInPlace = 0;
    // The number of moves set aside, and of moves counted unscored.
    int setAsideLength = 0;
    int setAsideCount = 0;
    // The to-squares of the piece in hand that move() counts without scoring them.
    Bitboard skipped = 0;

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

    // The moves set aside, a piece's at most once, last of the node's state, away from the rest.
    std::array<SetAside, Board::SIZE> setAsidePieces;
};

}  // namespace ostrel
