#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "ostrel/board/Board.h"
#include "ostrel/io/LineWriter.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/SearchResult.h"
#include "ostrel/search/ThinkingOutput.h"

namespace ostrel {

// The lines in which a driver shows a search: xboard's thinking lines, "DEPTH SCORE TIME NODES
// PV", or UCI's "info depth D score S nodes N nps N time MS pv ...". One line for each progress
// report of the search while it runs, and one for its result.
class ThinkingLines final : public ThinkingOutput {
  public:
    enum class Form { XBOARD, UCI };

    ThinkingLines(Form form, std::ostream& out);

    // The board of the searches to come, against which their lines are read.
    void searching(const Board& root) { this->root = root; }
    // Writes the line of the search so far.
    void bestMoveChanged(const SearchResult& sofar) override { write(sofar); }
    // Writes the line of a search's result; without its score when the result's move is not
    // one the search valued.
    void write(const SearchResult& result, bool scored = true) {
        out.writeLine(line(root, result, scored));
    }

    // The line of a result of a search of `on`. Only UCI's line can go without a score.
    std::string line(const Board& on, const SearchResult& result, bool scored = true);
    // xboard's answer to "." in analysis mode, for the last search of `on`: "stat01: TIME NODES
    // DEPTH MOVESLEFT MOVESTOTAL MOVE", the search being over, with no moves left and its move
    // last, if any.
    std::string statLine(const Board& on, const SearchResult& result);

    // The score of a root value for UCI: "cp N" in centipawns, or "mate N" for the values beyond
    // any material, N the moves to the mate (negative when the side to move is mated, 0 when it
    // is mated now). `played`: whether a move is played; `replyAfterPlayed`: whether the
    // opponent then has a valid move.
    static std::string uciScore(double value, bool played, bool replyAfterPlayed);
    // The same for xboard: the centipawns, or 100000 + N for a mate in N moves and -100000 - N
    // for being mated in N.
    static std::int64_t xboardScore(double value, bool played, bool replyAfterPlayed);

  private:
    // The mate distance of UCI's score for a value beyond any material, 0 for any other.
    static int mateMoves(double value, bool played, bool replyAfterPlayed);
    // Whether the value is a mate: the four-ply search's INF, or a mate the deep search found.
    static bool isMateValue(double value);
    static std::int64_t centipawns(double value);
    // Whether the opponent has a valid move after the result's move.
    bool replyAfter(const Board& on, const SearchResult& result);
    // The number of valid moves on the board.
    int validMoves(const Board& on);
    static std::int64_t centiseconds(const SearchResult& result);
    // Appends the line's moves in coordinate text, each after a blank and read on the board it
    // is played on.
    static void appendLine(std::string& text, const Board& on, const SearchResult& result);

    Form form;
    LineWriter out;
    Board root;
    AdvancedMoveValidator validator;
    MoveGenerator generator;
};

}  // namespace ostrel
