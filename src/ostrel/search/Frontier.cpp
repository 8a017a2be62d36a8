#include "ostrel/search/Frontier.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "ostrel/rules/Attacks.h"

namespace ostrel {

namespace {

// The most that `reach` gives for any square of `squares`.
template <class Reach>
int most(Bitboard squares, Reach reach) {
    int m = 0;
    for (; squares != 0; squares &= squares - 1) {
        m = std::max(m, reach(std::countr_zero(squares)));
    }
    return m;
}

// For each code and square: the most squares that a knight, bishop, rook, queen or king of the
// code reaches on an empty board from any square it can move to from that square, which is at
// least what it reaches after any of its moves there; 0 for a pawn and the empty square.
std::array<std::array<std::uint8_t, 64>, Figure::COUNT> makeReachBounds() {
    const auto knightReach = [](int to) { return AttackTables::stepReach(Figure::WN, to); };
    const auto bishopReach = [](int to) { return std::popcount(AttackTables::bishopRays(to)); };
    std::array<std::array<std::uint8_t, 64>, Figure::COUNT> bounds{};
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        const int knight = most(AttackTables::knight(sq), knightReach);
        // A bishop moves along its diagonals, a queen along its rows, columns and diagonals.
        const int bishop = most(AttackTables::bishopRays(sq), bishopReach);
        const int queen =
            most(AttackTables::bishopRays(sq) | AttackTables::rookRays(sq), bishopReach);
        // A rook reaches its whole row and column on an empty board, from any square.
        const int rook = 2 * (Board::LEN - 1);
        const int king = 8;
        const auto i = static_cast<std::size_t>(sq);
        for (const int offset : {0, Figure::BK - Figure::WK}) {
            const auto at = [&](int code) -> std::uint8_t& {
                return bounds[static_cast<std::size_t>(code + offset)][i];
            };
            at(Figure::WN) = static_cast<std::uint8_t>(knight);
            at(Figure::WB) = static_cast<std::uint8_t>(bishop);
            at(Figure::WR) = static_cast<std::uint8_t>(rook);
            at(Figure::WQ) = static_cast<std::uint8_t>(rook + queen);
            at(Figure::WK) = static_cast<std::uint8_t>(king);
        }
    }
    return bounds;
}
// Built from the step tables, which are constant before any dynamic initialization.
const std::array<std::array<std::uint8_t, 64>, Figure::COUNT> REACH_BOUNDS = makeReachBounds();

}  // namespace

inline double BacktrackStrategy::horizon(const Board::Successor& node, bool moverSafe) {
    ++nodesSearched;
    const PieceSets& sets = node.sets;
    // The mover is the side not to move on the successor.
    const bool moverInCheck =
        !moverSafe && Attacks::isCheckTo(sets, ~colorToMove(node.whiteToMove));
    if (moverInCheck) {
        return evaluator.getInf();
    }
    return AdvancedEvaluator::score(sets, node.history, node.whiteToMove);
}

// The squares that answer a check, kept out of line: a node in check is rare, and the shared
// rule inlined into the set-up made every node's set-up dearer.
[[gnu::noinline]] Bitboard BacktrackStrategy::Frontier::checkAnswers(const PieceSets& sets,
                                                                     Color own) {
    return Attacks::evasions(sets, own);
}

[[gnu::always_inline]] inline int BacktrackStrategy::Frontier::sliderTotal(Bitboard straightOnes,
                                                                           Bitboard diagonalOnes) {
    int total = 0;
    for (Bitboard x = straightOnes; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        total += AttackTables::rookCount(sq, occupied);
        straightLines |= AttackTables::rookRays(sq);
    }
    for (Bitboard x = diagonalOnes; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        total += AttackTables::bishopCount(sq, occupied);
        diagonalLines |= AttackTables::bishopRays(sq);
    }
    return total;
}

BacktrackStrategy::Frontier::Frontier(BacktrackStrategy& search, const Board& board, double a,
                                      double b)
    : search(search),
      board(board),
      sets(board.getSets()),
      a(a),
      b(b),
      s(-search.evaluator.getInf()),
      own(board.sideToMove()),
      white(own == Color::WHITE),
      ownPawn(Figure::code(own, PieceKind::PAWN)),
      ownKing(Figure::code(own, PieceKind::KING)),
      ownKings(sets.of(ownKing)),
      occupied(sets.occupied()),
      ownPieces(board.piecesOf(own)),
      materialBefore(static_cast<double>(sets.material)) {
    const Bitboard queens = sets.of(Figure::WQ) | sets.of(Figure::BQ);
    straight = sets.of(Figure::WR) | sets.of(Figure::BR) | queens;
    diagonal = sets.of(Figure::WB) | sets.of(Figure::BB) | queens;
    // The pieces of Attacks::unsafeMovers, from the king's square, pins and check that the line
    // tests of safeTargets read as well. Every other move is known safe here, and its horizon node
    // needs no test.
    kingSquare = Attacks::kingSquare(sets, own);
    pins = Attacks::pinned(sets, own, kingSquare);
    evasions = ~Bitboard{0};
    const bool inCheck = Attacks::isCheckTo(sets, own);
    unsafe = Attacks::unsafeMovers(inCheck, ownKings, pins);
    if (inCheck) [[unlikely]] {
        evasions = checkAnswers(sets, own);
    }
    lastRow = Bitboard{0xFF} << (homeRow(~own) * Board::LEN);
    enemyPawns = sets.of(~own, PieceKind::PAWN);
    centrePawns = (sets.of(Figure::WP) | sets.of(Figure::BP)) & CENTRE;
    AdvancedEvaluator::setCentreTerms(later, sets.of(Figure::WP), sets.of(Figure::BP));
    AdvancedEvaluator::setCastlingTerms(later, board.getHistoryBits());
    ownTotal = sets.stepReachOf(own);
    enemyTotal = sets.stepReachOf(~own);
    // Each side's sliders in loops of their own: the side of a slider in square order is hard
    // to foresee.
    straightLines = straight;
    diagonalLines = diagonal;
    enemyTotal += sliderTotal(straight & ~ownPieces, diagonal & ~ownPieces);
    enemyStraightLines = straightLines;
    enemyDiagonalLines = diagonalLines;
    ownTotal += sliderTotal(straight & ownPieces, diagonal & ownPieces);
}

[[gnu::always_inline]] inline void BacktrackStrategy::Frontier::setPieceTerms() {
    if ((LEAVING & squareBit(from)) != 0) [[unlikely]] {
        AdvancedEvaluator::setCastlingTerms(
            later,
            static_cast<std::uint8_t>(board.getHistoryBits() |
                                      board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)]));
        castlingChanged = true;
    } else {
        nodeTerms();
    }
}

void BacktrackStrategy::Frontier::liftPiece() {
    lifted = true;
    const Bitboard fromBit = squareBit(from);
    setPieceTerms();
    occupiedLifted = occupied ^ fromBit;
    others = ~fromBit;
    movesStraight = (straight & fromBit) != 0;
    movesDiagonal = (diagonal & fromBit) != 0;
    liftedOwn = ownTotal - AttackTables::stepReach(figure, from);
    liftedEnemy = enemyTotal;
    // The sliders that reach `from` see on past it; a slider lifted takes its own reach along.
    // The empty-board rays rule out most sliders before any lookup.
    straightWatch = movesStraight ? ~Bitboard{0} : straightLines;
    diagonalWatch = movesDiagonal ? ~Bitboard{0} : diagonalLines;
    if ((straightLines & fromBit) != 0) {
        const AttackTables::Reach reach = AttackTables::rookReach(from, occupied);
        addBeyond(reach.attacks & straight, from, reach.rays, 1, liftedOwn, liftedEnemy);
        liftedOwn -= movesStraight ? AttackTables::raysTotal(reach.rays) : 0;
    }
    if ((diagonalLines & fromBit) != 0) {
        const AttackTables::Reach reach = AttackTables::bishopReach(from, occupied);
        addBeyond(reach.attacks & diagonal, from, reach.rays, 1, liftedOwn, liftedEnemy);
        liftedOwn -= movesDiagonal ? AttackTables::raysTotal(reach.rays) : 0;
    }
}

[[gnu::always_inline]] inline bool BacktrackStrategy::Frontier::move(int from, int to,
                                                                     int castling) {
    if ((skipped & squareBit(to)) != 0) {
        ++setAsideCount;
        return true;
    }
    double value;
    if ((aside & squareBit(to)) != 0) [[unlikely]] {
        value = moveAside(from, to, castling);
    } else {
        if (!lifted) {
            liftPiece();
        }
        ++scoredInPlace;
        value = -score<true>(to);
    }
    // The larger, as a comparison that a NaN value never passes.
    s = value > s ? value : s;
    return s < b;
}

[[gnu::always_inline]] inline BacktrackStrategy::Frontier::BoundParts
BacktrackStrategy::Frontier::boundParts(Bitboard targets) {
    if (!lifted) {
        liftPiece();
    }
    BoundParts parts{
        materialBefore,
        liftedOwn + REACH_BOUNDS[static_cast<std::size_t>(figure)][static_cast<std::size_t>(from)],
        0};
    for (Bitboard x = targets & occupied; x != 0; x &= x - 1) {
        const int to = std::countr_zero(x);
        const int captured = board.figureAt(to);
        // Whole numbers, so the doubles compare as the sums do.
        const double after = materialBefore - VALUES[static_cast<std::size_t>(captured)];
        parts.material = white ? std::max(after, parts.material) : std::min(after, parts.material);
        int taken = AttackTables::stepReach(captured, to);
        if ((straight & squareBit(to)) != 0) {
            taken += AttackTables::rookCount(to, occupiedLifted);
        }
        if ((diagonal & squareBit(to)) != 0) {
            taken += AttackTables::bishopCount(to, occupiedLifted);
        }
        parts.takenReach = std::max(taken, parts.takenReach);
    }
    return parts;
}

[[gnu::always_inline]] inline int BacktrackStrategy::Frontier::quietLoss(Bitboard squares) const {
    const Bitboard enemySliders = ~ownPieces;
    int loss = 0;
    for (Bitboard x = squares; x != 0; x &= x - 1) {
        const int to = std::countr_zero(x);
        const Bitboard toBit = squareBit(to);
        int lost = 0;
        int none = 0;
        if ((enemyStraightLines & toBit) != 0) {
            const AttackTables::Reach reach = AttackTables::rookReach(to, occupiedLifted);
            addBeyond(reach.attacks & straight & enemySliders, to, reach.rays, 1, none, lost);
        }
        if ((enemyDiagonalLines & toBit) != 0) {
            const AttackTables::Reach reach = AttackTables::bishopReach(to, occupiedLifted);
            addBeyond(reach.attacks & diagonal & enemySliders, to, reach.rays, 1, none, lost);
        }
        loss = std::max(lost, loss);
    }
    return loss;
}

inline double BacktrackStrategy::Frontier::boundAt(double material, int ownUpper,
                                                   int enemyLower) const {
    if (enemyLower < 1) {
        return std::numeric_limits<double>::infinity();
    }
    return -AdvancedEvaluator::score(material, white ? ownUpper : enemyLower,
                                     white ? enemyLower : ownUpper, later, !white);
}

[[gnu::always_inline]] inline double BacktrackStrategy::Frontier::stagedBound(
    double material, int ownUpper, int taken, Bitboard reached, int& loss) {
    // Without the losses at the empty to-squares the bound is lower: when that reaches b, so
    // does the bound, and without an empty to-square on the enemy sliders' lines it is the
    // bound.
    const double least = boundAt(material, ownUpper, liftedEnemy - taken);
    if (!(least < b) || reached == 0) {
        return least;
    }
    if (loss < 0) {
        const double byLines =
            boundAt(material, ownUpper, liftedEnemy - std::max(taken, linesLoss(reached)));
        if (byLines < b) {
            return byLines;
        }
        loss = quietLoss(reached);
    }
    return boundAt(material, ownUpper, liftedEnemy - std::max(taken, loss));
}

[[gnu::noinline]] bool BacktrackStrategy::Frontier::passOverPiece(Bitboard targets) {
    const Bitboard shared = this->shared(targets);
    if (shared == 0 || !bounding()) {
        return false;
    }
    const BoundParts parts = boundParts(shared);
    const Bitboard reached = reachedQuietly(shared);
    int loss = -1;
    const double bound =
        stagedBound(parts.material, parts.ownUpper, parts.takenReach, reached, loss);
    if (bound < b) {
        if (shared == targets) {
            return passWhole(targets, bound);
        }
        // The moves scored aside are walked: move() counts the others unscored.
        skip(shared, bound);
        return false;
    }
    // The quiet moves alone, of a piece that has captures too, at the material as it is: only
    // its captures may then end the walk.
    const Bitboard quiet = shared & ~occupied;
    if (quiet != 0 && quiet != shared) {
        const double quietBound = stagedBound(materialBefore, parts.ownUpper, 0, reached, loss);
        if (quietBound < b) {
            skip(quiet, quietBound);
        }
    }
    return false;
}

bool BacktrackStrategy::Frontier::setAside(Bitboard targets, double bound) {
    if (setAsideLength == static_cast<int>(setAsidePieces.size())) {
        return false;
    }
    setAsidePieces[static_cast<std::size_t>(setAsideLength++)] = {
        targets, bound, static_cast<std::int8_t>(from), static_cast<std::int8_t>(figure)};
    return true;
}

void BacktrackStrategy::Frontier::finish() {
    for (int i = 0; i < setAsideLength; ++i) {
        const SetAside& p = setAsidePieces[static_cast<std::size_t>(i)];
        if (!(p.bound > floor())) {
            continue;
        }
        setAsideCount -= frontier_detail::squareCount(p.targets);
        piece(p.from, p.figure);
        for (Bitboard x = p.targets; x != 0; x &= x - 1) {
            move(p.from, std::countr_zero(x), Move::NO_CASTLING);
        }
    }
}

double BacktrackStrategy::Frontier::pieceBound(Bitboard targets, bool byLines) {
    const BoundParts parts = boundParts(targets);
    const Bitboard reached = reachedQuietly(targets);
    const int loss = reached == 0 ? 0 : byLines ? linesLoss(reached) : quietLoss(reached);
    return boundAt(parts.material, parts.ownUpper, liftedEnemy - std::max(parts.takenReach, loss));
}

std::optional<BacktrackStrategy::FrontierBound> BacktrackStrategy::Frontier::bound(
    Bitboard targets) {
    if (figure == ownPawn) {
        if ((targets & occupied) != 0 || !boundsPushes(targets)) {
            return std::nullopt;
        }
        const double value = pushBound(targets);
        return FrontierBound{value, value};
    }
    if (targets == 0 || shared(targets) != targets) {
        return std::nullopt;
    }
    return FrontierBound{pieceBound(targets, false), pieceBound(targets, true)};
}

[[gnu::noinline]] double BacktrackStrategy::Frontier::build(int from, int to, int castling) const {
    return -search.horizon(board.successor(Move(from, to, castling)),
                           (unsafe & squareBit(from)) == 0);
}

[[gnu::noinline]] double BacktrackStrategy::Frontier::moveAside(int from, int to, int castling) {
    if ((built & squareBit(to)) != 0) {
        return build(from, to, castling);
    }
    ++search.nodesSearched;
    // The king tests read the board before the move, not the lifted counts, so they come
    // first: a piece whose every move exposes its king is never lifted.
    if ((exposing & squareBit(to)) != 0 || (testsKing && exposesKing(to))) {
        return -search.evaluator.getInf();
    }
    if (!lifted) {
        liftPiece();
    }
    return (termsChange & squareBit(to)) != 0 ? -score<false>(to) : -score<true>(to);
}

Bitboard BacktrackStrategy::Frontier::safeTargets(int from) const {
    Bitboard targets = evasions;
    if ((pins & squareBit(from)) != 0) {
        // The pin's line runs through the king and the piece, along a row or column or along a
        // diagonal: the squares that both see on an empty board of that kind.
        const bool straightLine = kingSquare / Board::LEN == from / Board::LEN ||
                                  kingSquare % Board::LEN == from % Board::LEN;
        targets &= straightLine
                       ? AttackTables::rookRays(kingSquare) & AttackTables::rookRays(from)
                       : AttackTables::bishopRays(kingSquare) & AttackTables::bishopRays(from);
    }
    return targets;
}

inline bool BacktrackStrategy::Frontier::exposesKing(int to) const {
    const Bitboard toBit = squareBit(to);
    // The moving king is among them, so there is one.
    const Bitboard kings = (ownKings & ~squareBit(from)) | toBit;
    const int king = 63 - std::countl_zero(kings);
    return Attacks::attackedBy(sets, ~own, king, (occupied ^ squareBit(from)) | toBit, toBit);
}

template <bool Shared>
[[gnu::always_inline]] inline double BacktrackStrategy::Frontier::score(int to) const {
    const auto t = static_cast<std::size_t>(to);
    const Bitboard toBit = squareBit(to);
    const int captured = board.figureAt(to);
    int ownAfter = liftedOwn + AttackTables::stepReach(figure, to);
    int enemyAfter = liftedEnemy - AttackTables::stepReach(captured, to);
    // The reach from `to` without the piece on `from` tells what changes there: a slider moving
    // reaches it, a slider taken loses it, and the sliders that reach an empty `to` lose the
    // squares past it. Many to-squares lie on no line of a slider of the kind and hold none,
    // which the node's lines of the kind tell before any lookup.
    const Bitboard emptyTo = captured == Figure::NONE ? ~Bitboard{0} : 0;
    if ((straightWatch & toBit) != 0) {
        const AttackTables::Reach reach = AttackTables::rookReach(to, occupiedLifted);
        const int total = AttackTables::raysTotal(reach.rays);
        addBeyond(reach.attacks & straight & others & emptyTo, to, reach.rays, -1, ownAfter,
                  enemyAfter);
        ownAfter += movesStraight ? total : 0;
        enemyAfter -= (straight & toBit) != 0 ? total : 0;
    }
    if ((diagonalWatch & toBit) != 0) {
        const AttackTables::Reach reach = AttackTables::bishopReach(to, occupiedLifted);
        const int total = AttackTables::raysTotal(reach.rays);
        addBeyond(reach.attacks & diagonal & others & emptyTo, to, reach.rays, -1, ownAfter,
                  enemyAfter);
        ownAfter += movesDiagonal ? total : 0;
        enemyAfter -= (diagonal & toBit) != 0 ? total : 0;
    }

    // Whole numbers far below 2^53, so the difference of the doubles is exact.
    const double material = materialBefore - VALUES[static_cast<std::size_t>(captured)];
    const int whiteTotal = white ? ownAfter : enemyAfter;
    const int blackTotal = white ? enemyAfter : ownAfter;
    if constexpr (Shared) {
        return AdvancedEvaluator::score(material, whiteTotal, blackTotal, later, !white);
    } else {
        // The own pawns once the piece has moved: a pawn moves its own square along.
        const Bitboard ownPawns =
            figure == ownPawn ? (sets.of(ownPawn) & others) | toBit : sets.of(ownPawn);
        const Bitboard enemyPawnsAfter = enemyPawns & ~toBit;
        const auto history = static_cast<std::uint8_t>(
            board.getHistoryBits() | board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)] |
            board_detail::LAND_FLAGS[t]);
        return AdvancedEvaluator::score(
            sets.material - Figure::VALUES[static_cast<std::size_t>(captured)],
            white ? ownPawns : enemyPawnsAfter, white ? enemyPawnsAfter : ownPawns, whiteTotal,
            blackTotal, history, !white);
    }
}

std::optional<BacktrackStrategy::FrontierBound> BacktrackStrategy::frontierBound(const Board& board,
                                                                                 int from,
                                                                                 Bitboard targets) {
    const double inf = evaluator.getInf();
    Frontier node(*this, board, -inf, inf);
    node.piece(from, board.figureAt(from));
    return node.bound(targets);
}

double BacktrackStrategy::frontier(const Board& board, const AttackDiagram& diagram, double a,
                                   double b) {
    Frontier moves(*this, board, a, b);
    if (generator.visitMoves(board, diagram, moves)) {
        moves.finish();
    }
    nodesSearched += static_cast<std::uint64_t>(moves.scored());
    return moves.value();
}

}  // namespace ostrel
