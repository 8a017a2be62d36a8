/*
 * Turns FEN text into a board by checking its fields one after another and stopping at the first
 * fault. The helpers return their value and report a fault by filling the error text they are
 * given, which read() tests after each call. A first board with only the pieces and the side to
 * move serves the checks; the castling and en passant fields are then judged against it. The board
 * handed out is built last, from the same letters plus the history and last move, so a result with
 * an error holds no board.
 */
#include "ostrel/protocol/FenReader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ostrel/board/Types.h"
#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"
#include "ostrel/rules/Attacks.h"

namespace ostrel {

namespace {

// Text from the FEN as it appears in a reason: in double quotes, escaped and cut as every
// reply quotes received text, so that no reason can hold a line break.
std::string quoted(std::string_view text) {
    std::string q(1, '"');
    q += ReplyText::echo(text, 40);
    q += '"';
    return q;
}

// The 64 letters of the board text, rank 8 first, or an error.
std::string readPlacement(std::string_view field, std::string& error) {
    // Grows by one letter for each square, so text that passes every check below gives exactly 64.
    // The caller can therefore take an empty result as the sign of an error.
    std::string letters;
    int row = 0;
    int column = 0;
    for (const char c : field) {
        if (c == '/') {
            // Only a slash ends a row here, so this test covers every row but the last. The rank
            // named is 8 - row, as row counts from 0 at rank 8.
            if (column != 8) {
                error =
                    "row " + std::to_string(8 - row) + " of the placement does not hold 8 squares";
                return {};
            }
            ++row;
            column = 0;
            if (row > 7) {
                error = "the placement has more than 8 rows";
                return {};
            }
        } else if (c >= '1' && c <= '8') {
            // A digit stands for that many empty squares: "4P3" takes column to 4, 5 and 8 and
            // appends "....P...".
            column += c - '0';
            letters.append(static_cast<std::size_t>(c - '0'), '.');
        } else if (Figure::fromChar(c) != Figure::NONE) {
            ++column;
            letters += c;
        } else {
            error = "the placement holds " + quoted(std::string_view(&c, 1)) +
                    ", which is neither a piece letter nor a digit 1-8";
            return {};
        }
        // Tested after each character, so "45" is refused as soon as column reaches 9.
        if (column > 8) {
            error =
                "row " + std::to_string(8 - row) + " of the placement holds more than 8 squares";
            return {};
        }
    }
    // No slash follows the last row, so its length is checked here, along with too few rows. An
    // empty field ends here too, with row and column both 0.
    if (row != 7 || column != 8) {
        error = "the placement does not hold 8 rows of 8 squares";
        return {};
    }
    return letters;
}

// The castling history that allows castling exactly where the rights say, or an error when a
// right's king or rook is not at home.
CastlingHistory readCastling(std::string_view field, const Board& pieces, std::string& error) {
    const auto& rights = FenReader::CASTLING_RIGHTS;
    std::array<bool, rights.size()> wanted{};
    // A lone "-" is read as no letters at all, while a "-" among letters matches no right and is
    // refused below.
    for (const char c : field == "-" ? std::string_view() : field) {
        std::size_t k = 0;
        while (k < rights.size() && rights[k].letter != c) {
            ++k;
        }
        // Either the letter is unknown or it came before, as the second K in "KK".
        if (k == rights.size() || wanted[k]) {
            error = "the castling field " + quoted(field) +
                    " is not \"-\" or some of \"KQkq\", each at most once";
            return {};
        }
        wanted[k] = true;
    }
    // Whether the rook on this corner may castle.
    auto allowed = [&](int rookSquare) {
        for (std::size_t k = 0; k < rights.size(); ++k) {
            if (rights[k].rookSquare() == rookSquare) {
                return wanted[k];
            }
        }
        return false;
    };
    // Only the rights asked for are checked; a king and rook at home without their letter are no
    // error.
    for (std::size_t k = 0; k < rights.size(); ++k) {
        const FenReader::CastlingRight& right = rights[k];
        if (wanted[k] &&
            (pieces.figureAt(right.kingSquare()) != Figure::code(right.color, PieceKind::KING) ||
             pieces.figureAt(right.rookSquare()) != Figure::code(right.color, PieceKind::ROOK))) {
            error = std::string("castling right ") + right.letter + " needs the king on " +
                    Position::positionToString(right.kingSquare()) + " and a rook on " +
                    Position::positionToString(right.rookSquare());
            return {};
        }
    }
    // A king counts as moved only when neither of its rooks may castle. "Kq" leaves the h1 and a8
    // rooks and both kings unmoved and marks the a1 and h8 rooks as moved; "-" marks all six.
    CastlingHistory h;
    h.rookh1Moved = !allowed(H1);
    h.rooka1Moved = !allowed(A1);
    h.whiteKingMoved = !allowed(H1) && !allowed(A1);
    h.rookh8Moved = !allowed(H8);
    h.rooka8Moved = !allowed(A8);
    h.blackKingMoved = !allowed(H8) && !allowed(A8);
    return h;
}

// The opponent's double step that an en passant square records, or an error.
std::optional<Move> readEnPassant(std::string_view field, const Board& pieces, std::string& error) {
    if (field == "-") {
        // An empty result stands both for no en passant square and for an error, so the caller has
        // to look at the error text to tell them apart.
        return std::nullopt;
    }
    // The pawn that stepped belongs to the side not to move, and passed the row beyond its
    // start row.
    const Color stepped = ~pieces.sideToMove();
    // Rows count from 0, so a white pawn has passed row 2, which the message gives as row 3.
    const int row = pawnRow(stepped) + forward(stepped);
    const std::optional<int> passed = Position::fromName(field);
    if (!passed || *passed / Board::LEN != row) {
        error = "the en passant field " + quoted(field) + " is not \"-\" or a square on row " +
                std::to_string(row + 1);
        return std::nullopt;
    }
    // The row test above keeps the squares before and behind the passed one on the board. With
    // Black to move, "e3" is square 20 and the step is 8, so the pawn went from 12 (e2) to 28
    // (e4).
    const int step = forward(stepped) * Board::LEN;
    const int start = *passed - step;
    const int landed = *passed + step;
    if (pieces.figureAt(landed) != Figure::code(stepped, PieceKind::PAWN) ||
        pieces.figureAt(*passed) != Figure::NONE || pieces.figureAt(start) != Figure::NONE) {
        error = "the en passant square " + std::string(field) + " was not just passed by a pawn";
        return std::nullopt;
    }
    return Move(start, landed);
}

}  // namespace

FenReader::Result FenReader::read(std::string_view fen) {
    Result result;
    // Fields are separated by blanks, tabs or any other character coded 32 or less.
    const std::vector<std::string_view> fields = LineText::words(fen);
    if (fields.size() < 4 || fields.size() > 6) {
        result.error = "a FEN has 4 to 6 fields, not " + std::to_string(fields.size());
        return result;
    }
    const std::string letters = readPlacement(fields[0], result.error);
    if (letters.empty()) {
        return result;
    }
    const std::string_view side = fields[1];
    if (side != "w" && side != "b") {
        result.error = "the side to move " + quoted(side) + " is not \"w\" or \"b\"";
        return result;
    }
    // The counters are the fifth and sixth fields, so with four fields the loop does not run. The
    // sixth must be digits although its value is not kept.
    for (std::size_t k = 4; k < fields.size(); ++k) {
        if (!LineText::isDigits(fields[k])) {
            result.error = "the move counter " + quoted(fields[k]) + " is not a number";
            return result;
        }
    }
    const bool whiteToMove = side == "w";
    const Board pieces(letters, whiteToMove);
    // Comes before the check test below, so that by then each side has exactly one king.
    result.error = checkPieces(pieces);
    if (!result.error.empty()) {
        return result;
    }
    // The side that has just moved cannot have left its king attacked.
    if (Attacks::isCheckTo(pieces.getSets(), ~pieces.sideToMove())) {
        result.error = std::string("the side not to move, ") + (whiteToMove ? "Black" : "White") +
                       ", is in check";
        return result;
    }
    const CastlingHistory history = readCastling(fields[2], pieces, result.error);
    if (!result.error.empty()) {
        return result;
    }
    const std::optional<Move> lastMove = readEnPassant(fields[3], pieces, result.error);
    if (!result.error.empty()) {
        return result;
    }
    result.board.emplace(letters, whiteToMove, history, lastMove);
    // The cap is applied to the 64-bit value before the cast, so the result fits an int: "12"
    // stays 12 and "25000" becomes 10000.
    if (fields.size() > 4) {
        result.halfmoveClock = static_cast<int>(
            std::min<std::int64_t>(LineText::readInteger(fields[4]).value_or(0), 10000));
    }
    return result;
}

std::string FenReader::checkPieces(const Board& board) {
    int whiteKings = 0;
    int blackKings = 0;
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        const int figure = board.figureAt(sq);
        whiteKings += figure == Figure::WK ? 1 : 0;
        blackKings += figure == Figure::BK ? 1 : 0;
        const int row = sq / Board::LEN;
        const bool endRow = row == homeRow(Color::WHITE) || row == homeRow(Color::BLACK);
        // Returns at the first such pawn, so a position that also has the wrong number of kings is
        // refused for the pawn.
        if ((figure == Figure::WP || figure == Figure::BP) && endRow) {
            return "a pawn stands on " + Position::positionToString(sq);
        }
    }
    if (whiteKings != 1 || blackKings != 1) {
        return "the position has " + std::to_string(whiteKings) + " white and " +
               std::to_string(blackKings) + " black kings, not one of each";
    }
    return {};
}

}  // namespace ostrel
