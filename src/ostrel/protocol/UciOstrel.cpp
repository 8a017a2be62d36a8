#include "ostrel/protocol/UciOstrel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "ostrel/Version.h"
#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/search/DeepSearch.h"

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

UciOstrel::UciOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
                     std::unique_ptr<Strategy> deepSearch, bool deepChosen)
    : strategy(std::move(strategy)),
      out(out),
      thinking(ThinkingLines::Form::UCI, out),
      deepThinking(ThinkingLines::Form::UCI, out),
      deep(std::move(deepSearch), deepChosen) {
    // The deep search thinks long enough to show every depth it finishes and every change of
    // its best move.
    deep.strategy().setThinkingOutput(&deepThinking);
    deep.strategy().setThinkingOutputOn(true);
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
    if (deep.thread().busy() && whileSearching(command, args)) {
        return true;
    }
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
        reject("setoption takes name and an option's name", text);
    } else if (command == "setoption") {
        setOption(args.subspan(1), text);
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
        earlier.clear();
        halfmoveClock = 0;
        deep.strategy().newGame();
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
    out.writeLine("option name " + std::string(DeepSession::OPTION) + " type combo default " +
                  std::string(deep.isChosen() ? DeepSession::DEEP : DeepSession::CLASSIC) +
                  " var " + std::string(DeepSession::CLASSIC) + " var " +
                  std::string(DeepSession::DEEP));
    out.writeLine("option name Hash type spin default " +
                  std::to_string(TranspositionTable::DEFAULT_MIB) + " min " +
                  std::to_string(TranspositionTable::MIN_MIB) + " max " +
                  std::to_string(TranspositionTable::MAX_MIB));
    out.writeLine("uciok");
}

void UciOstrel::setOption(Words args, std::string_view text) {
    // The name runs up to "value"; an option the engine does not have is accepted and changes
    // nothing, as GUIs send their own.
    std::size_t valueAt = 0;
    while (valueAt < args.size() && args[valueAt] != "value") {
        ++valueAt;
    }
    const std::string_view name = valueAt == 1 ? args[0] : std::string_view();
    const std::string_view value = valueAt + 2 == args.size() ? args[valueAt + 1] : "";
    if (name == DeepSession::OPTION) {
        if (const std::optional<bool> choice = DeepSession::readChoice(value)) {
            deep.choose(*choice);
        } else {
            reject("Search takes the value classic or deep", text);
        }
    } else if (name == "Hash") {
        const std::optional<std::int64_t> mib = LineText::readInteger(value);
        if (mib && *mib >= static_cast<std::int64_t>(TranspositionTable::MIN_MIB) &&
            *mib <= static_cast<std::int64_t>(TranspositionTable::MAX_MIB)) {
            deep.strategy().setMemory(static_cast<std::size_t>(*mib));
        } else {
            reject("Hash takes a whole number of MiB from " +
                       std::to_string(TranspositionTable::MIN_MIB) + " to " +
                       std::to_string(TranspositionTable::MAX_MIB),
                   text);
        }
    }
}

void UciOstrel::position(std::string_view text, Words args) {
    earlier.clear();
    halfmoveClock = 0;
    board = readPosition(text, args);
    if (!board) {
        earlier.clear();
    }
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
        halfmoveClock = read.halfmoveClock;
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
        earlier.push_back(start);
        start = start.applyMove(*move);
    }
    return start;
}

void UciOstrel::go(std::string_view text, Words args) {
    const GoRequest request = readGo(text, args, board);
    // A search still waiting for its "stop" is over before the next one starts.
    release();
    if (board && usesDeep(request)) {
        goDeep(*board, request);
        return;
    }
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
            if (n) {
                setGoNumber(request, args[i], *n);
            }
            if (args[i] == "depth" && n && *n >= 1) {
                // The four-ply search goes no deeper; a deeper one is the deep search's.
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
            request.infinite = request.infinite || args[i] == "infinite";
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

void UciOstrel::setGoNumber(GoRequest& request, std::string_view name, std::int64_t value) {
    std::optional<std::int64_t>* const fields[] = {
        &request.wtime,     &request.btime, &request.winc,  &request.binc,
        &request.movestogo, &request.depth, &request.nodes, &request.movetime};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (name == NUMBER_ARGUMENTS[i]) {
            *fields[i] = value;
        }
    }
}

bool UciOstrel::usesDeep(const GoRequest& request) const {
    return deep.isChosen() || request.infinite ||
           (request.depth && *request.depth > SearchRequest::DEFAULT_DEPTH);
}

void UciOstrel::goDeep(const Board& root, const GoRequest& request) {
    SearchRequest asked;
    asked.depth =
        request.depth
            ? static_cast<int>(std::clamp<std::int64_t>(*request.depth, 1, DeepSearch::MAX_DEPTH))
            : DeepSearch::MAX_DEPTH;
    asked.nodes =
        request.nodes ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, *request.nodes)) : 0;
    // The clock of the side to move; a search for a depth or a number of nodes alone, and one
    // until "stop", has none, and a bare "go" the engine's own time a move.
    const bool white = root.getWhiteToMove();
    const std::optional<std::int64_t> remaining = white ? request.wtime : request.btime;
    const std::optional<std::int64_t> increment = white ? request.winc : request.binc;
    if (request.movetime) {
        asked.clock = TimeRules::Clock{{}, 0, 0, *request.movetime};
    } else if (remaining || increment) {
        asked.clock = TimeRules::Clock{
            remaining,
            increment.value_or(0),
            static_cast<int>(std::clamp<std::int64_t>(request.movestogo.value_or(0), 0, 1000)),
            {}};
    } else if (!request.depth && !request.nodes) {
        asked.clock = TimeRules::Clock{};
    }
    // "infinite" searches until "stop", whatever clock the line gives too.
    if (request.infinite) {
        asked.clock.reset();
    }
    asked.rootMoves = request.search.rootMoves;
    // A ponder search's clock waits for "ponderhit".
    if (asked.clock) {
        asked.clock->pondered = request.ponder;
    }
    pondering = request.ponder;
    asked.pondering = request.ponder ? &pondering : nullptr;
    auto work = [this, root, request, asked]() mutable {
        asked.stop = &deep.thread().stopFlag();
        asked.earlier = earlier;
        asked.halfmoveClock = halfmoveClock;
        deepThinking.searching(root);
        const SearchResult result = deep.strategy().search(root, asked);
        // A deep search that finds no move has none: mate or stalemate, or no legal move
        // among those asked.
        deepThinking.write(result);
        const std::string best =
            "bestmove " + (result.move ? result.move->toText(root) : std::string("0000"));
        // Held until "stop", or while still pondering until "ponderhit"; once the pondering
        // is over, the search went on as a normal one and its move goes now.
        const std::lock_guard<std::mutex> hold(heldLock);
        if (request.infinite || (request.ponder && pondering.load())) {
            heldBestMove = best;
            heldForPonder = !request.infinite;
        } else {
            out.writeLine(best);
        }
    };
    deep.thread().start(work);
}

bool UciOstrel::whileSearching(std::string_view command, Words args) {
    if (command == "isready" && args.empty() && !deep.thread().finished()) {
        out.writeLine("readyok");
        return true;
    }
    if (command == "ponderhit" && args.empty()) {
        ponderHit();
        return true;
    }
    // Lines that change nothing ("debug", "register", a line that is no command, an option the
    // engine does not have, a bare command with arguments) are answered and leave the search
    // thinking.
    const bool setsDeepOption = command == "setoption" && args.size() >= 2 && args[0] == "name" &&
                                (args[1] == DeepSession::OPTION || args[1] == "Hash");
    const bool changesSomething = (isOneOf(command, BARE_COMMANDS) && args.empty()) ||
                                  command == "position" || command == "go" || setsDeepOption;
    if (!changesSomething) {
        return false;
    }
    // Any other line ends the search first: "stop" then writes its bestmove, and a line that
    // should not come during a search finds it over.
    deep.thread().stop();
    return false;
}

void UciOstrel::ponderHit() {
    {
        const std::lock_guard<std::mutex> hold(heldLock);
        // The search pondering goes on as a normal one, its clock counted from now.
        pondering = false;
        if (!heldForPonder) {
            return;
        }
    }
    // It had ended already (a mate found, say): its move goes now.
    release();
}

void UciOstrel::release() {
    const std::lock_guard<std::mutex> hold(heldLock);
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
