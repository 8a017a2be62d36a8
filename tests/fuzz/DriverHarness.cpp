#include "fuzz/DriverHarness.h"

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "ostrel/AdvancedEvaluator.h"
#include "ostrel/BacktrackStrategy.h"
#include "ostrel/Figure.h"
#include "ostrel/LineWriter.h"
#include "ostrel/LogFile.h"
#include "ostrel/MoveGenerator.h"
#include "ostrel/WinBoardOstrel.h"
#include "support/OutputLines.h"

namespace ostrel::fuzz {

namespace {

// The protocol writes the promotion piece; the engine only ever promotes to a queen.
std::string expectedMoveLine(const Board& board, const Move& move) {
    const int piece = board.getFigure(move.getFrom());
    const int row = move.getTo() / Board::LEN;
    const bool promotes = (piece == Figure::WP && row == 7) || (piece == Figure::BP && row == 0);
    return "move " + move.toString() + (promotes ? "q" : "");
}

}  // namespace

CheckingStrategy::CheckingStrategy(std::unique_ptr<Strategy> inner, FaultSink sink)
    : inner(std::move(inner)), sink(std::move(sink)) {}

std::optional<Move> CheckingStrategy::makeMove(const Board& board) {
    if (const std::string broken = checkBoardConsistency(board); !broken.empty()) {
        sink("board handed to the search is inconsistent: " + broken + "\n" + board.toString());
    }
    if (searches == SEARCH_BUDGET) {
        return std::nullopt;
    }
    ++searches;
    const std::optional<Move> move = inner->makeMove(board);
    if (!move) {
        return move;
    }
    if (!validator.isValid(board, move)) {
        sink("the search returned " + move->toString() + ", which is not valid on\n" +
             board.toString() + (board.getWhiteToMove() ? "white" : "black") + " to move");
    }
    moveLines.push_back(expectedMoveLine(board, *move));
    return move;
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
    if (!inner) {
        // As WinBoardOstrel::main assembles the engine.
        auto search = std::make_unique<BacktrackStrategy>(MoveGenerator(), AdvancedEvaluator(),
                                                          LineWriter(out));
        search->setThinkingOutput(&out);
        inner = std::move(search);
    }
    auto checking = std::make_unique<CheckingStrategy>(std::move(inner), sink);
    CheckingStrategy& checker = *checking;
    WinBoardOstrel driver(std::move(checking), out, std::unique_ptr<LogFile>());

    // The driver reads a C stream; the copy gives fmemopen a buffer it may hold, even when empty.
    std::string bytes(input);
    std::FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "r");
    if (stream == nullptr) {
        sink("fmemopen failed");
        return result;
    }
    result.exitCode = driver.run(stream, MAX_LINE);
    std::fclose(stream);
    result.output = out.str();
    result.searches = checker.getSearches();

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
    std::vector<std::string> written;
    for (const std::string& line : test::splitCrLf(result.output)) {
        if (line.rfind("move ", 0) == 0) {
            written.push_back(line);
        }
    }
    if (written != checker.getMoveLines()) {
        sink("the driver's move lines differ from the moves the search returned");
    }
    if (const auto& board = driver.getBoard()) {
        if (const std::string broken = checkBoardConsistency(*board); !broken.empty()) {
            sink("the driver's final board is inconsistent: " + broken + "\n" + board->toString());
        }
    }
    return result;
}

}  // namespace ostrel::fuzz
