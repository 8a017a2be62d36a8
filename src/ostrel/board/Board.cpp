/*
 * Builds boards and derives new ones by copying and changing the copy. The constructors place
 * pieces through setFigure, which updates the square codes and the piece sets together. applyMove
 * and applyGenerated differ in the squares class they hand to playOnto, which lets play write the
 * changes and then sets the history, last move and side to move. Each construction or assignment
 * draws a fresh number from one shared counter.
 */
#include "ostrel/board/Board.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ostrel {

namespace {

// Indexed by column from 0; both colours use the same order, so the two kings share column 4.
constexpr std::array<PieceKind, 8> BACK_RANK{
    PieceKind::ROOK, PieceKind::KNIGHT, PieceKind::BISHOP, PieceKind::QUEEN,
    PieceKind::KING, PieceKind::BISHOP, PieceKind::KNIGHT, PieceKind::ROOK};

}  // namespace

std::uint64_t Board::newIdentity() {
    // The deep search makes its boards on a thread of its own while the driver's thread may
    // make others, so the counter is shared safely; 64 bits never wrap. A search alone on
    // one thread numbers its boards exactly as a plain counter would.
    static std::atomic<std::uint64_t> lastIdentity = 0;
    // fetch_add returns the value before the addition, so the first board gets 1. Relaxed order is
    // enough because only the number's uniqueness matters; no other data is passed between threads
    // through it.
    return lastIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
}

Board::Board() : identity(newIdentity()) {
    // The field starts zeroed, which is NONE on each square, so the empty set must start full to
    // agree with it before setFigure replaces codes.
    sets.byCode[Figure::NONE] = ~Bitboard{0};
    for (const Color color : {Color::WHITE, Color::BLACK}) {
        for (int column = 0; column < LEN; ++column) {
            const PieceKind back = BACK_RANK[static_cast<std::size_t>(column)];
            setFigure(homeRow(color) * LEN + column, Figure::code(color, back));
            setFigure(pawnRow(color) * LEN + column, Figure::code(color, PieceKind::PAWN));
        }
    }
}

Board::Board(std::string_view placement, bool whiteToMove, CastlingHistory h,
             std::optional<Move> lastMove)
    : whiteToMove(whiteToMove), lastMove(lastMove), identity(newIdentity()) {
    history = static_cast<std::uint8_t>(
        (h.castledWhite ? CASTLED_WHITE : 0) | (h.castledBlack ? CASTLED_BLACK : 0) |
        (h.rooka1Moved ? ROOK_A1_MOVED : 0) | (h.rooka8Moved ? ROOK_A8_MOVED : 0) |
        (h.rookh1Moved ? ROOK_H1_MOVED : 0) | (h.rookh8Moved ? ROOK_H8_MOVED : 0) |
        (h.whiteKingMoved ? WHITE_KING_MOVED : 0) | (h.blackKingMoved ? BLACK_KING_MOVED : 0));
    sets.byCode[Figure::NONE] = ~Bitboard{0};
    int k = 0;
    for (const char c : placement) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        const int figure = Figure::fromChar(c);
        // fromChar gives NONE both for '.' and for an unknown character, so the character itself
        // is tested. The test on k stops a 65th letter before it is written past the field.
        if ((figure == Figure::NONE && c != '.') || k >= SIZE) {
            throw std::invalid_argument("board placement \"" + std::string(placement) +
                                        "\" is not 64 piece letters");
        }
        // Text order is turned into square numbers: letter 0 goes to 7 * 8 + 0 = 56, letter 63 to
        // 0 * 8 + 7 = 7.
        setFigure((7 - k / LEN) * LEN + k % LEN, figure);
        ++k;
    }
    if (k != SIZE) {
        throw std::invalid_argument("board placement \"" + std::string(placement) +
                                    "\" is not 64 piece letters");
    }
}

Board::Board(const Board& b)
    : field(b.field),
      sets(b.sets),
      whiteToMove(b.whiteToMove),
      history(b.history),
      lastMove(b.lastMove),
      identity(newIdentity()) {}

Board& Board::operator=(const Board& b) {
    field = b.field;
    sets = b.sets;
    whiteToMove = b.whiteToMove;
    history = b.history;
    lastMove = b.lastMove;
    // The content may have changed, so the old number must not go on standing for it.
    identity = newIdentity();
    return *this;
}

int Board::getFigure(int pos) const {
    if (pos < 0 || pos >= SIZE) {
        throw std::out_of_range("square " + std::to_string(pos) + " is outside 0..63");
    }
    return field[static_cast<std::size_t>(pos)];
}

void Board::setFigure(int pos, int figure) {
    const auto i = static_cast<std::size_t>(pos);
    // The sets need the code being replaced, so this comes before the field is overwritten.
    sets.put(pos, field[i], figure);
    field[i] = static_cast<std::int8_t>(figure);
}

Board Board::applyMove(const Move& move) const {
    // The copy comes first: a rejected move uses up an identity number too.
    Board next(*this);
    const int from = move.getFrom();
    const int to = move.getTo();
    if (from < 0 || from >= SIZE || to < 0 || to >= SIZE) {
        throw std::out_of_range("move " + std::to_string(from) + "-" + std::to_string(to) +
                                " names a square outside 0..63");
    }
    playOnto<BoardSquares>(next, move);
    return next;
}

Board Board::applyGenerated(const Move& generated) const {
    Board next(*this);
    playOnto<GeneratedBoardSquares>(next, generated);
    return next;
}

Board Board::passed() const {
    Board next(*this);
    next.whiteToMove = !whiteToMove;
    next.lastMove.reset();
    return next;
}

template <class Squares>
void Board::playOnto(Board& next, const Move& move) const {
    Squares squares(next);
    // play reads the position and the previous last move from this board while writing to next, so
    // next must start as its copy.
    next.history = play(move, squares);
    next.lastMove = move;
    next.whiteToMove = !whiteToMove;
#if !defined(NDEBUG) || defined(OSTREL_CONSISTENCY_CHECKS)
    if (!next.isConsistent()) {
        std::fprintf(stderr, "ostrel: board inconsistent after the move %s\n%s",
                     move.toString().c_str(), next.toString().c_str());
        std::abort();
    }
#endif
}

int Board::enPassantVictim(int from, int to, int piece) const {
    if ((piece != Figure::WP && piece != Figure::BP) || figureAt(to) != Figure::NONE || !lastMove) {
        return -1;
    }
    const Color mover = piece == Figure::WP ? Color::WHITE : Color::BLACK;
    // Testing row and column separately rejects steps that wrap round the board's edge. For a
    // white pawn going 36 to 43, the row grows by 1 and the column falls by 1; beside is then 35
    // and start 51.
    if (to / LEN - from / LEN != forward(mover) || std::abs(to % LEN - from % LEN) != 1) {
        return -1;
    }
    // The enemy pawn beside the from-square must have just stepped two rows from its start.
    const int beside = from / LEN * LEN + to % LEN;
    const int start = beside + 2 * LEN * forward(mover);
    const bool doubleStep = lastMove->getTo() == beside && lastMove->getFrom() == start &&
                            start / LEN == pawnRow(~mover);
    // The last move may come unchecked from the constructor, so the pawn's presence is tested too.
    return doubleStep && figureAt(beside) == Figure::code(~mover, PieceKind::PAWN) ? beside : -1;
}

// The other rook's flag is left alone: White castling king side gives 64 + 1 + 16 = 81.
std::uint8_t Board::castlingFlags(bool kingSide, Color color) {
    if (color == Color::WHITE) {
        return WHITE_KING_MOVED | CASTLED_WHITE | (kingSide ? ROOK_H1_MOVED : ROOK_A1_MOVED);
    }
    return BLACK_KING_MOVED | CASTLED_BLACK | (kingSide ? ROOK_H8_MOVED : ROOK_A8_MOVED);
}

bool Board::isConsistent() const {
    PieceSets expected;
    expected.byCode[Figure::NONE] = ~Bitboard{0};
    for (int sq = 0; sq < SIZE; ++sq) {
        // The range test must precede put, which takes the code to pick a set.
        const int figure = figureAt(sq);
        if (figure < Figure::NONE || figure >= Figure::COUNT) {
            return false;
        }
        expected.put(sq, Figure::NONE, figure);
    }
    return expected.byCode == sets.byCode && expected.stepReach == sets.stepReach &&
           expected.material == sets.material;
}

std::string Board::toString() const {
    std::string text;
    text.reserve(SIZE + LEN);
    // Running from the top row down gives text that the placement constructor reads back, since it
    // skips line feeds.
    for (int row = LEN - 1; row >= 0; --row) {
        for (int column = 0; column < LEN; ++column) {
            text += Figure::toChar(figureAt(row * LEN + column));
        }
        text += '\n';
    }
    return text;
}

}  // namespace ostrel
