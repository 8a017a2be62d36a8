#include "ostrel/Board.h"

#include <cstdlib>
#include <stdexcept>

namespace ostrel {

namespace {

// Index into byColor of each code: 0 white, 1 black, 2 the empty square.
constexpr std::array<std::size_t, Figure::COUNT> COLOR_INDEX{2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};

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
    return ++lastIdentity;
}

Board::Board() : identity(newIdentity()) {
    byCode[Figure::NONE] = ~Bitboard{0};
    byColor[2] = ~Bitboard{0};
    for (int column = 0; column < LEN; ++column) {
        const int back = BACK_RANK[static_cast<std::size_t>(column)];
        setFigure(column, back);
        setFigure(8 + column, Figure::WP);
        setFigure(48 + column, Figure::BP);
        setFigure(56 + column, back + (Figure::BK - Figure::WK));
    }
}

Board::Board(std::string_view placement, bool whiteToMove, CastlingHistory history)
    : whiteToMove(whiteToMove), history(history), identity(newIdentity()) {
    byCode[Figure::NONE] = ~Bitboard{0};
    byColor[2] = ~Bitboard{0};
    int k = 0;
    for (const char c : placement) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        const int figure = Figure::fromChar(c);
        if ((figure == Figure::NONE && c != '.') || k >= SIZE) {
            throw std::invalid_argument("board placement \"" + std::string(placement) +
                                        "\" is not 64 piece letters");
        }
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
      byCode(b.byCode),
      byColor(b.byColor),
      material(b.material),
      stepReach(b.stepReach),
      whiteToMove(b.whiteToMove),
      history(b.history),
      lastMove(b.lastMove),
      identity(newIdentity()) {}

Board& Board::operator=(const Board& b) {
    field = b.field;
    byCode = b.byCode;
    byColor = b.byColor;
    material = b.material;
    stepReach = b.stepReach;
    whiteToMove = b.whiteToMove;
    history = b.history;
    lastMove = b.lastMove;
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
    const int old = field[i];
    const Bitboard bit = squareBit(pos);
    byCode[static_cast<std::size_t>(old)] &= ~bit;
    byCode[static_cast<std::size_t>(figure)] |= bit;
    const std::size_t oldColor = COLOR_INDEX[static_cast<std::size_t>(old)];
    const std::size_t newColor = COLOR_INDEX[static_cast<std::size_t>(figure)];
    byColor[oldColor] &= ~bit;
    byColor[newColor] |= bit;
    stepReach[oldColor] -= AttackTables::stepReach(old, pos);
    stepReach[newColor] += AttackTables::stepReach(figure, pos);
    material += Figure::VALUES[static_cast<std::size_t>(figure)] -
                Figure::VALUES[static_cast<std::size_t>(old)];
    field[i] = static_cast<std::int8_t>(figure);
}

Board Board::applyMove(const Move& move) const {
    Board next(*this);
    const int from = move.getFrom();
    const int to = move.getTo();
    if (from < 0 || from >= SIZE || to < 0 || to >= SIZE) {
        throw std::out_of_range("move " + std::to_string(from) + "-" + std::to_string(to) +
                                " names a square outside 0..63");
    }
    const int piece = figureAt(from);
    next.setFigure(to, piece);
    next.setFigure(from, Figure::NONE);

    // An opponent's en passant capture: a pawn stepping diagonally onto an empty square takes
    // the enemy pawn beside its from-square. The engine never generates such a move, but must
    // follow one played against it or its board leaves the game's.
    if ((piece == Figure::WP || piece == Figure::BP) && figureAt(to) == Figure::NONE &&
        std::abs(to % LEN - from % LEN) == 1 && std::abs(to / LEN - from / LEN) == 1) {
        const int beside = from / LEN * LEN + to % LEN;
        if (figureAt(beside) == (piece == Figure::WP ? Figure::BP : Figure::WP)) {
            next.setFigure(beside, Figure::NONE);
        }
    }

    CastlingHistory& h = next.history;
    // Leaving a king or rook square spends that right, whatever piece moves. Landing on a rook
    // corner spends it too: the rook that stood there has been taken, and must not castle.
    h.whiteKingMoved |= from == 4;
    h.blackKingMoved |= from == 60;
    h.rooka1Moved |= from == 0 || to == 0;
    h.rooka8Moved |= from == 56 || to == 56;
    h.rookh1Moved |= from == 7 || to == 7;
    h.rookh8Moved |= from == 63 || to == 63;

    // The rook's part of castling, chosen by the kind and the side to move. The rook squares are
    // written whatever stood on them.
    if (move.getCastling() == Move::CASTLING_SHORT) {
        if (whiteToMove) {
            h.whiteKingMoved = h.rookh1Moved = h.castledWhite = true;
            next.setFigure(5, Figure::WR);
            next.setFigure(7, Figure::NONE);
        } else {
            h.blackKingMoved = h.rookh8Moved = h.castledBlack = true;
            next.setFigure(61, Figure::BR);
            next.setFigure(63, Figure::NONE);
        }
    } else if (move.getCastling() == Move::CASTLING_LONG) {
        if (whiteToMove) {
            h.whiteKingMoved = h.rooka1Moved = h.castledWhite = true;
            next.setFigure(3, Figure::WR);
            next.setFigure(0, Figure::NONE);
        } else {
            h.blackKingMoved = h.rooka8Moved = h.castledBlack = true;
            next.setFigure(59, Figure::BR);
            next.setFigure(56, Figure::NONE);
        }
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

    next.lastMove = move;
    next.whiteToMove = !whiteToMove;
    return next;
}

std::string Board::toString() const {
    std::string text;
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
