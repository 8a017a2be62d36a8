#include "ostrel/WinBoardOstrel.h"

#include <chrono>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "ostrel/AdvancedEvaluator.h"
#include "ostrel/BacktrackStrategy.h"
#include "ostrel/MoveGenerator.h"
#include "ostrel/Platform.h"
#include "ostrel/ReplyText.h"

namespace ostrel {

namespace {

// Strips every character coded 32 or less from both ends. Bytes above 127 are ordinary
// characters, whatever the signedness of char.
std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

bool isCommand(std::string_view text) {
    for (const std::string_view keyword : WinBoardOstrel::KEYWORDS) {
        if (contains(text, keyword)) {
            return true;
        }
    }
    return false;
}

std::string decimal(std::uint64_t n) {
    return std::to_string(n);
}

}  // namespace

int WinBoardOstrel::main(int /*argc*/, char** /*argv*/) {
    Platform::start();
    auto strategy = std::make_unique<BacktrackStrategy>(MoveGenerator(), AdvancedEvaluator(),
                                                        LineWriter(std::cout));
    strategy->setThinkingOutput(&std::cout);
    std::string warning;
    auto logFile = std::make_unique<LogFile>(LogFile::defaultPath(), warning);
    if (!warning.empty()) {
        std::cerr << "ostrel: warning: " << warning << std::endl;
    }
    WinBoardOstrel driver(std::move(strategy), std::cout, std::move(logFile));
    return driver.run(stdin);
}

WinBoardOstrel::WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
                               std::unique_ptr<LogFile> logFile)
    : strategy(std::move(strategy)), logFile(std::move(logFile)), out(out) {}

int WinBoardOstrel::run(std::FILE* input, std::size_t maxLine) {
    try {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        logReceived(std::to_string(now.count()), true);
        LineReader reader(input, maxLine);
        const LineReader::Sink toLog = [this](std::string_view bytes, bool lineEnds) {
            logReceived(bytes, lineEnds);
        };
        // The end of input ends the engine; an unfinished last line counts first.
        while (reader.next(toLog)) {
            if (!handle(reader)) {
                return 0;
            }
        }
        return 0;
    } catch (const std::bad_alloc& e) {
        reportFailure("out of memory", e.what());
    } catch (const std::out_of_range& e) {
        reportFailure("out of range", e.what());
    } catch (const std::system_error& e) {
        reportFailure("system error", e.what());
    } catch (const std::exception& e) {
        reportFailure("failure", e.what());
    }
    return 1;
}

bool WinBoardOstrel::process(std::string_view line) {
    const std::string_view text = trim(line);
    if (text.empty()) {
        return true;
    }
    if (!isCommand(text)) {
        processMove(text);
        return true;
    }
    if (contains(text, "quit")) {
        return false;
    }
    if (contains(text, "go")) {
        if (!board) {
            out.writeLine("Error (no game in progress): " + ReplyText::echo(text));
            return true;
        }
        forceModeOn = false;
        makeMove();
    } else if (contains(text, "new")) {
        forceModeOn = false;
        board.emplace();
    } else if (contains(text, "force")) {
        forceModeOn = true;
    } else if (contains(text, "print")) {
        // The board text holds its own line feeds; the terminator adds the empty line.
        out.writeLine(board ? board->toString() : "null");
    } else if (contains(text, "nopost")) {
        strategy->setThinkingOutputOn(false);
    } else if (contains(text, "post")) {
        strategy->setThinkingOutputOn(true);
    }
    return true;
}

void WinBoardOstrel::processMove(std::string_view text) {
    // GUIs send lines that are no moves ("name Fred", edit-mode lines, "exit"): such a line is
    // answered as an unknown command and changes nothing. "Illegal move" would be taken for a
    // claim that the opponent's move was illegal.
    const std::optional<Move> move = Move::read(text);
    if (!move) {
        out.writeLine("Error (unknown command): " + ReplyText::echo(text));
        return;
    }
    if (!board) {
        out.writeLine("Error (no game in progress): " + ReplyText::echo(text));
        return;
    }
    board = board->applyMove(move->withCastlingFrom(*board));
    out.writeLine(decimal(board->hashCode()));
    if (!forceModeOn) {
        makeMove();
    }
}

void WinBoardOstrel::makeMove() {
    const std::optional<Move> move = strategy->makeMove(*board);
    if (!move) {
        out.writeLine("resign");
        return;
    }
    // The engine promotes to a queen only; the protocol wants the piece written.
    out.writeLine("move " + move->toString() + (board->promotes(*move) ? "q" : ""));
    board = board->applyMove(*move);
    out.writeLine(decimal(board->hashCode()));
}

bool WinBoardOstrel::handle(const LineReader& reader) {
    if (reader.tooLong()) {
        out.writeLine("Error (line too long): " + ReplyText::echoCut(trim(reader.text())));
        return true;
    }
    currentLine = reader.text();
    const bool goOn = process(currentLine);
    currentLine.clear();
    return goOn;
}

void WinBoardOstrel::logReceived(std::string_view received, bool lineEnds) {
    if (!logFile) {
        return;
    }
    if (lineEnds) {
        // One write for a whole short line and its terminator.
        logFile->write(std::string(received) + "\r\n");
    } else {
        logFile->write(received);
    }
}

void WinBoardOstrel::reportFailure(std::string_view kind, std::string_view message) {
    // Messages may quote received text; the report quotes it as every reply does, with room
    // for the message's own words.
    out.writeLine("Error (" + std::string(kind) +
                  "): " + ReplyText::echo(message, 4 * ReplyText::MAX_ECHO));
    if (currentLine.empty()) {
        out.writeLine("    in WinBoardOstrel::run, reading standard input");
    } else {
        out.writeLine("    in WinBoardOstrel::process, handling the line \"" +
                      ReplyText::echo(trim(currentLine)) + "\"");
        out.writeLine("    in WinBoardOstrel::run");
    }
    out.writeLine("    in WinBoardOstrel::main");
}

}  // namespace ostrel
