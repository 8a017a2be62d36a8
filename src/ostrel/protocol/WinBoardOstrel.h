#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/io/LineWriter.h"
#include "ostrel/protocol/DeepSession.h"
#include "ostrel/protocol/FenReader.h"
#include "ostrel/protocol/GameHistory.h"
#include "ostrel/protocol/LatestReport.h"
#include "ostrel/protocol/LineHandler.h"
#include "ostrel/protocol/PositionEditor.h"
#include "ostrel/protocol/ThinkingLines.h"
#include "ostrel/rules/FullRules.h"
#include "ostrel/search/Strategy.h"

namespace ostrel {

// The engine side of the WinBoard protocol: reads command lines, keeps its board in step with
// the game, asks its strategy for the engine's moves and writes the replies.
//
// A line whose first word is "protover", "ping", "setboard", "edit", "undo" or "remove" is
// that command (and "rejected debug" turns the debug comments off). Otherwise a line that holds
// any keyword is a command; any other non-empty line is taken for the opponent's move and
// applied unchecked. Of the keyword commands seven act; the other keywords only keep their
// lines from being taken for moves. A move or "go" before any board is set up plays on the
// initial position.
//
// After "protover" 2 or later the engine declares its features, debug comments and analysis
// among them: from then on its identity-number and node-count lines start with "# ", "sd N" sets
// the depth of its searches (at most the default four plies) until the next "new", where its
// rules leave no move but an en passant capture is legal it plays that capture, "post" shows its
// thinking before every move, "analyze" searches every position of the game without playing,
// and "hint" names the move it would play. Without the handshake "post", "analyze" and "hint"
// stay silent, as they always were.
class WinBoardOstrel final : public LineHandler {
  public:
    // Matched as substrings anywhere in a line, case-sensitively. "name X" and "ics HOSTNAME"
    // match only that whole text; "post" stands twice.
    static constexpr std::array<std::string_view, 47> KEYWORDS{
        "xboard", "protover", "accepted",     "rejected",  "new",   "variant",  "quit",
        "random", "force",    "go",           "playother", "white", "black",    "level",
        "st",     "sd",       "nps",          "time",      "otim",  "usermove", "?",
        "ping",   "draw",     "result",       "setboard",  "edit",  "hint",     "bk",
        "undo",   "remove",   "hard",         "easy",      "post",  "nopost",   "analyze",
        "name X", "rating",   "ics HOSTNAME", "computer",  "pause", "resume",   "memory",
        "cores",  "egtpath",  "option",       "post",      "print"};

    // `deep`: the deep search, or null for the engine's own; `deepChosen`: it plays from the
    // start, as --search=deep asks, and the clock and "sd" are honoured without the handshake.
    WinBoardOstrel(std::unique_ptr<Strategy> strategy, std::ostream& out,
                   std::unique_ptr<Strategy> deep = nullptr, bool deepChosen = false);

    bool process(std::string_view line) override;
    // Answered with one "Error (line too long)" line.
    void refuseLongLine(std::string_view start, std::string_view firstWord) override;
    // A diagnostic is written as it stands.
    void writeDiagnostic(std::string_view text) override;
    // Ends a deep search still thinking, without its move.
    void finish() override;

    const std::optional<Board>& getBoard() const { return board; }
    bool getForceModeOn() const { return forceModeOn; }
    bool getEditing() const { return editor.has_value(); }
    // "post" or "nopost", whichever came last.
    bool getPost() const { return post; }
    bool getAnalysing() const { return analysing; }

  private:
    // A line, once a search thinking meanwhile has been dealt with; false when the engine is
    // to end.
    bool processLine(std::string_view text);
    // The commands known by their first word; false for any other line.
    bool processFirstWord(std::string_view text);
    // Applies the opponent's move and answers it unless in force mode; a text that is no
    // readable move is answered as an unknown command.
    void processMove(std::string_view text);
    // Searches the root for the game (its move, its count) or not (analysis and hint), writing
    // its thinking lines when `shown`.
    SearchResult search(const Board& root, bool forGame, bool shown);
    // Asks the strategy for the engine's move, writes it (or "resign") and plays it; the deep
    // search thinks on its own thread and plays its move from there.
    void makeMove();
    // Writes the node count and the search's move (or "resign"), and plays it.
    void playResult(const SearchResult& result);
    // Whether the deep search plays the game's move: when chosen, or for "sd" beyond four.
    bool usesDeep() const { return deep.isChosen() || depth > SearchRequest::DEFAULT_DEPTH; }
    // Starts the deep search on the board: for the game's move, or for analysis until stopped.
    void startDeep(bool analysis);
    // The game's clock for the engine's next move, from level, st and time.
    TimeRules::Clock gameClock() const;
    // What a line that comes while the deep search thinks does first. Handled at once (true):
    // in analysis ".", "hint" and "ping"; "?" moves now; in a game search "ping", "hint",
    // "option", "memory" and a line that is no command are held and handled after the move,
    // in their order, while reading goes on. Lines that leave the search as it is (post, time,
    // level, ...) are then handled as ever while it thinks; any other line ends it without its
    // move first.
    bool whileSearching(std::string_view text);
    // Holds a line for after the engine's move (true); false when that move is made already,
    // the search over, and the line is to be handled as ever.
    bool hold(std::string_view text);
    // Once the deep search has moved (or been abandoned), on its thread: marks it over and
    // handles the lines held meanwhile.
    void handleHeldLines();
    // Makes the search thinking now move at once, and waits until it has.
    void moveNow();
    // Whether a line held is no command, and so waits for the engine's move.
    bool owesAMove();
    // Ends the deep search, its move or analysis unused; a held line that is owed the
    // engine's move gets it first.
    void abandonSearch();
    // level, st, time, otim, memory and option: false for any other line.
    bool processClock(std::string_view word, std::string_view rest, std::string_view text);
    // "option NAME=VALUE" for the one option the engine declares, Search; any other option or
    // a form that does not read is refused and changes nothing. `text` is the whole line.
    void setOption(std::string_view setting, std::string_view text);
    // "analyze", "hint", and in analysis mode "exit" and "."; false for any other line.
    bool processAnalysis(std::string_view text);
    // Searches the board for analysis: its thinking lines, no move.
    void analyse();
    // After a change of the board: analyses it again in analysis mode.
    void analyseAfterChange();
    // Answers "hint" with the move the engine would play on the board, if any.
    void hint();
    // The initial position, White to move, as the game's start.
    void startGame();
    // Makes a position read the game's start and writes its identity number; or, for a
    // position refused, says so and changes nothing.
    // `fen`: the text of "setboard", quoted in the refusal; empty for an edit.
    void setUp(const FenReader::Result& position, std::string_view fen = {});
    // Answers "ping N" with "pong N"; `text` is the whole line, quoted when N is no number.
    void ping(std::string_view number, std::string_view text);
    // "sd N" after the handshake: the following searches of the game go min(N, 4) plies deep;
    // `text` is quoted when N is no whole number of 1 or more.
    void setDepth(std::string_view plies, std::string_view text);
    // Declares the features for a protocol version of 2 or later.
    void handshake(std::string_view version);
    // Whether the identity numbers and the node counts go out as debug comments.
    void setCommentLines(bool on);
    // Goes back to the board before the last `moves` moves; `text` is quoted when there are
    // fewer.
    void takeBack(std::size_t moves, std::string_view text);
    // A line in edit mode; false when the engine is to end.
    bool processEdit(std::string_view text);
    // Refuses a line that changes nothing: "Error (REASON): TEXT", the text quoted.
    void refuse(std::string_view reason, std::string_view text);
    // The identity number of the board, as a debug comment when those are on.
    void writeIdentity();

    std::optional<Board> board;
    std::unique_ptr<Strategy> strategy;
    LineWriter out;
    bool forceModeOn = false;
    // The boards before the moves since the game's start, for "undo" and "remove".
    GameHistory history;
    // The position being set up, while in edit mode.
    std::optional<PositionEditor> editor;
    // Whether identity-number and node-count lines go out as debug comments.
    bool commentLines = false;
    // The nodes of the game's searches since the engine started, over all games: the node count
    // line after every search.
    std::uint64_t gameNodes = 0;
    // Whether the GUI spoke protocol 2 or later: the engine then plays the en passant capture
    // its rules do not know where it is the only legal move, instead of resigning.
    bool protocolTwo = false;
    // The plies of the engine's searches: 4 unless "sd" asked for fewer, until the next "new".
    int depth = SearchRequest::DEFAULT_DEPTH;
    // Whether "sd" set it.
    bool depthLimited = false;
    FullRules rules;
    // "post": the game's searches show their thinking (after the handshake).
    bool post = false;
    // Analysis mode, and its last search.
    bool analysing = false;
    SearchResult analysis;
    ThinkingLines thinking;
    // Held by the driver's thread while it handles a line, and by the deep search's while it
    // plays its move.
    std::recursive_mutex state;
    // The deep search's thinking lines, written on its thread, and its latest report.
    ThinkingLines deepThinking;
    LatestReport deepReport;
    // Whether the line being handled ended a running analysis.
    bool analysisEnded = false;
    // Whether level, st, time, sd and the like reach the search: after the handshake, or in
    // any session started with --search=deep.
    bool clockHonoured = false;
    // "level MPS BASE INC": the moves of a control (0 for the whole game), its time and the
    // increment, in milliseconds; "st": the time of a move; "time": the engine's clock.
    int movesPerControl = 0;
    std::optional<std::int64_t> baseTime;
    std::int64_t increment = 0;
    std::optional<std::int64_t> moveTime;
    std::optional<std::int64_t> ownTime;
    // The FEN's half-move clock of the game's start, for the fifty-move rule.
    int halfmoveClock = 0;
    // The lines that came while the deep search thought on the engine's move and wait for it
    // (see whileSearching); whether that search is over, its move played or abandoned; and how
    // many game and analysis searches have ended.
    std::deque<std::string> held;
    bool searchOver = true;
    std::uint64_t searchesEnded = 0;
    // Last, so that it goes first: its thread is stopped before anything it uses goes.
    DeepSession deep;
};

}  // namespace ostrel
