#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

// Reads the lines of a C stream, each ended by a line feed, with memory bounded whatever a
// line's length: it keeps at most a fixed number of bytes of each line, while every received
// byte, the rest of an over-long line included, still passes through the sink (the log) as it
// streams in. It also notes the first word of every line, however far into the line it
// stands. Drivers of every protocol read their input through this.
//
// On POSIX systems a stream with a file descriptor (standard input) is read through the
// descriptor itself, with Descriptor::readSome: an interrupted read is made again and a
// non-blocking one waits for input, so only the end of input ends the lines.
class LineReader final {
  public:
    // How many bytes a line may hold before its line feed: far above any protocol line.
    static constexpr std::size_t MAX_LINE = 64 * 1024;

    // Receives every byte read, in order, in pieces; `lineEnds` is set on the last piece of each
    // line (which may be empty), so the sink can end its own record of the line there.
    using Sink = std::function<void(std::string_view bytes, bool lineEnds)>;

    // Reads `input`, which stays the caller's. `maxLine` below MAX_LINE only serves tests.
    explicit LineReader(std::FILE* input, std::size_t maxLine = MAX_LINE);
    // Reads a copy of `bytes`, whose end is the end of the input.
    explicit LineReader(std::string_view bytes, std::size_t maxLine = MAX_LINE);

    // Reads the next line, passing its bytes to `sink`. False when the input ended before any
    // byte of a new line; a last line without a line feed is a line. Throws std::system_error
    // on a read error.
    bool next(const Sink& sink);

    // The line just read, its line feed included, or its first maxLine bytes when it was
    // longer than that.
    const std::string& text() const { return kept; }
    // Whether the line held more than maxLine bytes before its line feed.
    bool tooLong() const { return overflowed; }
    // The first run of characters above code 32 in the whole line, even when it lies past the
    // kept bytes; only its first MAX_WORD bytes when it is longer. Empty for a line of blanks.
    const std::string& firstWord() const { return word; }

    // How many bytes of a line's first word are noted: more than any command's name has.
    static constexpr std::size_t MAX_WORD = 32;

  private:
    // The next byte of the input, or EOF.
    int nextByte();
    // Notes a byte of the line for its first word.
    void noteWord(char c);

    // Null when the bytes were given, in `buffer`.
    std::FILE* input;
    // The stream's descriptor when it is read through it, else -1.
    int fd = -1;
    std::string buffer;
    std::size_t bufferPos = 0;
    std::string word;
    bool wordEnded = false;
    std::size_t maxLine;
    std::string kept;
    // The bytes past `kept` of an over-long line, waiting for the sink; at most maxLine long.
    std::string spill;
    bool overflowed = false;
};

}  // namespace ostrel
