#include "ostrel/protocol/ThinkingLines.h"

#include <chrono>
#include <cmath>

#include "ostrel/search/AdvancedEvaluator.h"

namespace ostrel {

ThinkingLines::ThinkingLines(Form form, std::ostream& out) : form(form), out(out) {}

std::string ThinkingLines::line(const Board& on, const SearchResult& result) {
    const bool played = result.move.has_value();
    const bool reply = replyAfter(on, result);
    const std::string moves = lineText(on, result);
    if (form == Form::XBOARD) {
        const auto centiseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(result.elapsed).count() / 10;
        return std::to_string(result.depth) + " " +
               std::to_string(xboardScore(result.value, played, reply)) + " " +
               std::to_string(centiseconds) + " " + std::to_string(result.nodes) +
               (moves.empty() ? "" : " " + moves);
    }
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(result.elapsed).count();
    const double seconds = std::chrono::duration<double>(result.elapsed).count();
    const auto perSecond =
        seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(result.nodes) / seconds) : 0;
    return "info depth " + std::to_string(result.depth) + " score " +
           uciScore(result.value, played, reply) + " nodes " + std::to_string(result.nodes) +
           " nps " + std::to_string(perSecond) + " time " + std::to_string(milliseconds) +
           (moves.empty() ? "" : " pv " + moves);
}

int ThinkingLines::mateMoves(double value, bool played, bool replyAfterPlayed) {
    if (value >= AdvancedEvaluator::INF) {
        // The side to move takes the enemy king at once, or mates (stalemate counts as a mate)
        // with this move or, when the opponent still has a reply, with the next.
        return played && replyAfterPlayed ? 2 : 1;
    }
    if (value <= -AdvancedEvaluator::INF) {
        // Every move loses the king: at once when none is valid, else after the reply.
        return played ? -1 : 0;
    }
    return 0;
}

std::int64_t ThinkingLines::centipawns(double value) {
    return std::llround(value * 100);
}

std::string ThinkingLines::uciScore(double value, bool played, bool replyAfterPlayed) {
    if (std::abs(value) >= AdvancedEvaluator::INF) {
        return "mate " + std::to_string(mateMoves(value, played, replyAfterPlayed));
    }
    return "cp " + std::to_string(centipawns(value));
}

std::int64_t ThinkingLines::xboardScore(double value, bool played, bool replyAfterPlayed) {
    constexpr std::int64_t MATE = 100000;
    if (value >= AdvancedEvaluator::INF) {
        return MATE + mateMoves(value, played, replyAfterPlayed);
    }
    if (value <= -AdvancedEvaluator::INF) {
        return -MATE + mateMoves(value, played, replyAfterPlayed);
    }
    return centipawns(value);
}

bool ThinkingLines::replyAfter(const Board& on, const SearchResult& result) {
    if (!result.move) {
        return false;
    }
    const Board after = on.applyMove(*result.move);
    for (const Move move : generator.generateMoves(after)) {
        if (validator.isValid(after, move)) {
            return true;
        }
    }
    return false;
}

std::string ThinkingLines::lineText(const Board& on, const SearchResult& result) {
    std::string text;
    Board board = on;
    for (const Move& move : result.pv) {
        if (!text.empty()) {
            text += ' ';
        }
        text += move.toText(board);
        board = board.applyMove(move);
    }
    return text;
}

}  // namespace ostrel
