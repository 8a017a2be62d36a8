#include "ostrel/search/BacktrackStrategy.h"

#include <algorithm>
#include <string>

#include "ostrel/rules/Attacks.h"

namespace ostrel {

BacktrackStrategy::BacktrackStrategy(MoveGenerator generator, AdvancedEvaluator evaluator,
                                     std::optional<LineWriter> out)
    : evaluator(evaluator), generator(generator), out(out) {}

std::optional<Move> BacktrackStrategy::makeMove(const Board& board) {
    const double inf = evaluator.getInf();
    rootValue = rec(board, 1, -inf, inf, false);
    if (!moveValidator.isValid(board, moveToMake)) {
        moveToMake.reset();
    }
    if (out) {
        out->writeLine((getCommentLines() ? "# " : "") + std::to_string(nodesSearched));
    }
    return moveToMake;
}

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

// The move loop of a node below the root and above the frontier, or of the root.
struct BacktrackStrategy::Interior {
    BacktrackStrategy& search;
    const Board& board;
    int depth;
    double a;
    double b;
    // The running best.
    double s;
    // The own pieces whose moves may leave the own king attacked.
    Bitboard unsafe;

    void piece(int, int) {}

    // Searches the move; false at a cut-off.
    bool move(int from, int to, int castling) {
        const Move move(from, to, castling);
        const bool safe = (unsafe & squareBit(from)) == 0;
        const double value = -search.rec(board.applyGenerated(move), depth + 1, -b, -a, safe);
        // The root keeps the first move with the best value: a later equal one never replaces it.
        if (value > s) {
            if (depth == 1) {
                search.moveToMake = move;
            }
            s = value;
        }
        if (s >= b) {
            return false;
        }
        // Neither s nor a is ever NaN here (s only takes values that compared greater), and the
        // sign of a zero bound decides no comparison, so std::max serves as the IEEE maximum.
        a = std::max(s, a);
        return true;
    }
};

Bitboard BacktrackStrategy::unsafeMovers(const PieceSets& sets, Color color) {
    // The pins are not looked for in check, where every piece counts.
    const bool inCheck = Attacks::isCheckTo(sets, color);
    return unsafeMovers(
        inCheck, sets.of(color, PieceKind::KING),
        inCheck ? 0 : Attacks::pinned(sets, color, Attacks::kingSquare(sets, color)));
}

double BacktrackStrategy::rec(const Board& board, int depth, double a, double b, bool moverSafe) {
    ++nodesSearched;
    // The move that led here left its mover's king to be taken.
    if (!moverSafe && Attacks::isCheckTo(board.getSets(), ~board.sideToMove())) {
        return evaluator.getInf();
    }
    const AttackDiagram diagram = diagramBuilder.buildAttackDiagram(board);
    // The root keeps its move in the interior loop, so it is never a frontier node.
    static_assert(MAX_DEPTH > 1);
    if (depth == MAX_DEPTH) {
        return frontier(board, diagram, b);
    }
    return interior(board, diagram, depth, a, b);
}

double BacktrackStrategy::interior(const Board& board, const AttackDiagram& diagram, int depth,
                                   double a, double b) {
    // The generator's moves searched as they are found, only as far as the loop gets.
    Interior moves{*this,
                   board,
                   depth,
                   a,
                   b,
                   -evaluator.getInf(),
                   unsafeMovers(board.getSets(), board.sideToMove())};
    generator.visitMoves(board, diagram, moves);
    return moves.s;
}

// The moves of a node above the horizon, each scored as its horizon node would be, from the
// node's own sets. A horizon node is the node's sets with one move made; what its score reads
// of them changes little with the move: material, step reach, pawns and history by a term or
// two, and the sliders' attack counts only for the sliders whose rays the move opens or closes.
// The counts are therefore taken once for the node, once more for the sliders that saw a
// moving piece's square, and once more at each move only for the sliders that see its
// to-square. The centre pawns' and castling terms are found once for the node and each piece,
// and afresh only for the moves that change them. A move that might leave the mover's king
// attacked is judged first: a pinned piece's or a check's answer by its line, a king's move by
// an attack test on the changed occupancy. Castlings and promotions build their horizon node.
class BacktrackStrategy::Frontier {
  public:
    Frontier(BacktrackStrategy& search, const Board& board, double b);
    Frontier(const Frontier&) = delete;
    Frontier& operator=(const Frontier&) = delete;
    ~Frontier();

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

    double value() const { return s; }

  private:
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

    // Adds a slider's change of count to its side's total: the own when it stands on an own
    // square, else the enemy's. Kept free of branches, as the side is hard to foresee.
    void add(int sq, int change, int& ownTotal, int& enemyTotal) const {
        const bool mine = ((ownPieces >> sq) & 1) != 0;
        ownTotal += mine ? change : 0;
        enemyTotal += mine ? 0 : change;
    }

    // Counts each of the sliders of one kind with `count` under `occupancy` and adds the change
    // from its count in `before` to its side's total.
    template <class Count>
    void recount(Bitboard sliders, Count count, Bitboard occupancy,
                 const std::array<std::uint8_t, 64>& before, int& ownTotal, int& enemyTotal) const {
        for (; sliders != 0; sliders &= sliders - 1) {
            const int sq = std::countr_zero(sliders);
            add(sq, count(sq, occupancy) - before[static_cast<std::size_t>(sq)], ownTotal,
                enemyTotal);
        }
    }

    BacktrackStrategy& search;
    SliderCounts& counts;
    const Board& board;
    const PieceSets& sets;
    const double b;
    double s;
    Color own;
    bool white;
    int ownPawn;
    int ownKing;
    Bitboard ownKings;
    Bitboard occupied;
    Bitboard ownPieces;
    // The rooks and queens, and the bishops and queens, of both sides.
    Bitboard straight;
    Bitboard diagonal;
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
    static constexpr Bitboard CORNERS = [] {
        Bitboard corners = 0;
        for (int sq = 0; sq < Board::SIZE; ++sq) {
            corners |=
                board_detail::LAND_FLAGS[static_cast<std::size_t>(sq)] != 0 ? squareBit(sq) : 0;
        }
        return corners;
    }();
    // Each side's attack total on this board.
    int ownTotal = 0;
    int enemyTotal = 0;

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
    // The castling history once the piece has left its square.
    std::uint8_t historyLifted = 0;
    bool movesStraight = false;
    bool movesDiagonal = false;
    Bitboard occupiedLifted = 0;
    // Every square but the piece's own.
    Bitboard others = 0;
    // The sliders that saw the last piece lifted, whose lifted counts differ from their own.
    Bitboard liftedStraight = 0;
    Bitboard liftedDiagonal = 0;
    // The attack totals without the piece: the counts of the sliders that saw its square
    // changed, and its own reach taken out.
    int liftedOwn = 0;
    int liftedEnemy = 0;
    // The own pawns without the piece, and all squares when the piece is a pawn, else none.
    Bitboard pawnsLifted = 0;
    Bitboard landsAsPawn = 0;
};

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
    // The pieces of unsafeMovers, from the king's square, pins and check that the line tests
    // of safeTargets read as well. Every other move is known safe here, and its horizon node
    // needs no test.
    kingSquare = Attacks::kingSquare(sets, own);
    pins = Attacks::pinned(sets, own, kingSquare);
    evasions = ~Bitboard{0};
    const bool inCheck = Attacks::isCheckTo(sets, own);
    unsafe = unsafeMovers(inCheck, ownKings, pins);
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
