#include "ostrel/search/Frontier.h"

#include "ostrel/rules/Attacks.h"

namespace ostrel {

inline double BacktrackStrategy::horizon(const Board::Successor& node, bool moverSafe) {
    ++nodesSearched;
    const PieceSets& sets = node.sets;
    // The mover is the side not to move on the successor.
    const bool moverInCheck =
        !moverSafe && Attacks::isCheckTo(sets, ~colorToMove(node.whiteToMove));
    if (moverInCheck) {
        return evaluator.getInf();
    }
    return AdvancedEvaluator::score(sets, Attacks::attackTotal(sets, Color::WHITE),
                                    Attacks::attackTotal(sets, Color::BLACK), node.history,
                                    node.whiteToMove);
}

BacktrackStrategy::Frontier::Frontier(BacktrackStrategy& search, const Board& board, double b)
    : search(search),
      counts(search.sliderCounts),
      board(board),
      sets(board.getSets()),
      b(b),
      s(-search.evaluator.getInf()),
      own(board.sideToMove()),
      white(own == Color::WHITE),
      ownPawn(Figure::code(own, PieceKind::PAWN)),
      ownKing(Figure::code(own, PieceKind::KING)),
      ownKings(sets.of(ownKing)),
      occupied(sets.occupied()),
      ownPieces(board.piecesOf(own)) {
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
        const Bitboard checkers = Attacks::attackers(sets, ~own, kingSquare);
        const bool single = (checkers & (checkers - 1)) == 0;
        evasions =
            single ? checkers | AttackTables::between(kingSquare, std::countr_zero(checkers)) : 0;
    }
    lastRow = Bitboard{0xFF} << (homeRow(~own) * Board::LEN);
    enemyPawns = sets.of(~own, PieceKind::PAWN);
    centrePawns = (sets.of(Figure::WP) | sets.of(Figure::BP)) & CENTRE;
    AdvancedEvaluator::setCentreTerms(later, sets.of(Figure::WP), sets.of(Figure::BP));
    ownTotal = sets.stepReachOf(own);
    enemyTotal = sets.stepReachOf(~own);
    for (Bitboard x = straight; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        const auto count = static_cast<std::uint8_t>(AttackTables::rookCount(sq, occupied));
        counts.rook[static_cast<std::size_t>(sq)] = count;
        counts.rookLifted[static_cast<std::size_t>(sq)] = count;
        add(sq, count, ownTotal, enemyTotal);
    }
    for (Bitboard x = diagonal; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        const auto count = static_cast<std::uint8_t>(AttackTables::bishopCount(sq, occupied));
        counts.bishop[static_cast<std::size_t>(sq)] = count;
        counts.bishopLifted[static_cast<std::size_t>(sq)] = count;
        add(sq, count, ownTotal, enemyTotal);
    }
}

BacktrackStrategy::Frontier::~Frontier() {
    // Squares without a slider count 0 for the next node: a few wide stores clear them all.
    counts.rookLifted.fill(0);
    counts.bishopLifted.fill(0);
}

void BacktrackStrategy::Frontier::liftPiece() {
    lifted = true;
    historyLifted = static_cast<std::uint8_t>(
        board.getHistoryBits() | board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)]);
    AdvancedEvaluator::setCastlingTerms(later, historyLifted);
    // The sliders that the last piece lifted opened lines for count as on the board again.
    for (Bitboard x = liftedStraight; x != 0; x &= x - 1) {
        const auto sq = static_cast<std::size_t>(std::countr_zero(x));
        counts.rookLifted[sq] = counts.rook[sq];
    }
    for (Bitboard x = liftedDiagonal; x != 0; x &= x - 1) {
        const auto sq = static_cast<std::size_t>(std::countr_zero(x));
        counts.bishopLifted[sq] = counts.bishop[sq];
    }
    const Bitboard fromBit = squareBit(from);
    occupiedLifted = occupied ^ fromBit;
    others = ~fromBit;
    liftedOwn = ownTotal;
    liftedEnemy = enemyTotal;
    // A slider's attack set changes with a square's occupancy only when it reaches the square.
    // The empty-board rays rule out most sliders before any lookup.
    liftedStraight = (AttackTables::rookRays(from) & straight) != 0
                         ? AttackTables::rook(from, occupied) & straight
                         : 0;
    for (Bitboard x = liftedStraight; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        const int count = AttackTables::rookCount(sq, occupiedLifted);
        add(sq, count - counts.rook[static_cast<std::size_t>(sq)], liftedOwn, liftedEnemy);
        counts.rookLifted[static_cast<std::size_t>(sq)] = static_cast<std::uint8_t>(count);
    }
    liftedDiagonal = (AttackTables::bishopRays(from) & diagonal) != 0
                         ? AttackTables::bishop(from, occupied) & diagonal
                         : 0;
    for (Bitboard x = liftedDiagonal; x != 0; x &= x - 1) {
        const int sq = std::countr_zero(x);
        const int count = AttackTables::bishopCount(sq, occupiedLifted);
        add(sq, count - counts.bishop[static_cast<std::size_t>(sq)], liftedOwn, liftedEnemy);
        counts.bishopLifted[static_cast<std::size_t>(sq)] = static_cast<std::uint8_t>(count);
    }
    movesStraight = (straight & fromBit) != 0;
    movesDiagonal = (diagonal & fromBit) != 0;
    liftedOwn -= AttackTables::stepReach(figure, from) +
                 (movesStraight ? counts.rook[static_cast<std::size_t>(from)] : 0) +
                 (movesDiagonal ? counts.bishop[static_cast<std::size_t>(from)] : 0);
    const bool pawn = figure == ownPawn;
    pawnsLifted = sets.of(ownPawn) & others;
    landsAsPawn = pawn ? ~Bitboard{0} : 0;
}

[[gnu::always_inline]] inline bool BacktrackStrategy::Frontier::move(int from, int to,
                                                                     int castling) {
    double value;
    if ((aside & squareBit(to)) != 0) [[unlikely]] {
        value = moveAside(from, to, castling);
    } else {
        if (!lifted) {
            liftPiece();
        }
        ++search.nodesSearched;
        value = -score<true>(to);
    }
    // The larger, as a comparison that a NaN value never passes.
    s = value > s ? value : s;
    return s < b;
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
    const Bitboard occupiedAfter = occupiedLifted | toBit;
    const int captured = board.figureAt(to);
    int ownAfter = liftedOwn;
    int enemyAfter = liftedEnemy;
    // The sliders that reach `to` stop there now. When `to` was occupied already their counts
    // stay, and the sums below add 0. Many to-squares lie on no line of a slider of the kind,
    // which the empty-board rays tell before any lookup.
    if ((AttackTables::rookRays(to) & straight & others) != 0) {
        recount(AttackTables::rook(to, occupiedLifted) & straight & others, AttackTables::rookCount,
                occupiedAfter, counts.rookLifted, ownAfter, enemyAfter);
    }
    if ((AttackTables::bishopRays(to) & diagonal & others) != 0) {
        recount(AttackTables::bishop(to, occupiedLifted) & diagonal & others,
                AttackTables::bishopCount, occupiedAfter, counts.bishopLifted, ownAfter,
                enemyAfter);
    }
    // A piece taken on `to` counts no more; the slider counts of a square without a slider are 0.
    enemyAfter -=
        AttackTables::stepReach(captured, to) + counts.rookLifted[t] + counts.bishopLifted[t];
    ownAfter += AttackTables::stepReach(figure, to);
    if (movesStraight) {
        ownAfter += AttackTables::rookCount(to, occupiedAfter);
    }
    if (movesDiagonal) {
        ownAfter += AttackTables::bishopCount(to, occupiedAfter);
    }

    const int material = sets.material - Figure::VALUES[static_cast<std::size_t>(captured)];
    const int whiteTotal = white ? ownAfter : enemyAfter;
    const int blackTotal = white ? enemyAfter : ownAfter;
    if constexpr (Shared) {
        return AdvancedEvaluator::score(material, whiteTotal, blackTotal, later, !white);
    } else {
        const Bitboard ownPawns = pawnsLifted | (toBit & landsAsPawn);
        const Bitboard enemyPawnsAfter = enemyPawns & ~toBit;
        const auto history = static_cast<std::uint8_t>(historyLifted | board_detail::LAND_FLAGS[t]);
        return AdvancedEvaluator::score(material, white ? ownPawns : enemyPawnsAfter,
                                        white ? enemyPawnsAfter : ownPawns, whiteTotal, blackTotal,
                                        history, !white);
    }
}

double BacktrackStrategy::frontier(const Board& board, const AttackDiagram& diagram, double b) {
    Frontier moves(*this, board, b);
    generator.visitMoves(board, diagram, moves);
    return moves.value();
}

}  // namespace ostrel
