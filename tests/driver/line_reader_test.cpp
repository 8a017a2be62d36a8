// The line reader and the quoting of received text in replies: what they keep, what they pass
// on, and that their memory and their output stay bounded whatever the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/io/LineReader.h"
#include "ostrel/io/ReplyText.h"

namespace ostrel::test {
namespace {

using namespace std::string_literals;

struct ReadLine {
    std::string kept;
    bool tooLong;
    // Everything the sink received for the line, and the sizes of its pieces.
    std::string streamed;
    std::vector<std::size_t> pieces;
    // Counts the sink calls flagged as the line's end; it must be exactly 1 for each line, even
    // for a last line that has no line feed.
    int lineEnds = 0;
};

std::vector<ReadLine> readAll(std::string input, std::size_t maxLine) {
    // The stream reads straight from the bytes of input, so that string has to stay alive and
    // unchanged until fclose.
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    EXPECT_NE(in, nullptr);
    std::vector<ReadLine> lines;
    // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
    // that returns a value, hence the explicit return.
    if (in == nullptr) {
        return lines;
    }
    LineReader reader(in, maxLine);
    ReadLine line;
    // The sink holds a reference to line, so the loop below resets that same object between lines
    // instead of making a new one.
    const LineReader::Sink sink = [&line](std::string_view bytes, bool lineEnds) {
        EXPECT_EQ(line.lineEnds, 0) << "bytes after the line's end";
        line.streamed += bytes;
        line.pieces.push_back(bytes.size());
        line.lineEnds += lineEnds ? 1 : 0;
    };
    while (reader.next(sink)) {
        line.kept = reader.text();
        line.tooLong = reader.tooLong();
        lines.push_back(line);
        line = ReadLine{};
    }
    std::fclose(in);
    return lines;
}

TEST(LineReader, KeepsABoundedPrefixAndStreamsEveryByte) {
    // The s suffix keeps the NUL and the b after it; a plain literal would end at the NUL. Neither
    // the carriage return nor the NUL may end the line.
    const std::string longLine = std::string(30, 'a') + "\r\0b"s + "\n";
    const std::vector<std::string> sent = {"abc\n",  "12345678\n", "123456789\n",
                                           longLine, "\n",         "tail"};
    std::string input;
    for (const std::string& line : sent) {
        input += line;
    }
    const std::vector<ReadLine> lines = readAll(input, 8);
    ASSERT_EQ(lines.size(), sent.size());
    // The line feed does not count towards the limit of 8: "12345678\n" is kept whole as 9 bytes,
    // while "123456789\n" is cut to its first 8 and loses its line feed.
    const std::vector<std::string> kept = {"abc\n",    "12345678\n", "12345678",
                                           "aaaaaaaa", "\n",         "tail"};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(sent[i]));
        EXPECT_EQ(lines[i].kept, kept[i]);
        EXPECT_EQ(lines[i].tooLong, i == 2 || i == 3);
        EXPECT_EQ(lines[i].streamed, sent[i]);
        EXPECT_EQ(lines[i].lineEnds, 1);
        for (const std::size_t piece : lines[i].pieces) {
            // 9 is the limit of 8 plus a line feed.
            EXPECT_LE(piece, 9U);
        }
    }
}

TEST(LineReader, EmptyInputHasNoLine) {
    EXPECT_TRUE(readAll("", 8).empty());
}

// Decodes the escapes ReplyText writes.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const char kind = text[++i];
        if (kind == 'x') {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            // A backslash escaped by another falls through to kind and stands for itself.
            out += kind == 'r' ? '\r' : kind == 'n' ? '\n' : kind == 't' ? '\t' : kind;
        }
    }
    return out;
}

// Every byte comes out as printable ASCII and reads back as itself.
TEST(ReplyText, EscapesEveryByteOutsidePrintableAscii) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // The bound is the full 256 bytes, as the default would cut the text after 80.
    const std::string echoed = ReplyText::echo(all, all.size());
    for (const char c : echoed) {
        EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(c);
    }
    EXPECT_EQ(unescape(echoed), all);
    EXPECT_EQ(ReplyText::echo("zz\rmove e2e4\n\t\\\x01\x7f\xe9"),
              "zz\\rmove e2e4\\n\\t\\\\\\x01\\x7f\\xe9");
}

TEST(ReplyText, CutsAtTheBound) {
    EXPECT_EQ(ReplyText::echo(std::string(80, 'a')), std::string(80, 'a'));
    EXPECT_EQ(ReplyText::echo(std::string(81, 'a')), std::string(80, 'a') + "...");
    // The bound counts received bytes, not written ones: 80 bytes become four characters each,
    // plus the three dots, 323 in all.
    EXPECT_EQ(ReplyText::echo(std::string(1000, '\x01')).size(), 80U * 4 + 3);
    EXPECT_EQ(ReplyText::echoCut("ab"), "ab...");
}

}  // namespace
}  // namespace ostrel::test
