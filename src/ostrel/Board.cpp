/*
 * Holds a position twice, as a code per square and as piece sets, and keeps the two in step on
 * every write. applyMove copies the board and works on the copy in a fixed order: the moving
 * piece, a pawn taken en passant, the castling history, the castling rook, promotion, and last the
 * recorded move and the turn. It reads the old position from this board throughout, which is why
 * nothing here may change it.
 */
#include "ostrel/Board.h"

#include <cstdlib>
#include <stdexcept>

namespace ostrel {

namespace {

// Files a to h in White's codes. Adding Figure::BK - Figure::WK gives Black's, since both colours
// list their pieces in the same order.
constexpr std::array<int, 8> BACK_RANK{Figure::WR, Figure::WN, Figure::WB, Figure::WQ,
                                       Figure::WK, Figure::WB, Figure::WN, Figure::WR};

// The code an opponent's promotion letter asks for, in the mover's colour; a queen by default.
int promotedFigure(char letter, bool white) {
    int figure = Figure::WQ;
    switch (letter) {
        case 'r':
            figure = Figure::WR;
            break;
        case 'b':
            figure = Figure::WB;
            break;
        case 'n':
            figure = Figure::WN;
            break;
        default:
            break;
    }
    return white ? figure : figure + (Figure::BK - Figure::WK);
}

}  // namespace

std::uint64_t Board::newIdentity() {
    // One thread runs the engine, so a plain counter suffices; 64 bits never wrap.
    static std::uint64_t lastIdentity = 0;
    // The first number given out is 1, so 0 never names a board.
    return ++lastIdentity;
}

Board::Board() : identity(newIdentity()) {
    // setFigure passes sets the code it replaces, taken from field. The sets must therefore start
    // out agreeing with the all-empty field.
    sets.byCode[Figure::NONE] = ~Bitboard{0};
    for (int column = 0; column < LEN; ++column) {
        const int back = BACK_RANK[static_cast<std::size_t>(column)];
        setFigure(column, back);
        setFigure(8 + column, Figure::WP);
        setFigure(48 + column, Figure::BP);
        setFigure(56 + column, back + (Figure::BK - Figure::WK));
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
        // NONE is the code of '.' and also the answer for an unknown letter, so '.' is told apart
        // by the character. The test on k stops a 65th letter before it is written.
        if ((figure == Figure::NONE && c != '.') || k >= SIZE) {
            throw std::invalid_argument("board placement \"" + std::string(placement) +
                                        "\" is not 64 piece letters");
        }
        // The text starts at rank 8 while square 0 is a1: letter 0 lands on (7 - 0) * 8 + 0 = 56,
        // a8, and letter 63 on 7, h1.
        setFigure((7 - k / LEN) * LEN + k % LEN, figure);
        ++k;
    }
    // Too short a text shows only here, after the loop.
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

// Takes over everything but the identity. The target gets a fresh number, even when a board is
// assigned to itself.
Board& Board::operator=(const Board& b) {
    field = b.field;
    sets = b.sets;
    whiteToMove = b.whiteToMove;
    history = b.history;
    lastMove = b.lastMove;
    identity = newIdentity();
    return *this;
}

CastlingHistory Board::getHistory() const {
    CastlingHistory h;
    h.castledWhite = getCastledWhite();
    h.castledBlack = getCastledBlack();
    h.rooka1Moved = getRooka1Moved();
    h.rooka8Moved = getRooka8Moved();
    h.rookh1Moved = getRookh1Moved();
    h.rookh8Moved = getRookh8Moved();
    h.whiteKingMoved = getWhiteKingMoved();
    h.blackKingMoved = getBlackKingMoved();
    return h;
}

int Board::getFigure(int pos) const {
    if (pos < 0 || pos >= SIZE) {
        throw std::out_of_range("square " + std::to_string(pos) + " is outside 0..63");
    }
    return field[static_cast<std::size_t>(pos)];
}

void Board::setFigure(int pos, int figure) {
    const auto i = static_cast<std::size_t>(pos);
    // Must come before field is overwritten, because it needs the old code to take the square out
    // of the right set.
    sets.put(pos, field[i], figure);
    field[i] = static_cast<std::int8_t>(figure);
}

Board Board::applyMove(const Move& move) const {
    Board next(*this);
    const int from = move.getFrom();
    const int to = move.getTo();
    // Has to precede the lookups below, since figureAt does not check its index.
    if (from < 0 || from >= SIZE || to < 0 || to >= SIZE) {
        throw std::out_of_range("move " + std::to_string(from) + "-" + std::to_string(to) +
                                " names a square outside 0..63");
    }
    const int piece = figureAt(from);
    const int captured = figureAt(to);
    // The usual case updates the sets in one step and writes both squares directly.
    if (piece != Figure::NONE && from != to) {
        next.sets.move(from, to, piece, captured);
        next.field[static_cast<std::size_t>(to)] = static_cast<std::int8_t>(piece);
        next.field[static_cast<std::size_t>(from)] = Figure::NONE;
    } else {
        // Whatever stood on `to` is replaced by what stood on `from`, then `from` is emptied;
        // a move onto its own square so loses its piece.
        next.setFigure(to, piece);
        next.setFigure(from, Figure::NONE);
    }

    // Asks this board, not next: the test needs the target square still empty and the move before
    // this one.
    if (const int taken = enPassantVictim(from, to, piece); taken >= 0) {
        next.setFigure(taken, Figure::NONE);
    }

    // Both ends count: a rook going from h1 to h8 sets ROOK_H1_MOVED and ROOK_H8_MOVED, 16 | 32 =
    // 48.
    next.history |= board_detail::LEAVE_FLAGS[static_cast<std::size_t>(from)] |
                    board_detail::LAND_FLAGS[static_cast<std::size_t>(to)];

    // The rook's part of castling, chosen by the kind and the side to move. The rook squares are
    // written whatever stood on them.
    if (move.getCastling() != Move::NO_CASTLING) {
        next.castleRook(move.getCastling() == Move::CASTLING_SHORT, whiteToMove);
    }

    // Promotion is decided by the side that moves and the row reached. The engine's own
    // promotions are queens; an opponent's text may name another piece.
    const int landed = next.figureAt(to);
    if (landed == Figure::WP || landed == Figure::BP) {
        if (whiteToMove && to / LEN == 7) {
            next.setFigure(to, promotedFigure(move.getPromotion(), true));
        } else if (!whiteToMove && to / LEN == 0) {
            next.setFigure(to, promotedFigure(move.getPromotion(), false));
        }
    }

    // The next enPassantVictim reads this, so the right to take en passant lasts for one reply
    // only.
    next.lastMove = move;
    next.whiteToMove = !whiteToMove;
    return next;
}

int Board::enPassantVictim(int from, int to, int piece) const {
    const bool white = piece == Figure::WP;
    if ((!white && piece != Figure::BP) || figureAt(to) != Figure::NONE ||
        to / LEN - from / LEN != (white ? 1 : -1) || std::abs(to % LEN - from % LEN) != 1 ||
        !lastMove) {
        return -1;
    }
    // The enemy pawn beside the from-square must have just stepped two rows from its start.
    const int beside = from / LEN * LEN + to % LEN;
    // White's e5 (36) to d6 (43) gives beside 35, d5, and start 35 + 16 = 51, d7 on row 6. If the
    // last move was 51 to 35, the pawn on 35 is taken. start is only compared, never used as an
    // index, so it may lie off the board.
    const int start = beside + (white ? 2 * LEN : -2 * LEN);
    const bool doubleStep = lastMove->getTo() == beside && lastMove->getFrom() == start &&
                            start / LEN == (white ? 6 : 1);
    // The piece is checked as well as the squares, because a rook or queen can also go two rows
    // from there.
    return doubleStep && figureAt(beside) == (white ? Figure::BP : Figure::WP) ? beside : -1;
}

// Shared by castleRook and successor, so both record the same bits. White castling short gives 64
// | 1 | 16 = 81.
std::uint8_t Board::castlingFlags(bool kingSide, bool white) {
    if (white) {
        return WHITE_KING_MOVED | CASTLED_WHITE | (kingSide ? ROOK_H1_MOVED : ROOK_A1_MOVED);
    }
    return BLACK_KING_MOVED | CASTLED_BLACK | (kingSide ? ROOK_H8_MOVED : ROOK_A8_MOVED);
}

void Board::castleRook(bool kingSide, bool white) {
    history |= castlingFlags(kingSide, white);
    // Short castling takes the rook from 7 to 5 or from 63 to 61, long castling from 0 to 3 or
    // from 56 to 59.
    const RookJump rook = rookJump(kingSide, white);
    setFigure(rook.to, white ? Figure::WR : Figure::BR);
    setFigure(rook.from, Figure::NONE);
}

std::string Board::toString() const {
    std::string text;
    // Room for 64 letters and 8 line feeds. The placement constructor reads the same layout and
    // skips the line feeds.
    text.reserve(SIZE + LEN);
    for (int row = LEN - 1; row >= 0; --row) {
        for (int column = 0; column < LEN; ++column) {
            text += Figure::toChar(figureAt(row * LEN + column));
        }
        text += '\n';
    }
    return text;
}

}  // namespace ostrel
