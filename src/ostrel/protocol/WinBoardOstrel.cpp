#include "ostrel/protocol/WinBoardOstrel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ostrel/Version.h"
#include "ostrel/board/Move.h"
#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"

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
std::string featureLine() {
    return std::string("feature myname=\"ostrel ") + std::string(VERSION) +
           "\" ping=1 setboard=1 usermove=0 san=0 time=0 draw=0 sigint=0 sigterm=0 reuse=1 "
           "analyze=1 colors=0 name=0 playother=0 debug=1 variants=\"normal\" done=1";
}

}  // namespace

WinBoardOstrel::WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out)
    : strategy(std::move(strategy)), out(out), thinking(ThinkingLines::Form::XBOARD, out) {
    this->strategy->setThinkingOutput(&thinking);
}

bool WinBoardOstrel::process(std::string_view line) {
    const std::string_view text = LineText::trim(line);
    if (text.empty()) {
        return true;
    }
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
        out.writeLine("Error (unknown command): " + ReplyText::echo(text));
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
    request.depth = forGame ? depth : SearchRequest::DEFAULT_DEPTH;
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
    // Thinking lines are new to protocol version 2: a session without it stays as it always was.
    const SearchResult result = search(*board, true, post && protocolTwo);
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
    } else if (word == "sd" && protocolTwo) {
        setDepth(rest, text);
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
        out.writeLine(thinking.statLine(*board, analysis));
    } else {
        return false;
    }
    return true;
}

void WinBoardOstrel::analyse() {
    analysis = search(*board, false, true);
}

void WinBoardOstrel::analyseAfterChange() {
    if (analysing) {
        analyse();
    }
}

void WinBoardOstrel::hint() {
    // An analysis of this board has found the move already.
    const SearchResult result =
        analysing ? analysis : search(board.value_or(Board()), false, false);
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
    writeIdentity();
    analyseAfterChange();
}

void WinBoardOstrel::ping(std::string_view number, std::string_view text) {
    // Every line before this one has been handled, its search included: the reply may go.
    // A number, as GUIs send, is repeated as it came.
    if (LineText::readInteger(number)) {
        out.writeLine("pong " + std::string(number));
    } else {
        out.writeLine("Error (ping needs a number): " + ReplyText::echo(text));
    }
}

void WinBoardOstrel::setDepth(std::string_view plies, std::string_view text) {
    const std::optional<std::int64_t> n = LineText::readInteger(plies);
    if (!n || *n < 1) {
        out.writeLine("Error (sd needs a whole number of 1 or more): " + ReplyText::echo(text));
        return;
    }
    // Deeper than the default is not offered yet.
    depth = static_cast<int>(std::min<std::int64_t>(*n, SearchRequest::DEFAULT_DEPTH));
}

void WinBoardOstrel::handshake(std::string_view version) {
    // Protocol version 1 knows no features: the engine then stays silent, as ever.
    if (!isVersionTwoOrLater(LineText::splitFirstWord(version).first)) {
        return;
    }
    out.writeLine(featureLine());
    protocolTwo = true;
    setCommentLines(true);
}

void WinBoardOstrel::setCommentLines(bool on) {
    commentLines = on;
}

void WinBoardOstrel::takeBack(std::size_t moves, std::string_view text) {
    const std::optional<Board> before = board ? history.takeBack(moves) : std::nullopt;
    if (!before) {
        out.writeLine("Error (not enough moves to take back): " + ReplyText::echo(text));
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
    out.writeLine("Error (not an edit command, \".\" ends edit mode): " + ReplyText::echo(text));
    return true;
}

void WinBoardOstrel::writeIdentity() {
    out.writeLine((commentLines ? "# " : "") + decimal(board->hashCode()));
}

void WinBoardOstrel::refuseLongLine(std::string_view start, std::string_view /*firstWord*/) {
    out.writeLine("Error (line too long): " + ReplyText::echoCut(LineText::trim(start)));
}

void WinBoardOstrel::writeDiagnostic(std::string_view text) {
    out.writeLine(text);
}

}  // namespace ostrel
