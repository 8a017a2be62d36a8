#include "ostrel/protocol/WinBoardOstrel.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ostrel/Version.h"
#include "ostrel/board/Move.h"
#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"
#include "ostrel/search/DeepSearch.h"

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

// Whether the text is a protocol version of 2 or more.
bool isVersionTwoOrLater(std::string_view text) {
    const std::optional<std::int64_t> version = LineText::readInteger(text);
    return version && *version >= 2;
}

// What the engine tells a GUI that speaks protocol version 2 or later: everything it does, and
// that it wants no clock, draw offer, signal or command that it would ignore.
std::string featureLine(bool deepChosen) {
    // The engine's option: its two searches, the chosen one marked.
    const std::string search = std::string(DeepSession::OPTION) + " -combo " +
                               (deepChosen ? "" : "*") + std::string(DeepSession::CLASSIC) +
                               " /// " + (deepChosen ? "*" : "") + std::string(DeepSession::DEEP);
    return std::string("feature myname=\"ostrel ") + std::string(VERSION) +
           "\" ping=1 setboard=1 usermove=0 san=0 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
           "analyze=1 colors=0 name=0 playother=0 debug=1 memory=1 variants=\"normal\" "
           "option=\"" +
           search + "\" done=1";
}

// The lines that, while the deep search thinks about the engine's move, wait for that move and
// are handled after it: "ping" (its answer comes after the move), "hint" (the move of the side
// to move then), "option" and "memory" (which must not change the search running), and a line
// that is no command (a move sent early, or text that is no move). None costs the engine its
// move, and the lines after them are read and acted on meanwhile.
bool waitsForTheMove(std::string_view word, std::string_view text) {
    return word == "ping" || word == "hint" || word == "option" || word == "memory" ||
           !isCommand(text);
}

// The lines that leave a search thinking as it is: they change what later searches are asked,
// or nothing.
bool leavesSearchAlone(std::string_view word) {
    for (const std::string_view alone :
         {"post",     "nopost",   "easy",     "hard", "time",   "otim",  "level",
          "st",       "sd",       "computer", "name", "rating", "ics",   "random",
          "accepted", "rejected", "draw",     "bk",   "nps",    "cores", "egtpath"}) {
        if (word == alone) {
            return true;
        }
    }
    return false;
}

// xboard's "level MPS BASE INC": the moves of a control, its time and the increment in
// milliseconds.
struct Level {
    int moves;
    std::int64_t base;
    std::int64_t increment;
};

std::optional<std::int64_t> milliseconds(std::string_view seconds);

// The level of "MPS BASE INC", BASE in minutes or minutes:seconds; none when it does not read.
std::optional<Level> readLevel(const std::vector<std::string_view>& args) {
    if (args.size() != 3) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> moves = LineText::readInteger(args[0]);
    const std::size_t colon = args[1].find(':');
    const std::optional<std::int64_t> minutes = LineText::readInteger(args[1].substr(0, colon));
    const std::optional<std::int64_t> seconds =
        colon == std::string_view::npos ? std::optional<std::int64_t>(0)
                                        : LineText::readInteger(args[1].substr(colon + 1));
    const std::optional<std::int64_t> increment = milliseconds(args[2]);
    if (!moves || !minutes || !seconds || !increment) {
        return std::nullopt;
    }
    if (*moves < 0 || *moves > 1000 || *minutes < 0 || *minutes > 100000 || *seconds < 0 ||
        *seconds > 59) {
        return std::nullopt;
    }
    return Level{static_cast<int>(*moves), (*minutes * 60 + *seconds) * 1000, *increment};
}

// Milliseconds from seconds written as a whole or decimal number ("5", "0.5"); none for any
// other text.
std::optional<std::int64_t> milliseconds(std::string_view seconds) {
    const std::size_t dot = seconds.find('.');
    const std::optional<std::int64_t> whole = LineText::readInteger(seconds.substr(0, dot));
    if (!whole || *whole < 0 || *whole > 100000000) {
        return std::nullopt;
    }
    std::int64_t ms = *whole * 1000;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = seconds.substr(dot + 1);
        const std::optional<std::int64_t> read = LineText::readInteger(fraction);
        // A sign is no digit of a fraction: "-5" reads as a number, "+5" does not.
        if (!read || fraction.size() > 3 || fraction[0] == '-') {
            return std::nullopt;
        }
        std::int64_t part = *read;
        for (std::size_t digits = fraction.size(); digits < 3; ++digits) {
            part *= 10;
        }
        ms += part;
    }
    return ms;
}

}  // namespace

WinBoardOstrel::WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
                               std::unique_ptr<Strategy> deepSearch, bool deepChosen)
    : strategy(std::move(strategy)),
      out(out),
      thinking(ThinkingLines::Form::XBOARD, out),
      deepThinking(ThinkingLines::Form::XBOARD, out),
      deepReport(deepThinking, state),
      clockHonoured(deepChosen),
      deep(std::move(deepSearch), deepChosen) {
    this->strategy->setThinkingOutput(&thinking);
    deepReport.watch(deep.thread());
    deep.strategy().setThinkingOutput(&deepReport);
}

void WinBoardOstrel::finish() {
    abandonSearch();
}

bool WinBoardOstrel::process(std::string_view line) {
    const std::string_view text = LineText::trim(line);
    if (text.empty()) {
        return true;
    }
    analysisEnded = false;
    if (deep.thread().busy() && whileSearching(text)) {
        return true;
    }
    const std::lock_guard<std::recursive_mutex> hold(state);
    const bool goOn = processLine(text);
    // A line that ended an analysis without asking for another lets it go on; one that has
    // ended by itself (at a mate, say) is over.
    if (goOn && analysisEnded && analysing && board && !deep.thread().busy()) {
        startDeep(true);
    }
    return goOn;
}

bool WinBoardOstrel::whileSearching(std::string_view text) {
    if (deep.thread().finished()) {
        deep.thread().wait();
        return false;
    }
    const auto [word, rest] = LineText::splitFirstWord(text);
    if (analysing) {
        // Analysis is like pondering: these are answered at once, and it thinks on.
        if (text == "." || text == "hint" || word == "ping") {
            if (text == "hint") {
                // Right after a change of the board its search has no move yet.
                deepReport.awaitMove();
            }
            const std::lock_guard<std::recursive_mutex> hold(state);
            if (word == "ping") {
                ping(rest, text);
            } else {
                processAnalysis(text);
            }
            return true;
        }
    } else if (text == "?") {
        // Move now: the search stops and plays the move it has.
        moveNow();
        return true;
    } else if (waitsForTheMove(word, text)) {
        return hold(text);
    }
    if (!leavesSearchAlone(word)) {
        analysisEnded = analysing;
        abandonSearch();
    }
    return false;
}

bool WinBoardOstrel::hold(std::string_view text) {
    {
        const std::lock_guard<std::recursive_mutex> hold(state);
        if (!searchOver || !held.empty()) {
            held.emplace_back(text);
            return true;
        }
    }
    // The search has played its move and its thread is ending: the line is handled as ever.
    deep.thread().wait();
    return false;
}

void WinBoardOstrel::handleHeldLines() {
    searchOver = true;
    ++searchesEnded;
    // In their order, as if they came now; one that starts a search (a move the engine answers)
    // leaves the rest held for after that one.
    while (searchOver && !held.empty()) {
        const std::string line = std::move(held.front());
        held.pop_front();
        processLine(line);
    }
}

void WinBoardOstrel::moveNow() {
    std::uint64_t ended = 0;
    {
        const std::lock_guard<std::recursive_mutex> hold(state);
        ended = searchesEnded;
        deep.thread().requestStop();
    }
    // The search stopped plays its move in moments; one that it starts then for a line held
    // (the answer to a move sent early) is not waited for.
    for (;;) {
        {
            const std::lock_guard<std::recursive_mutex> hold(state);
            if (searchesEnded != ended || deep.thread().finished()) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool WinBoardOstrel::owesAMove() {
    const std::lock_guard<std::recursive_mutex> hold(state);
    return std::any_of(held.begin(), held.end(),
                       [](const std::string& line) { return !isCommand(line); });
}

void WinBoardOstrel::abandonSearch() {
    // A line held that is no command is owed the engine's move, as it would have come after a
    // quick search (a move sent early is the answer to it): the search moves now, and the held
    // lines are handled, before the one that ends the search.
    while (owesAMove() && !deep.thread().finished()) {
        moveNow();
    }
    {
        const std::lock_guard<std::recursive_mutex> hold(state);
        deep.thread().abandon();
    }
    deep.thread().stop();
}

bool WinBoardOstrel::processLine(std::string_view text) {
    if (editor) {
        return processEdit(text);
    }
    if (processFirstWord(text)) {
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
            startGame();
        }
        // "go" ends analysis: the engine plays.
        analysing = false;
        forceModeOn = false;
        makeMove();
    } else if (contains(text, "new")) {
        forceModeOn = false;
        // A new game has no depth limit: a GUI sends its "sd" after "new".
        depth = SearchRequest::DEFAULT_DEPTH;
        depthLimited = false;
        halfmoveClock = 0;
        deep.strategy().newGame();
        startGame();
        analyseAfterChange();
    } else if (contains(text, "force")) {
        forceModeOn = true;
    } else if (contains(text, "print")) {
        // The board text holds its own line feeds; the terminator adds the empty line.
        out.writeLine(board ? board->toString() : "null");
    } else if (contains(text, "nopost")) {
        post = false;
    } else if (contains(text, "post")) {
        post = true;
    }
    return true;
}

void WinBoardOstrel::processMove(std::string_view text) {
    // GUIs send lines that are no moves ("name Fred", edit-mode lines outside edit mode,
    // "exit"): such a line is answered as an unknown command and changes nothing. "Illegal
    // move" would be taken for a claim that the opponent's move was illegal.
    const std::optional<Move> move = Move::read(text);
    if (!move) {
        refuse("unknown command", text);
        return;
    }
    if (!board) {
        startGame();
    }
    history.record(*board);
    board = board->applyMove(move->withCastlingFrom(*board));
    writeIdentity();
    if (analysing) {
        analyse();
    } else if (!forceModeOn) {
        makeMove();
    }
}

SearchResult WinBoardOstrel::search(const Board& root, bool forGame, bool shown) {
    SearchRequest request;
    // "sd" limits the game's searches; an analysis or a hint searches as deep as it can.
    request.depth =
        forGame ? std::min(depth, SearchRequest::DEFAULT_DEPTH) : SearchRequest::DEFAULT_DEPTH;
    request.forGame = forGame;
    thinking.searching(root);
    strategy->setThinkingOutputOn(shown);
    const SearchResult result = strategy->search(root, request);
    if (shown) {
        thinking.write(result);
    }
    return result;
}

void WinBoardOstrel::makeMove() {
    if (usesDeep()) {
        startDeep(false);
        return;
    }
    // Thinking lines are new to protocol version 2: a session without it stays as it always was.
    playResult(search(*board, true, post && protocolTwo));
}

void WinBoardOstrel::startDeep(bool forAnalysis) {
    SearchRequest request;
    request.forGame = !forAnalysis;
    request.depth = forAnalysis || !depthLimited ? DeepSearch::MAX_DEPTH : depth;
    // A depth alone limits the search; without one, or with a clock given too, the clock does.
    const bool clockGiven = moveTime || ownTime || baseTime;
    if (!forAnalysis && (clockGiven || !depthLimited)) {
        request.clock = gameClock();
    }
    request.halfmoveClock = halfmoveClock;
    const bool shown = forAnalysis || (post && protocolTwo);
    deepThinking.searching(*board);
    deepReport.clear();
    searchOver = false;
    deep.strategy().setThinkingOutputOn(shown);
    auto work = [this, root = *board, request, game = history.boardsKept(), forAnalysis]() mutable {
        request.earlier = game;
        request.stop = &deep.thread().stopFlag();
        const SearchResult result = deep.strategy().search(root, request);
        const std::lock_guard<std::recursive_mutex> hold(state);
        if (!deep.thread().abandoned()) {
            // Its thinking lines are written already: each finished depth and change of move.
            if (forAnalysis) {
                analysis = result;
            } else {
                playResult(result);
            }
        }
        handleHeldLines();
    };
    deep.thread().start(work);
}

TimeRules::Clock WinBoardOstrel::gameClock() const {
    TimeRules::Clock clock;
    if (moveTime) {
        clock.moveTime = moveTime;
        return clock;
    }
    clock.remaining = ownTime ? ownTime : baseTime;
    clock.increment = increment;
    // The engine's own moves so far: every other move of the game.
    clock.movesToGo = TimeRules::movesToGo(movesPerControl, static_cast<int>(history.size() / 2));
    return clock;
}

void WinBoardOstrel::playResult(const SearchResult& result) {
    gameNodes += result.nodes;
    out.writeLine((commentLines ? "# " : "") + decimal(gameNodes));
    std::optional<Move> move = result.move;
    if (!move && protocolTwo) {
        move = rules.onlyEnPassant(*board);
    }
    if (!move) {
        // GUIs end the game on the result line; xboard, which ends it on "resign", scores it once.
        out.writeLines(
            {"resign", board->getWhiteToMove() ? "0-1 {White resigns}" : "1-0 {Black resigns}"});
        return;
    }
    out.writeLine("move " + move->toText(*board));
    history.record(*board);
    board = board->applyMove(*move);
    writeIdentity();
}

bool WinBoardOstrel::processFirstWord(std::string_view text) {
    const auto [word, rest] = LineText::splitFirstWord(text);
    if (word == "protover") {
        handshake(rest);
    } else if (word == "ping") {
        ping(rest, text);
    } else if (word == "setboard") {
        setUp(FenReader::read(rest), rest);
    } else if (word == "edit") {
        editor.emplace(board ? *board : Board());
    } else if (word == "undo") {
        takeBack(1, text);
    } else if (word == "remove") {
        takeBack(2, text);
    } else if (word == "rejected" && rest == "debug") {
        setCommentLines(false);
    } else if (word == "sd" && clockHonoured) {
        setDepth(rest, text);
    } else if (clockHonoured && processClock(word, rest, text)) {
        return true;
    } else if (protocolTwo && (word == "analyze" || word == "hint" || analysing)) {
        return processAnalysis(text);
    } else {
        return false;
    }
    return true;
}

bool WinBoardOstrel::processAnalysis(std::string_view text) {
    if (text == "analyze") {
        if (!board) {
            startGame();
        }
        analysing = true;
        analyse();
    } else if (text == "hint") {
        hint();
    } else if (text == "exit") {
        analysing = false;
        forceModeOn = true;
    } else if (text == ".") {
        // The running analysis so far, or the last one's result.
        out.writeLine(
            thinking.statLine(*board, deep.thread().busy() ? deepReport.latest() : analysis));
    } else {
        return false;
    }
    return true;
}

void WinBoardOstrel::analyse() {
    // The deep search analyses, until a line stops it.
    startDeep(true);
}

void WinBoardOstrel::analyseAfterChange() {
    if (analysing) {
        analyse();
    }
}

void WinBoardOstrel::hint() {
    // An analysis of this board has found the move already: the running one has reported it
    // (see awaitMove), and one that has returned has left its result.
    const bool running = deep.thread().busy() && !deep.thread().finished();
    const SearchResult result = !analysing ? search(board.value_or(Board()), false, false)
                                : running  ? deepReport.latest()
                                           : analysis;
    if (result.move) {
        out.writeLine("Hint: " + result.move->toText(board.value_or(Board())));
    }
}

void WinBoardOstrel::startGame() {
    board.emplace();
    history.clear();
}

void WinBoardOstrel::setUp(const FenReader::Result& position, std::string_view fen) {
    if (!position.board) {
        // The refused FEN is quoted: pychess stops an analysis with "setboard" of an empty board
        // and shows every refusal but that one's, which it knows by its FEN.
        out.writeLine("tellusererror Illegal position" +
                      (fen.empty() ? std::string() : ": " + ReplyText::echo(fen)));
        if (commentLines) {
            out.writeLine("# " + position.error);
        }
        return;
    }
    board = *position.board;
    history.clear();
    halfmoveClock = position.halfmoveClock;
    writeIdentity();
    analyseAfterChange();
}

void WinBoardOstrel::ping(std::string_view number, std::string_view text) {
    // Every line before this one has been handled, its search included: the reply may go.
    // A number, as GUIs send, is repeated as it came.
    if (LineText::readInteger(number)) {
        out.writeLine("pong " + std::string(number));
    } else {
        refuse("ping needs a number", text);
    }
}

void WinBoardOstrel::setDepth(std::string_view plies, std::string_view text) {
    const std::optional<std::int64_t> n = LineText::readInteger(plies);
    if (!n || *n < 1) {
        refuse("sd needs a whole number of 1 or more", text);
        return;
    }
    // The four-ply search goes no deeper; a deeper one is the deep search's.
    depth = static_cast<int>(std::min<std::int64_t>(*n, DeepSearch::MAX_DEPTH));
    depthLimited = true;
}

bool WinBoardOstrel::processClock(std::string_view word, std::string_view rest,
                                  std::string_view text) {
    const std::vector<std::string_view> args = LineText::words(rest);
    if (word == "level") {
        const std::optional<Level> level = readLevel(args);
        if (!level) {
            refuse("level needs moves, minutes[:seconds] and an increment in seconds", text);
            return true;
        }
        movesPerControl = level->moves;
        baseTime = level->base;
        increment = level->increment;
        moveTime.reset();
        ownTime.reset();
    } else if (word == "st") {
        const std::optional<std::int64_t> ms =
            args.size() == 1 ? milliseconds(args[0]) : std::nullopt;
        if (!ms || *ms == 0) {
            refuse("st needs the seconds of a move", text);
            return true;
        }
        moveTime = *ms;
    } else if (word == "time" || word == "otim") {
        const std::optional<std::int64_t> centiseconds =
            args.size() == 1 ? LineText::readInteger(args[0]) : std::nullopt;
        if (!centiseconds) {
            refuse(std::string(word) + " needs the clock in centiseconds", text);
            return true;
        }
        // The opponent's clock plays no part in the engine's time.
        if (word == "time") {
            ownTime = std::max<std::int64_t>(0, *centiseconds) * 10;
        }
    } else if (word == "memory") {
        const std::optional<std::int64_t> mib =
            args.size() == 1 ? LineText::readInteger(args[0]) : std::nullopt;
        if (!mib || *mib < 1) {
            refuse("memory needs the MB to use", text);
            return true;
        }
        deep.strategy().setMemory(static_cast<std::size_t>(std::min<std::int64_t>(*mib, 1 << 20)));
    } else if (word == "option") {
        setOption(rest, text);
    } else {
        return false;
    }
    return true;
}

void WinBoardOstrel::setOption(std::string_view setting, std::string_view text) {
    // NAME=VALUE, or a NAME alone (a button's); blanks around either are allowed.
    const std::size_t equals = setting.find('=');
    const std::string_view name = LineText::trim(setting.substr(0, equals));
    if (name.empty()) {
        refuse("option needs NAME=VALUE", text);
        return;
    }
    if (name != DeepSession::OPTION) {
        refuse("unknown option " + ReplyText::echo(name) + ", the one option is " +
                   std::string(DeepSession::OPTION),
               text);
        return;
    }
    const std::optional<bool> choice =
        equals == std::string_view::npos
            ? std::nullopt
            : DeepSession::readChoice(LineText::trim(setting.substr(equals + 1)));
    if (!choice) {
        refuse("option Search takes classic or deep", text);
        return;
    }
    deep.choose(*choice);
}

void WinBoardOstrel::handshake(std::string_view version) {
    // Protocol version 1 knows no features: the engine then stays silent, as ever.
    if (!isVersionTwoOrLater(LineText::splitFirstWord(version).first)) {
        return;
    }
    out.writeLine(featureLine(deep.isChosen()));
    protocolTwo = true;
    clockHonoured = true;
    setCommentLines(true);
}

void WinBoardOstrel::setCommentLines(bool on) {
    commentLines = on;
}

void WinBoardOstrel::takeBack(std::size_t moves, std::string_view text) {
    const std::optional<Board> before = board ? history.takeBack(moves) : std::nullopt;
    if (!before) {
        refuse("not enough moves to take back", text);
        return;
    }
    // The board taken back to is a board of its own, and so has an identity number of its own.
    board = *before;
    writeIdentity();
    analyseAfterChange();
}

bool WinBoardOstrel::processEdit(std::string_view text) {
    if (text == ".") {
        const FenReader::Result position = editor->finish();
        editor.reset();
        setUp(position);
        return true;
    }
    if (editor->apply(text)) {
        return true;
    }
    if (contains(text, "quit")) {
        return false;
    }
    const auto [word, rest] = LineText::splitFirstWord(text);
    if (word == "ping") {
        ping(rest, text);
        return true;
    }
    refuse("not an edit command, \".\" ends edit mode", text);
    return true;
}

void WinBoardOstrel::refuse(std::string_view reason, std::string_view text) {
    out.writeLine(ReplyText::error(reason, ReplyText::echo(text)));
}

void WinBoardOstrel::writeIdentity() {
    out.writeLine((commentLines ? "# " : "") + decimal(board->hashCode()));
}

void WinBoardOstrel::refuseLongLine(std::string_view start, std::string_view /*firstWord*/) {
    out.writeLine(ReplyText::error("line too long", ReplyText::echoCut(LineText::trim(start))));
}

void WinBoardOstrel::writeDiagnostic(std::string_view text) {
    out.writeLine(text);
}

}  // namespace ostrel
