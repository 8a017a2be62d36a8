/*
 * Turns a search result into one line of text, in xboard's or UCI's form. The score needs more
 * than the root value, since INF alone does not tell a mate in one from a mate in two. So the
 * board after the result's move is checked for a reply, and that answer travels through the score
 * functions down to the mate count. Both line builders must get the board that was searched,
 * because move texts and move counts are worked out from it.
 */
#include "ostrel/protocol/ThinkingLines.h"

#include <chrono>
#include <cmath>

#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/DeepSearch.h"

namespace ostrel {

ThinkingLines::ThinkingLines(Form form, std::ostream& out) : form(form), out(out) {}

std::string ThinkingLines::line(const Board& on, const SearchResult& result, bool scored) {
    const bool played = result.move.has_value();
    const bool reply = replyAfter(on, result);
    std::string text;
    if (form == Form::XBOARD) {
        text = std::to_string(result.depth);
        text += ' ';
        text += std::to_string(xboardScore(result.value, played, reply));
        text += ' ';
        text += std::to_string(centiseconds(result));
        text += ' ';
        text += std::to_string(result.nodes);
    } else {
        const double seconds = std::chrono::duration<double>(result.elapsed).count();
        // A search too short for the clock to measure has zero seconds; it reports 0 rather than
        // dividing by zero.
        const auto perSecond =
            seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(result.nodes) / seconds)
                        : 0;
        text = "info depth " + std::to_string(result.depth);
        if (scored) {
            text += " score ";
            text += uciScore(result.value, played, reply);
        }
        text += " nodes ";
        text += std::to_string(result.nodes);
        text += " nps ";
        text += std::to_string(perSecond);
        text += " time ";
        text += std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(result.elapsed).count());
        // The moves bring their own leading blanks, so an empty pv leaves neither the keyword nor
        // a trailing blank.
        if (!result.pv.empty()) {
            text += " pv";
        }
    }
    appendLine(text, on, result);
    return text;
}

std::string ThinkingLines::statLine(const Board& on, const SearchResult& result) {
    std::string text = "stat01: " + std::to_string(centiseconds(result));
    text += ' ';
    text += std::to_string(result.nodes);
    text += ' ';
    text += std::to_string(result.depth);
    text += " 0 ";
    text += std::to_string(validMoves(on));
    if (result.move) {
        text += ' ';
        text += result.move->toText(on);
    }
    return text;
}

// Both steps cut toward zero: 1239 ms gives 123, and anything under 10 ms gives 0.
std::int64_t ThinkingLines::centiseconds(const SearchResult& result) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(result.elapsed).count() / 10;
}

int ThinkingLines::validMoves(const Board& on) {
    int count = 0;
    for (const Move move : generator.generateMoves(on)) {
        count += validator.isValid(on, move) ? 1 : 0;
    }
    return count;
}

int ThinkingLines::mateMoves(double value, bool played, bool replyAfterPlayed) {
    // With INF, a move played and a reply left, the result is 2; with no reply, or no move played,
    // it is 1.
    if (value >= AdvancedEvaluator::INF) {
        // The side to move takes the enemy king at once, or mates (stalemate counts as a mate)
        // with this move or, when the opponent still has a reply, with the next.
        return played && replyAfterPlayed ? 2 : 1;
    }
    if (value <= -AdvancedEvaluator::INF) {
        // Every move loses the king: at once when none is valid, else after the reply.
        return played ? -1 : 0;
    }
    // The deep search counts its mates in plies from the root.
    return DeepSearch::isMate(value) ? DeepSearch::mateMoves(value) : 0;
}

bool ThinkingLines::isMateValue(double value) {
    return std::abs(value) >= AdvancedEvaluator::INF || DeepSearch::isMate(value);
}

std::int64_t ThinkingLines::centipawns(double value) {
    // Rounds to the nearest centipawn, halves away from zero: 0.125 gives 13 and -0.125 gives -13.
    return std::llround(value * 100);
}

std::string ThinkingLines::uciScore(double value, bool played, bool replyAfterPlayed) {
    if (isMateValue(value)) {
        return "mate " + std::to_string(mateMoves(value, played, replyAfterPlayed));
    }
    return "cp " + std::to_string(centipawns(value));
}

std::int64_t ThinkingLines::xboardScore(double value, bool played, bool replyAfterPlayed) {
    constexpr std::int64_t MATE = 100000;
    if (isMateValue(value)) {
        // The mate count carries its own sign, so adding it moves away from zero on both sides: 2
        // gives 100002, -1 gives -100001.
        return (value > 0 ? MATE : -MATE) + mateMoves(value, played, replyAfterPlayed);
    }
    return centipawns(value);
}

bool ThinkingLines::replyAfter(const Board& on, const SearchResult& result) {
    if (!result.move) {
        return false;
    }
    return validMoves(on.applyMove(*result.move)) > 0;
}

void ThinkingLines::appendLine(std::string& text, const Board& on, const SearchResult& result) {
    // Works on a copy, which must advance after each move's text is made, not before.
    Board board = on;
    for (const Move& move : result.pv) {
        text += ' ';
        text += move.toText(board);
        board = board.applyMove(move);
    }
}

}  // namespace ostrel
