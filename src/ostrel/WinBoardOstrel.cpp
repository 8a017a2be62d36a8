#include "ostrel/WinBoardOstrel.h"

#include <string>

#include "ostrel/LineText.h"
#include "ostrel/Move.h"
#include "ostrel/ReplyText.h"

namespace ostrel {

namespace {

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

WinBoardOstrel::WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out)
    : strategy(std::move(strategy)), out(out) {}

bool WinBoardOstrel::process(std::string_view line) {
    const std::string_view text = LineText::trim(line);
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

void WinBoardOstrel::refuseLongLine(std::string_view start) {
    out.writeLine("Error (line too long): " + ReplyText::echoCut(LineText::trim(start)));
}

void WinBoardOstrel::writeDiagnostic(std::string_view text) {
    out.writeLine(text);
}

}  // namespace ostrel
