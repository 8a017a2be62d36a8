#include "fuzz/DriverHarness.h"

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "ostrel/board/Figure.h"
#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/search/DeepStrategy.h"
#include "support/OutputLines.h"

namespace ostrel::fuzz {

namespace {

// The protocols write the promotion piece; the engine only ever promotes to a queen.
std::string moveText(const Board& board, const Move& move) {
    return move.toString() + (board.promotes(move) ? "q" : "");
}

// The lines of the output that start with the prefix.
std::vector<std::string> linesStarting(const std::string& output, std::string_view prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : test::splitCrLf(output)) {
        if (line.starts_with(prefix)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The WinBoard driver writes "move " for every move the search returned, in order; for none,
// nothing, or after the handshake the en passant capture that is the only legal move.
bool winBoardMovesMatch(const std::string& output,
                        const std::vector<std::optional<std::string>>& moves) {
    const std::vector<std::string> written = linesStarting(output, "move ");
    std::size_t next = 0;
    for (const std::optional<std::string>& move : moves) {
        if (!move) {
            continue;
        }
        while (next < written.size() && written[next] != "move " + *move) {
            ++next;
        }
        if (next == written.size()) {
            return false;
        }
        ++next;
    }
    return written.size() <= moves.size();
}

// The UCI driver writes an "info depth" line for every search, in order, the last before its
// "bestmove" line the result's, whose principal variation starts with the search's move when
// it returned one; the deep search writes one for each depth before. ("go" without a position
// writes a "bestmove" line but searches nothing.)
bool uciMovesMatch(const std::string& output,
                   const std::vector<std::optional<std::string>>& moves) {
    std::vector<std::string> written;
    std::optional<std::string> last;
    for (const std::string& line : test::splitCrLf(output)) {
        if (line.starts_with("info depth ")) {
            last = line;
        } else if (line.starts_with("bestmove ") && last) {
            written.push_back(*last);
            last.reset();
        }
    }
    // A search held at the end of the session has its line and no bestmove.
    if (last) {
        written.push_back(*last);
    }
    if (written.size() > moves.size() || written.size() + 1 < moves.size()) {
        return false;
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!moves[i]) {
            continue;
        }
        const std::size_t pv = written[i].find(" pv ");
        if (pv == std::string::npos ||
            !(written[i].substr(pv + 4) + " ").starts_with(*moves[i] + " ")) {
            return false;
        }
    }
    return true;
}

// A UCI GUI takes any other line for an error: the WinBoard session's bare numbers must never
// appear in a UCI session.
bool isUciLine(std::string_view line) {
    for (const std::string_view start : {"id name ", "id author ", "info ", "bestmove "}) {
        if (line.starts_with(start)) {
            return true;
        }
    }
    return line.starts_with("option name ") || line == "uciok" || line == "readyok";
}

void checkFinalBoard(const Board& board, const FaultSink& sink) {
    if (const std::string broken = checkBoardConsistency(board); !broken.empty()) {
        sink("the driver's final board is inconsistent: " + broken + "\n" + board.toString());
    }
}

}  // namespace

CheckingStrategy::CheckingStrategy(std::unique_ptr<Strategy> inner, FaultSink sink,
                                   std::vector<std::optional<std::string>>* record)
    : inner(std::move(inner)), sink(std::move(sink)), record(record ? record : &moves) {}

SearchResult CheckingStrategy::search(const Board& board, const SearchRequest& request) {
    if (const std::string broken = checkBoardConsistency(board); !broken.empty()) {
        sink("board handed to the search is inconsistent: " + broken + "\n" + board.toString());
    }
    // Only the game's own searches answer with a move line.
    const auto record = [&](const std::optional<std::string>& move) {
        if (request.forGame) {
            this->record->push_back(move);
        }
    };
    if (searches == SEARCH_BUDGET) {
        record(std::nullopt);
        return {};
    }
    ++searches;
    inner->setThinkingOutput(getThinkingOutput());
    inner->setThinkingOutputOn(getThinkingOutputOn());
    const SearchResult result = inner->search(board, request);
    if (!result.move) {
        record(std::nullopt);
        return result;
    }
    // The deep search plays en passant too: every legal move is valid here.
    if (!validator.isLegal(board, *result.move)) {
        sink("the search returned " + result.move->toString() + ", which is not valid on\n" +
             board.toString() + (board.getWhiteToMove() ? "white" : "black") + " to move");
    } else {
        checkLine(board, result);
    }
    record(moveText(board, *result.move));
    return result;
}

void CheckingStrategy::checkLine(const Board& board, const SearchResult& result) {
    if (result.pv.empty() || !result.pv[0].equals(*result.move)) {
        sink("the line of the search does not start with its move " + result.move->toString());
    }
    Board node = board;
    for (const Move& move : result.pv) {
        if (!validator.isLegal(node, move)) {
            sink("the line's move " + move.toString() + " is not valid on\n" + node.toString());
            return;
        }
        node = node.applyMove(move);
    }
}

std::string checkBoardConsistency(const Board& board) {
    int material = 0;
    for (int sq = 0; sq < Board::SIZE; ++sq) {
        const int code = board.figureAt(sq);
        if (code < Figure::NONE || code >= Figure::COUNT) {
            return "square " + std::to_string(sq) + " holds code " + std::to_string(code);
        }
        for (int other = Figure::NONE; other < Figure::COUNT; ++other) {
            const bool inSet = (board.pieces(other) >> sq & 1) != 0;
            if (inSet != (other == code)) {
                return "the set of code " + std::to_string(other) + " disagrees on square " +
                       std::to_string(sq);
            }
        }
        material += Figure::VALUES[static_cast<std::size_t>(code)];
    }
    if (material != board.getMaterial()) {
        return "material " + std::to_string(board.getMaterial()) + ", squares sum to " +
               std::to_string(material);
    }
    return "";
}

std::string checkOutputText(const std::string& output) {
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto c = static_cast<unsigned char>(output[i]);
        if (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') {
            if (i - lineStart > MAX_OUTPUT_LINE) {
                return "an output line of " + std::to_string(i - lineStart) + " bytes";
            }
            lineStart = i + 2;
            ++i;
        } else if (c != '\n' && (c < 32 || c > 126)) {
            return "the output holds the raw byte " + std::to_string(c) + " at " +
                   std::to_string(i);
        }
    }
    return "";
}

SessionResult runSession(std::string_view input, bool abortOnFault,
                         std::unique_ptr<Strategy> inner) {
    SessionResult result;
    FaultSink sink = [&result, abortOnFault](const std::string& fault) {
        if (abortOnFault) {
            std::fprintf(stderr, "driver fault: %s\n", fault.c_str());
            std::abort();
        }
        result.faults.push_back(fault);
    };
    std::ostringstream out;
    CheckingStrategy* checker = nullptr;
    CheckingStrategy* deepChecker = nullptr;
    // The moves of both searches, in the order they were played.
    std::vector<std::optional<std::string>> played;
    ProtocolChoice choice(
        out,
        [&] {
            // As ProtocolChoice::main assembles the engine, unless a strategy was given.
            std::unique_ptr<Strategy> search =
                inner ? std::move(inner) : ProtocolChoice::newSearch();
            auto checking = std::make_unique<CheckingStrategy>(std::move(search), sink, &played);
            checker = checking.get();
            return checking;
        },
        [&] {
            auto checking =
                std::make_unique<CheckingStrategy>(std::make_unique<DeepStrategy>(), sink, &played);
            deepChecker = checking.get();
            return checking;
        });

    // The driver reads a C stream; the copy gives fmemopen a buffer it may hold, even when empty.
    std::string bytes(input);
    std::FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "r");
    if (stream == nullptr) {
        sink("fmemopen failed");
        return result;
    }
    result.exitCode = CommandLoop(nullptr).run(stream, choice, MAX_LINE);
    // The loop has stopped any deep search: nothing writes any more.
    std::fclose(stream);
    result.output = out.str();
    const std::vector<std::optional<std::string>> noMoves;
    const std::vector<std::optional<std::string>>& moves = checker ? checker->getMoves() : noMoves;
    result.searches =
        (checker ? checker->getSearches() : 0) + (deepChecker ? deepChecker->getSearches() : 0);

    if (result.exitCode != 0) {
        sink("the driver failed (status " + std::to_string(result.exitCode) + "); output:\n" +
             result.output);
    }
    if (!result.output.empty() && !result.output.ends_with("\r\n")) {
        sink("the output does not end with a line terminator");
    }
    if (const std::string broken = checkOutputText(result.output); !broken.empty()) {
        sink(broken);
    }
    if (choice.getUci() != nullptr) {
        for (const std::string& line : test::splitCrLf(result.output)) {
            if (!isUciLine(line)) {
                sink("a line a UCI GUI does not know: \"" + line + "\"");
                break;
            }
        }
        if (!uciMovesMatch(result.output, moves)) {
            sink("the driver's bestmove lines differ from the moves the search returned");
        }
        if (choice.getUci()->getBoard()) {
            checkFinalBoard(*choice.getUci()->getBoard(), sink);
        }
    } else {
        if (!winBoardMovesMatch(result.output, moves)) {
            sink("the driver's move lines differ from the moves the search returned");
        }
        if (choice.getWinBoard() != nullptr && choice.getWinBoard()->getBoard()) {
            checkFinalBoard(*choice.getWinBoard()->getBoard(), sink);
        }
    }
    return result;
}

}  // namespace ostrel::fuzz
