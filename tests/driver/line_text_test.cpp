// What both protocols do to a received line's text before they read it: trimming, words, the
// first word and the rest, and decimal integers with their one digit limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/io/LineText.h"

namespace ostrel::test {
namespace {

using namespace std::string_literals;

TEST(LineText, TrimsAndSplitsAtBytesUpTo32Only) {
    EXPECT_EQ(LineText::trim(" \t\x01go\xa0\r\n"), "go\xa0");
    EXPECT_EQ(LineText::trim("\0\x1f \r"s), "");
    const std::vector<std::string_view> words = LineText::words("\tgo  wtime\x01-5\xff\r\n");
    EXPECT_EQ(words, (std::vector<std::string_view>{"go", "wtime", "-5\xff"}));
    EXPECT_TRUE(LineText::words(" \r\n").empty());
}

TEST(LineText, SplitsOffTheFirstWordAndTrimsTheRest) {
    struct Case {
        std::string_view text;
        std::string_view word;
        std::string_view rest;
    };
    const Case cases[] = {
        {"ping 5", "ping", "5"},
        {"  setboard  8/8 w - -\r", "setboard", "8/8 w - -"},
        {"protover\t2 \x01", "protover", "2"},
        {"undo", "undo", ""},
        {"rejected\x01"
         "debug",
         "rejected", "debug"},
        {"\xe9t\xe9 now", "\xe9t\xe9", "now"},
        {" \t\r", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const auto [word, rest] = LineText::splitFirstWord(c.text);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(rest, c.rest);
    }
}

// Up to MAX_DIGITS digits, leading zeros included, with one minus sign at most: the largest
// such number still fits a signed 64-bit integer.
TEST(LineText, ReadsDecimalIntegersOfAtMostTheDigitLimit) {
    const std::string nines(LineText::MAX_DIGITS, '9');
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"-5", -5},
        {"-0", 0},
        {"0012", 12},
        {"300000", 300000},
        {nines, 999'999'999'999'999'999},
        {"-" + nines, -999'999'999'999'999'999},
        {"0" + std::string(LineText::MAX_DIGITS - 1, '0'), 0},
        {nines + "9", std::nullopt},
        {"-" + nines + "9", std::nullopt},
        {"0" + nines, std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"--5", std::nullopt},
        {"+5", std::nullopt},
        {"5-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"\xb9", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(LineText::readInteger(c.text), c.value);
    }
}

}  // namespace
}  // namespace ostrel::test
