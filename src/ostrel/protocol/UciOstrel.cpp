#include "ostrel/protocol/UciOstrel.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ostrel/Version.h"
#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"
#include "ostrel/protocol/FenReader.h"

namespace ostrel {

namespace {

// The arguments of "go" that take a number, and those that stand alone.
constexpr std::array<std::string_view, 9> NUMBER_ARGUMENTS{
    "wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime", "mate"};
constexpr std::array<std::string_view, 2> FLAG_ARGUMENTS{"infinite", "ponder"};
// The commands without arguments.
constexpr std::array<std::string_view, 6> BARE_COMMANDS{"uci",  "isready",   "ucinewgame",
                                                        "stop", "ponderhit", "quit"};

bool isOneOf(std::string_view word, std::span<const std::string_view> list) {
    for (const std::string_view entry : list) {
        if (word == entry) {
            return true;
        }
    }
    return false;
}

// Whether the word is one of the arguments of "go", which ends the value list before it.
bool isGoArgument(std::string_view word) {
    return isOneOf(word, NUMBER_ARGUMENTS) || isOneOf(word, FLAG_ARGUMENTS) ||
           word == "searchmoves";
}

}  // namespace

UciOstrel::UciOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out)
    : strategy(std::move(strategy)), out(out), thinking(ThinkingLines::Form::UCI, out) {
    // Every search writes one "info" line, for its result: the four-ply search is over in a few
    // milliseconds, and GUIs and scripts read the one line before "bestmove". A search long
    // enough to show its progress turns the reports on, and each becomes an "info" line too.
    this->strategy->setThinkingOutput(&thinking);
    this->strategy->setThinkingOutputOn(false);
}

bool UciOstrel::process(std::string_view line) {
    const std::string_view text = LineText::trim(line);
    if (text.empty()) {
        return true;
    }
    const std::vector<std::string_view> words = LineText::words(text);
    const std::string_view command = words.front();
    const Words args = Words(words).subspan(1);
    if (command == "position") {
        position(text, args);
        return true;
    }
    if (command == "go") {
        go(text, args);
        return true;
    }
    if (command == "debug" || command == "setoption" || command == "register") {
        checkQuiet(command, args, text);
        return true;
    }
    if (!isOneOf(command, BARE_COMMANDS)) {
        reject("unknown command", text);
        return true;
    }
    if (!args.empty()) {
        reject(std::string(command) + " takes no arguments", text);
        return true;
    }
    return bare(command);
}

void UciOstrel::checkQuiet(std::string_view command, Words args, std::string_view text) {
    if (command == "debug" && (args.size() != 1 || (args[0] != "on" && args[0] != "off"))) {
        reject("debug takes on or off", text);
    } else if (command == "setoption" && (args.size() < 2 || args[0] != "name")) {
        // The engine has no options; a well-formed setting is accepted and changes nothing.
        reject("setoption takes name and an option's name", text);
    } else if (command == "register" && args.empty()) {
        reject("register takes later, or a name and a code", text);
    }
}

bool UciOstrel::bare(std::string_view command) {
    if (command == "quit") {
        return false;
    }
    if (command == "uci") {
        identify();
    } else if (command == "isready") {
        // Every earlier line has been handled by now: nothing runs in the background.
        out.writeLine("readyok");
    } else if (command == "ucinewgame" && board) {
        // A new game starts at the initial position; after a refused position line the engine
        // holds none until a position is accepted.
        board = Board();
    } else if (command == "stop" || (command == "ponderhit" && heldForPonder)) {
        release();
    }
    return true;
}

void UciOstrel::refuseLongLine(std::string_view start, std::string_view /*firstWord*/) {
    out.writeLine("info string line too long: " + ReplyText::echoCut(LineText::trim(start)));
}

void UciOstrel::writeDiagnostic(std::string_view text) {
    out.writeLine("info string " + std::string(text));
}

void UciOstrel::identify() {
    out.writeLine("id name ostrel " + std::string(VERSION));
    out.writeLine("id author the ostrel developers");
    out.writeLine("uciok");
}

void UciOstrel::position(std::string_view text, Words args) {
    board = readPosition(text, args);
}

std::optional<Board> UciOstrel::readPosition(std::string_view text, Words args) {
    if (args.empty() || (args[0] != "startpos" && args[0] != "fen")) {
        reject("position takes startpos or fen", text);
        return std::nullopt;
    }
    std::size_t next = 1;
    Board start;
    if (args[0] == "fen") {
        // The FEN's fields run up to "moves" or the end of the line.
        std::string fen;
        for (; next < args.size() && args[next] != "moves"; ++next) {
            if (!fen.empty()) {
                fen += ' ';
            }
            fen += args[next];
        }
        FenReader::Result read = FenReader::read(fen);
        if (!read.board) {
            // The reader's reason quotes the FEN's text escaped already.
            reject("illegal position (" + read.error + ")", text, true);
            return std::nullopt;
        }
        start = *read.board;
    }
    if (next < args.size()) {
        if (args[next] != "moves") {
            reject("expected moves after the position", text);
            return std::nullopt;
        }
        ++next;
    }
    for (; next < args.size(); ++next) {
        const std::optional<Move> move = validator.readLegal(start, args[next]);
        if (!move) {
            reject("not a legal move here: " + std::string(args[next]), text);
            return std::nullopt;
        }
        start = start.applyMove(*move);
    }
    return start;
}

void UciOstrel::go(std::string_view text, Words args) {
    const GoRequest request = readGo(text, args, board);
    // A search still waiting for its "stop" is over before the next one starts.
    release();
    std::string best = "bestmove 0000";
    if (board) {
        best = search(*board, request);
    } else {
        reject("no position to search, as the last position line was refused", text);
    }
    if (request.hold) {
        heldBestMove = best;
        heldForPonder = request.ponder;
    } else {
        out.writeLine(best);
    }
}

UciOstrel::GoRequest UciOstrel::readGo(std::string_view text, Words args,
                                       const std::optional<Board>& root) {
    GoRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The words after an argument, up to the next known one, are its values.
        std::size_t end = i + 1;
        while (end < args.size() && !isGoArgument(args[end])) {
            ++end;
        }
        const Words values = args.subspan(i + 1, end - i - 1);
        if (isOneOf(args[i], NUMBER_ARGUMENTS)) {
            const std::optional<std::int64_t> n =
                values.empty() ? std::nullopt : LineText::readInteger(values[0]);
            if (args[i] == "depth" && n && *n >= 1) {
                // Deeper than the default is not offered yet.
                request.search.depth =
                    static_cast<int>(std::min<std::int64_t>(*n, SearchRequest::DEFAULT_DEPTH));
            } else if (!n || args[i] == "depth") {
                reject(std::string(args[i]) + " takes a whole number" +
                           (args[i] == "depth" ? " of 1 or more" : ""),
                       text);
            }
            // A value that does not read is skipped with its argument.
            end = values.empty() ? i + 1 : i + 2;
        } else if (isOneOf(args[i], FLAG_ARGUMENTS)) {
            request.hold = true;
            request.ponder = request.ponder || args[i] == "ponder";
            end = i + 1;
        } else if (args[i] == "searchmoves") {
            if (root) {
                readSearchMoves(text, values, *root, request);
            }
        } else {
            std::string unknown(args[i]);
            for (const std::string_view value : values) {
                unknown.append(" ").append(value);
            }
            reject("unknown argument of go: " + unknown, text);
        }
        i = end - 1;
    }
    return request;
}

void UciOstrel::readSearchMoves(std::string_view text, Words moves, const Board& root,
                                GoRequest& request) {
    MoveSet legal;
    for (const std::string_view word : moves) {
        const std::optional<Move> move = validator.readLegal(root, word);
        if (!move) {
            reject("searchmoves: not a legal move here: " + std::string(word), text);
            continue;
        }
        legal.add(*move);
        if (root.takesEnPassant(*move)) {
            request.enPassant = move;
        }
    }
    if (legal.empty()) {
        reject("searchmoves names no legal move here, so every move is searched", text);
        return;
    }
    request.search.rootMoves = legal;
}

std::string UciOstrel::search(const Board& root, const GoRequest& request) {
    thinking.searching(root);
    SearchResult result = strategy->search(root, request.search);
    // UCI has no resignation: while a valid move exists, one is played.
    if (!result.move) {
        result.move = firstValidMove(root, request.search.rootMoves);
    }
    // Where the engine's rules leave no move, among the root moves asked, an en passant capture
    // may still be legal; the search has not looked at it, so its line gives no score.
    const bool unsearched = !result.move;
    if (!result.move) {
        result.move = request.search.rootMoves ? request.enPassant : rules.onlyEnPassant(root);
    }
    // A move the search did not find has no line of the search behind it.
    if (result.move && (result.pv.empty() || !result.pv[0].equals(*result.move))) {
        result.pv.clear();
        result.pv.push(*result.move);
    }
    thinking.write(result, !unsearched || !result.move);
    return "bestmove " + (result.move ? result.move->toText(root) : "0000");
}

void UciOstrel::release() {
    if (heldBestMove) {
        out.writeLine(*heldBestMove);
        heldBestMove.reset();
    }
    heldForPonder = false;
}

void UciOstrel::reject(std::string_view reason, std::string_view text, bool reasonEscaped) {
    // The reason may quote received words too.
    out.writeLine(
        "info string " +
        (reasonEscaped ? std::string(reason) : ReplyText::echo(reason, 2 * ReplyText::MAX_ECHO)) +
        ": " + ReplyText::echo(text));
}

std::optional<Move> UciOstrel::firstValidMove(const Board& on, const std::optional<MoveSet>& only) {
    for (const Move move : generator.generateMoves(on)) {
        if ((!only || only->contains(move)) && validator.isValid(on, move)) {
            return move;
        }
    }
    return std::nullopt;
}

}  // namespace ostrel
