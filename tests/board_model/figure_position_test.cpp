// Piece codes, letters, colours, direction tables and square numbering.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Figure.h"
#include "ostrel/board/Position.h"

namespace ostrel::test {
namespace {

TEST(Figure, CodesLettersAndColoursInCodeOrder) {
    // The constants are listed in the order of their values, so the index is the expected code:
    // NONE is 0, WK is 1 and BP is 12. The letters and colours below are lined up by the same
    // index, and a new code has to be added to all three in the same place.
    const std::array<int, 13> codes{Figure::NONE, Figure::WK, Figure::WQ, Figure::WB, Figure::WN,
                                    Figure::WR,   Figure::WP, Figure::BK, Figure::BQ, Figure::BB,
                                    Figure::BN,   Figure::BR, Figure::BP};
    const std::string letters = ".KQBNRPkqbnrp";
    const std::array<int, 13> colors{0, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE("code " + std::to_string(i));
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(codes[k], i);
        EXPECT_EQ(Figure::toChar(i), letters[k]);
        EXPECT_EQ(Figure::fromChar(letters[k]), i);
        EXPECT_EQ(Figure::getColor(i), colors[k]);
    }
}

// The two functions treat bad codes differently: getColor gives an answer for 1000, while toChar
// throws. A colour is therefore no proof that a code is valid.
TEST(Figure, ColourRuleAcceptsAnyIntAndLettersOnlyCodes) {
    // Below BK is white, negative numbers included; from BK up is black, past BP included.
    for (const int code : {-100, -1}) {
        EXPECT_EQ(Figure::getColor(code), 1) << code;
    }
    for (const int code : {13, 1000}) {
        EXPECT_EQ(Figure::getColor(code), -1) << code;
    }
    for (const int code : {-1, 13, 100}) {
        EXPECT_THROW(Figure::toChar(code), std::out_of_range) << code;
    }
    // An unknown character gives the same NONE as the '.' of an empty square, so a caller that
    // must refuse bad letters has to tell the two apart itself.
    for (const char c : {'x', 'L', ' ', '/', '1', '\0'}) {
        EXPECT_EQ(Figure::fromChar(c), Figure::NONE) << c;
    }
}

// The attack steps as (row, column) pairs, entry by entry.
std::vector<std::array<int, 2>> steps(const auto& dx, const auto& dy) {
    // Only the length of dx is used, so dy must have at least as many entries. Pairing them by
    // index is what shows a row step matched with the wrong column step.
    std::vector<std::array<int, 2>> result;
    for (std::size_t k = 0; k < dx.size(); ++k) {
        result.push_back({dx[k], dy[k]});
    }
    return result;
}

TEST(Figure, DirectionTablesHoldRowStepsThenColumnSteps) {
    using Steps = std::vector<std::array<int, 2>>;
    // The lists are compared in order, so swapping two steps fails even though the same squares
    // are reached. A step {1, -1} from e2 (row 1, column 4) leads to row 2, column 3, which is d3.
    const Steps queen{{1, 0}, {1, 1}, {1, -1}, {-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}};
    EXPECT_EQ(steps(Figure::dxQueen, Figure::dyQueen), queen);
    EXPECT_EQ(steps(Figure::dxKing, Figure::dyKing), queen);
    // The parentheses around Steps keep the macro from taking the commas inside the braces as
    // separators between its arguments.
    EXPECT_EQ(steps(Figure::dxRook, Figure::dyRook), (Steps{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
    EXPECT_EQ(steps(Figure::dxBishop, Figure::dyBishop),
              (Steps{{1, -1}, {1, 1}, {-1, -1}, {-1, 1}}));
    EXPECT_EQ(steps(Figure::dxKnight, Figure::dyKnigth),
              (Steps{{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}}));
    // Pawns have only their two diagonal steps here, because the tables hold attacks; the straight
    // advance is not among them.
    EXPECT_EQ(steps(Figure::dxWhitePawn, Figure::dyWhitePawn), (Steps{{1, -1}, {1, 1}}));
    EXPECT_EQ(steps(Figure::dxBlackPawn, Figure::dyBlackPawn), (Steps{{-1, -1}, {-1, 1}}));
}

TEST(Position, SquareOfTextReadsTwoCharactersWithoutValidation) {
    struct Case {
        const char* text;
        int square;
    };
    // The square is (second character - '1') * 8 + (first character - 'a'). For "z9" that is 8 * 8
    // + 25 = 89, and for "A1" it is 0 + (65 - 97) = -32.
    const Case cases[] = {
        {"a1", 0},
        {"h1", 7},
        {"a2", 8},
        {"e1", 4},
        {"e2", 12},
        {"d4", 27},
        {"e4", 28},
        {"a8", 56},
        {"e8", 60},
        {"h8", 63},
        // Only the first two characters are read.
        {"e2e4", 12},
        {"h8xyz", 63},
        // A letter past h runs on into the next row; a row past 8 or before 1 leaves the board.
        {"i1", 8},
        {"a9", 64},
        {"a0", -8},
        {"A1", -32},
        {"z9", 89},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Position::getPosition(std::string_view(c.text)), c.square) << c.text;
    }
    EXPECT_THROW(Position::getPosition(std::string_view("e")), std::out_of_range);
    EXPECT_THROW(Position::getPosition(std::string_view("")), std::out_of_range);
}

TEST(Position, SquareOfRowAndColumnIsMinusOneOffTheBoard) {
    EXPECT_EQ(Position::getPosition(0, 0), 0);
    EXPECT_EQ(Position::getPosition(1, 4), 12);
    EXPECT_EQ(Position::getPosition(7, 7), 63);
    // The loops cover the board and a border one square wide around it. The border matters because
    // plain arithmetic would turn row 0, column 8 into 8, which is a2, where -1 is required.
    for (int i = -1; i <= 8; ++i) {
        for (int j = -1; j <= 8; ++j) {
            const bool on = i >= 0 && i < 8 && j >= 0 && j < 8;
            EXPECT_EQ(Position::getPosition(i, j), on ? i * 8 + j : -1) << i << "," << j;
        }
    }
    EXPECT_EQ(Position::getPosition(-8, 3), -1);
    EXPECT_EQ(Position::getPosition(3, 100), -1);
}

TEST(Position, NamesOfSquaresRoundTrip) {
    EXPECT_EQ(Position::positionToString(0), "a1");
    EXPECT_EQ(Position::positionToString(7), "h1");
    EXPECT_EQ(Position::positionToString(12), "e2");
    EXPECT_EQ(Position::positionToString(56), "a8");
    EXPECT_EQ(Position::positionToString(63), "h8");
    const std::string files = "abcdefgh";
    for (int p = 0; p < 64; ++p) {
        const std::string name = Position::positionToString(p);
        // The name is indexed just below, so a wrong length must stop the test first.
        ASSERT_EQ(name.size(), 2u);
        EXPECT_EQ(name[0], files[static_cast<std::size_t>(p % 8)]) << p;
        EXPECT_EQ(name[1], static_cast<char>('1' + p / 8)) << p;
        // Both readers agree on real squares; they differ only on bad text, which getPosition
        // computes with and fromName refuses.
        EXPECT_EQ(Position::getPosition(name), p) << name;
        EXPECT_EQ(Position::fromName(name), p) << name;
    }
    EXPECT_EQ(Board::LEN, 8);
    EXPECT_EQ(Board::SIZE, 64);
}

// Received square names are checked: exactly two characters, a to h and 1 to 8.
TEST(Position, NameCheckRefusesAnythingButASquare) {
    // The characters just outside each range are tried: '`' comes right before 'a', 'i' right
    // after 'h', and '0' and '9' enclose 1 to 8. "i1" is refused here although getPosition reads
    // it as 8.
    for (const char* text : {"", "e", "e44", "i1", "`1", "a0", "a9", "A1", "1a", "e4 "}) {
        EXPECT_FALSE(Position::fromName(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace ostrel::test
