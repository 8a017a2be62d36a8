// Long sessions with the real engine: a thousand searches in a row, a 300-ply game in force mode
// and 400 UCI searches keep the process alive, its board in step with the game, its node count
// rising and its memory flat; SIGINT during searches ends nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/EngineProcess.h"
#include "support/OutputLines.h"
#include "support/RandomBoards.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Resident memory may grow by this much over a whole session: room for the allocator's and the
// stack's first touches, far below what keeping anything per move or per search would add.
constexpr long MAX_GROWTH_KIB = 1024;

// Hands out the engine's output one CR LF line at a time.
class LineReader {
  public:
    explicit LineReader(EngineSession& engine) : engine(engine) {}

    std::optional<std::string> next(std::chrono::milliseconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::string& output = engine.waitForLines(0, 0ms);
            const std::size_t end = output.find("\r\n", pos);
            if (end != std::string::npos) {
                std::string line = output.substr(pos, end - pos);
                pos = end + 2;
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            engine.waitForLines(1, left);
        }
    }

  private:
    EngineSession& engine;
    std::size_t pos = 0;
};

// Prints the board and checks it is the one the test has followed.
void expectPrintedBoard(EngineSession& engine, LineReader& lines, const Board& board) {
    engine.send("print\n");
    const std::optional<std::string> printed = lines.next();
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(*printed, board.toString());
}

// Asks for a search on the engine's board, which must be `board`. Checks the node count line
// (rising over `lastCount`) and the reply; plays a move on `board`. True when it moved.
bool searchOnce(EngineSession& engine, LineReader& lines, Board& board, std::uint64_t& lastCount) {
    engine.send("go\n");
    const std::optional<std::string> count = lines.next();
    if (!count || !isDecimal(*count)) {
        ADD_FAILURE() << "no node count line, got " << count.value_or("nothing");
        return false;
    }
    const std::uint64_t nodes = std::stoull(*count);
    EXPECT_GT(nodes, lastCount);
    lastCount = nodes;
    const std::optional<std::string> reply = lines.next();
    if (!reply) {
        ADD_FAILURE() << "no reply after the node count";
        return false;
    }
    if (*reply == "resign") {
        // The result line follows, for the side that resigned.
        const std::optional<std::string> result = lines.next();
        EXPECT_EQ(result.value_or("nothing"),
                  board.getWhiteToMove() ? "0-1 {White resigns}" : "1-0 {Black resigns}");
        return false;
    }
    if (reply->rfind("move ", 0) != 0) {
        ADD_FAILURE() << "unexpected reply " << *reply;
        return false;
    }
    const Move move(reply->substr(5), board);
    AdvancedMoveValidator validator;
    EXPECT_TRUE(validator.isValid(board, move)) << *reply << " on\n" << board.toString();
    board = board.applyMove(move);
    const std::optional<std::string> id = lines.next();
    EXPECT_TRUE(id && isDecimal(*id)) << id.value_or("nothing");
    return true;
}

void reportMemory(const char* session, long start, long end) {
    std::cout << session << ": VmRSS " << start << " KiB at the start, " << end
              << " KiB at the end, growth " << end - start << " KiB" << std::endl;
    testing::Test::RecordProperty("rss_start_kib", std::to_string(start));
    testing::Test::RecordProperty("rss_end_kib", std::to_string(end));
}

// Played in force mode at the start of a game before the searches take over: nothing, and the
// two quick mates, which the engine completes and whose loser then resigns.
const std::vector<std::vector<std::string>> OPENINGS = {
    {},
    {"f2f3", "e7e5", "g2g4"},
    {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"},
};

// Self-play from the initial position settles into a repetition; a GUI would adjudicate it a
// draw, and the test starts a new game after this many plies.
constexpr int MAX_GAME_PLIES = 150;

// Starts a game: "new", then the opening in force mode, each move answered by an identity number.
void startGame(EngineSession& engine, LineReader& lines, Board& board,
               const std::vector<std::string>& opening) {
    engine.send("new\n");
    board = Board();
    if (opening.empty()) {
        return;
    }
    engine.send("force\n");
    for (const std::string& text : opening) {
        engine.send(text + "\n");
        board = board.applyMove(Move(text, board));
        const std::optional<std::string> id = lines.next();
        EXPECT_TRUE(id && isDecimal(*id)) << "after " << text;
    }
}

TEST(LongSession, ThousandSearchesWithNewAfterEachResign) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    LineReader lines(engine);
    Board board;
    int games = 1;
    int resigns = 0;
    int plies = 0;
    startGame(engine, lines, board, OPENINGS[0]);
    std::uint64_t lastCount = 0;
    long rssStart = -1;
    for (int i = 0; i < 1000; ++i) {
        // The first searches touch the memory every later one reuses.
        if (i == 10) {
            rssStart = memoryKiB(engine.pid(), "VmRSS");
        }
        const bool moved = searchOnce(engine, lines, board, lastCount);
        ASSERT_FALSE(HasFailure()) << "at search " << i;
        resigns += moved ? 0 : 1;
        if (!moved || ++plies == MAX_GAME_PLIES) {
            startGame(engine, lines, board, OPENINGS[games % OPENINGS.size()]);
            ++games;
            plies = 0;
        }
    }
    expectPrintedBoard(engine, lines, board);
    const long rssEnd = memoryKiB(engine.pid(), "VmRSS");
    std::cout << "1000 searches over " << games << " games, " << resigns
              << " ended by resigning, last node count " << lastCount << std::endl;
    reportMemory("1000 searches", rssStart, rssEnd);
    EXPECT_GT(resigns, 0);
    ASSERT_GT(rssStart, 0);
    EXPECT_LT(rssEnd - rssStart, MAX_GROWTH_KIB);
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.exitStatus, 0);
}

TEST(LongSession, ThreeHundredPliesInForceMode) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    LineReader lines(engine);
    // One search first: the engine's constant tables come in from its program file as they are
    // first read, which is no growth.
    engine.send("new\n");
    Board board;
    std::uint64_t lastCount = 0;
    ASSERT_TRUE(searchOnce(engine, lines, board, lastCount));
    engine.send("new\nforce\n");
    board = Board();
    expectPrintedBoard(engine, lines, board);
    const long rssStart = memoryKiB(engine.pid(), "VmRSS");

    // Random valid moves from a fixed seed.
    RandomBoards random(20240611);
    std::string lastId;
    int games = 1;
    for (int ply = 0; ply < 300; ++ply) {
        const std::optional<Move> chosen = random.validMove(board);
        if (!chosen) {
            engine.send("new\nforce\n");
            board = Board();
            ++games;
            continue;
        }
        std::string text = chosen->toString();
        // Promotions name a random piece, as a GUI's under-promotions would.
        const int piece = board.getFigure(chosen->getFrom());
        const int row = chosen->getTo() / Board::LEN;
        if ((piece == Figure::WP && row == 7) || (piece == Figure::BP && row == 0)) {
            text += "qrbn"[random.below(4)];
        }
        engine.send(text + "\n");
        board = board.applyMove(Move(text, board));
        const std::optional<std::string> id = lines.next();
        ASSERT_TRUE(id && isDecimal(*id)) << "after " << text << " at ply " << ply;
        EXPECT_NE(*id, lastId);
        lastId = *id;
    }
    expectPrintedBoard(engine, lines, board);
    // Out of force mode the engine searches the board the game reached.
    searchOnce(engine, lines, board, lastCount);
    expectPrintedBoard(engine, lines, board);

    const long rssEnd = memoryKiB(engine.pid(), "VmRSS");
    std::cout << "300 plies over " << games << " games" << std::endl;
    reportMemory("300 plies in force mode", rssStart, rssEnd);
    ASSERT_GT(rssStart, 0);
    EXPECT_LT(rssEnd - rssStart, MAX_GROWTH_KIB);
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.exitStatus, 0);
}

// Reads a UCI search's reply: one "info" line, then "bestmove". Checks the move against the
// validator on `board` and plays it there; returns its text, or none when the engine had no
// move ("0000").
std::optional<std::string> uciSearchOnce(LineReader& lines, Board& board) {
    const std::optional<std::string> info = lines.next();
    if (!info || !info->starts_with("info depth 4 score ")) {
        ADD_FAILURE() << "no info line, got " << info.value_or("nothing");
        return std::nullopt;
    }
    const std::optional<std::string> best = lines.next();
    if (!best || !best->starts_with("bestmove ")) {
        ADD_FAILURE() << "no bestmove line, got " << best.value_or("nothing");
        return std::nullopt;
    }
    const std::string text = best->substr(std::string_view("bestmove ").size());
    AdvancedMoveValidator validator;
    if (text == "0000") {
        for (const Move move : MoveGenerator().generateMoves(board)) {
            EXPECT_FALSE(validator.isValid(board, move)) << "0000 with " << move.toString();
        }
        return std::nullopt;
    }
    const Move move(text, board);
    EXPECT_TRUE(validator.isValid(board, move)) << *best << " on\n" << board.toString();
    board = board.applyMove(move);
    return text;
}

// A UCI GUI's session: each ply sets the whole game with "position startpos moves ..." and
// asks "go"; every tenth ply a bad line comes first and gets one "info string" reply, and
// "isready" is answered. No bare number ever appears, and memory stays flat.
TEST(LongSession, UciGamesWithBadLinesBetween) {
    TempDir tmp;
    // Every search here frees a few KiB of received text, which AddressSanitizer's quarantine
    // (when the engine is built with it) would keep and count as resident; without a
    // quarantine the figure is the engine's own. A build without the sanitizer ignores this.
    EngineSession engine(OSTREL_ENGINE_PATH,
                         {tmp.tmpdirEnv(), "ASAN_OPTIONS=quarantine_size_mb=0"});
    LineReader lines(engine);
    engine.send("uci\n");
    for (const char* expected :
         {"id name ", "id author ", "option name Search ", "option name Hash ", "uciok"}) {
        const std::optional<std::string> line = lines.next();
        ASSERT_TRUE(line && line->starts_with(expected)) << line.value_or("nothing");
    }
    const std::vector<std::string> badLines = {std::string("\0\0gox\0", 6),
                                               "\xff\xfe\x01",
                                               "stop now",
                                               "position startpos moves z9z9",
                                               "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
                                               std::string(70000, 'p'),
                                               "setoption"};
    Board board;
    std::string moves;
    int games = 1;
    int plies = 0;
    long rssStart = -1;
    for (int i = 0; i < 400; ++i) {
        // The first game's ever longer lines touch the memory the later games reuse.
        if (games == 2 && rssStart < 0) {
            rssStart = memoryKiB(engine.pid(), "VmRSS");
        }
        if (i % 10 == 0) {
            engine.send(badLines[static_cast<std::size_t>(i / 10) % badLines.size()] + "\n");
            const std::optional<std::string> reply = lines.next();
            ASSERT_TRUE(reply && reply->starts_with("info string ")) << reply.value_or("nothing");
            engine.send("isready\n");
            ASSERT_EQ(lines.next(), "readyok");
        }
        engine.send("position startpos moves" + moves + "\ngo\n");
        const Board before = board;
        const std::optional<std::string> played = uciSearchOnce(lines, board);
        ASSERT_FALSE(HasFailure()) << "at search " << i << " on\n" << before.toString();
        if (played && ++plies < MAX_GAME_PLIES) {
            moves += " " + *played;
        } else {
            engine.send("ucinewgame\n");
            board = Board();
            moves.clear();
            plies = 0;
            ++games;
        }
    }
    const long rssEnd = memoryKiB(engine.pid(), "VmRSS");
    std::cout << "400 UCI searches over " << games << " games" << std::endl;
    reportMemory("400 UCI searches", rssStart, rssEnd);
    ASSERT_GT(rssStart, 0);
    EXPECT_LT(rssEnd - rssStart, MAX_GROWTH_KIB);
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.exitStatus, 0);
    for (const std::string& line : splitCrLf(end.out)) {
        EXPECT_FALSE(isDecimal(line)) << line;
    }
}

// xboard interrupts an engine before each opponent move; signals that land while the engine
// searches must neither end it nor lose a reply.
// A line of 16 MiB streams through the engine: its peak memory grows by less than 4 MiB (keeping
// the line would take 16 MiB at least), the whole line reaches the log, and the line gets one
// reply and changes nothing.
TEST(LongSession, LineOfSixteenMegabytesKeepsPeakMemoryFlat) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    LineReader lines(engine);
    engine.send("new\nprint\n");
    ASSERT_EQ(lines.next(), Board().toString());
    const long peakBefore = memoryKiB(engine.pid(), "VmHWM");
    ASSERT_GT(peakBefore, 0);

    const std::string chunk(1 << 20, 'x');
    constexpr int CHUNKS = 16;
    engine.send("e2e4");
    for (int i = 0; i < CHUNKS; ++i) {
        engine.send(chunk);
    }
    engine.send("\nprint\n");
    EXPECT_EQ(lines.next(), "Error (line too long): e2e4" + std::string(76, 'x') + "...");
    EXPECT_EQ(lines.next(), Board().toString());
    const long peakAfter = memoryKiB(engine.pid(), "VmHWM");
    std::cout << "16 MiB line: VmHWM " << peakBefore << " KiB before, " << peakAfter << " KiB after"
              << std::endl;
    RecordProperty("hwm_before_kib", std::to_string(peakBefore));
    RecordProperty("hwm_after_kib", std::to_string(peakAfter));
    EXPECT_LT(peakAfter - peakBefore, 4096);

    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.exitStatus, 0);
    const std::string log = readFile(tmp.logPath());
    std::string lineLogged = "e2e4";
    for (int i = 0; i < CHUNKS; ++i) {
        lineLogged += chunk;
    }
    EXPECT_TRUE(log.ends_with("new\n\r\nprint\n\r\n" + lineLogged + "\n\r\nprint\n\r\n"))
        << log.size() << " bytes logged";
}

TEST(LongSession, SigintDuringSearchesEndsNothing) {
    TempDir tmp;
    EngineSession engine(OSTREL_ENGINE_PATH, {tmp.tmpdirEnv()});
    // Once "print" is answered, the engine is past start-up and ignores SIGINT.
    engine.send("new\nprint\n");
    ASSERT_NE(engine.waitForLines(1, 30s).find("\n\r\n"), std::string::npos);
    const std::size_t printedSoFar = engine.waitForLines(0, 0ms).size();

    constexpr int SEARCHES = 60;
    std::string batch;
    for (int i = 0; i < SEARCHES; ++i) {
        batch += "go\n";
    }
    engine.send(batch + "print\n");
    int signalsWhileBusy = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string& output = engine.waitForLines(0, 0ms);
        if (output.find("\n\r\n", printedSoFar) != std::string::npos) {
            break;
        }
        ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
        ++signalsWhileBusy;
        engine.waitForLines(1, 2ms);
    }
    const ProcessResult end = engine.finish();
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_GT(signalsWhileBusy, 5);
    int replies = 0;
    for (const std::string& line : splitCrLf(end.out.substr(printedSoFar))) {
        if (line == "resign" || line.rfind("move ", 0) == 0) {
            ++replies;
        }
    }
    EXPECT_EQ(replies, SEARCHES);
    std::cout << signalsWhileBusy << " SIGINTs sent during " << SEARCHES << " searches"
              << std::endl;
}

}  // namespace
}  // namespace ostrel::test
