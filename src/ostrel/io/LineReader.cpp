/*
 * Splits input into lines one byte at a time, from a given string, a descriptor or a C stream.
 * next() resets the per-line state, feeds every byte to noteWord(), and stores it in the kept text
 * or, once that is full, in a spill buffer that is emptied to the sink whenever it fills up.
 */
#include "ostrel/io/LineReader.h"

#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include "ostrel/io/Descriptor.h"
#endif

namespace ostrel {

namespace {

// Bytes read from a descriptor at a time.
constexpr std::size_t CHUNK = 4096;

}  // namespace

LineReader::LineReader(std::FILE* input, std::size_t maxLine) : input(input), maxLine(maxLine) {
#ifndef _WIN32
    // Reading the descriptor directly bypasses the stream's own buffer, so nothing should have
    // been read through the stream before. A negative result leaves nextByte() on getc().
    fd = ::fileno(input);
#endif
}

LineReader::LineReader(std::string_view bytes, std::size_t maxLine)
    : input(nullptr), buffer(bytes), maxLine(maxLine) {}

bool LineReader::next(const Sink& sink) {
    kept.clear();
    spill.clear();
    overflowed = false;
    word.clear();
    wordEnded = false;
    bool any = false;
    for (;;) {
        const int c = nextByte();
        if (c == EOF) {
            if (any) {
                sink(overflowed ? spill : kept, true);
            }
            return any;
        }
        any = true;
        noteWord(static_cast<char>(c));
        // A line feed is kept even at the limit: with maxLine 4, "abcd" and its line feed fit,
        // while "abcdef" sends "abcd" first and later "ef" with the line feed.
        if (!overflowed && (kept.size() < maxLine || c == '\n')) {
            kept += static_cast<char>(c);
        } else {
            if (!overflowed) {
                // From here on the line streams through: what was kept goes to the sink first.
                overflowed = true;
                sink(kept, false);
            }
            if (spill.size() == maxLine) {
                sink(spill, false);
                spill.clear();
            }
            spill += static_cast<char>(c);
        }
        if (c == '\n') {
            sink(overflowed ? spill : kept, true);
            return true;
        }
    }
}

int LineReader::nextByte() {
    if (input == nullptr) {
        // The cast keeps byte 255 distinct from EOF.
        return bufferPos < buffer.size() ? static_cast<unsigned char>(buffer[bufferPos++]) : EOF;
    }
#ifndef _WIN32
    if (fd >= 0) {
        if (bufferPos == buffer.size()) {
            buffer.resize(CHUNK);
            // Shrinks the buffer to the bytes received, so an empty one means the end of input.
            buffer.resize(Descriptor::readSome(fd, buffer.data(), CHUNK));
            bufferPos = 0;
            if (buffer.empty()) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(buffer[bufferPos++]);
    }
#endif
    const int c = std::getc(input);
    if (c == EOF && std::ferror(input) != 0) {
        throw std::system_error(errno, std::generic_category(), "read error on standard input");
    }
    return c;
}

void LineReader::noteWord(char c) {
    if (wordEnded) {
        return;
    }
    if (static_cast<unsigned char>(c) <= 32) {
        // Leading blanks do not end the word, as it is still empty then.
        wordEnded = !word.empty();
    } else if (word.size() < MAX_WORD) {
        word += c;
    }
}

}  // namespace ostrel
