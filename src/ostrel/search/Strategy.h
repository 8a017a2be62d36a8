#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"

namespace ostrel {

// The move chooser the driver holds. The thinking-output stream and flag are kept for the
// protocol's "post" and "nopost"; no strategy writes thinking lines.
class Strategy {
  public:
    virtual ~Strategy();

    // The move to play on the board, or none to resign. The board is not changed.
    virtual std::optional<Move> makeMove(const Board& board) = 0;

    // The value the last search gave its root board, for that board's side to move, in pawns:
    // +getInf() when that side can take the enemy king, -getInf() when every move loses its own.
    virtual double getRootValue() const = 0;
    // The search nodes visited since the strategy was built, over all searches.
    virtual std::uint64_t getNodesSearched() const = 0;

    void setThinkingOutput(std::ostream* output) { thinkingOutput = output; }
    void setThinkingOutputOn(bool on) { thinkingOutputOn = on; }
    std::ostream* getThinkingOutput() const { return thinkingOutput; }
    bool getThinkingOutputOn() const { return thinkingOutputOn; }

    // Whether the lines a strategy writes (its node count) go out as debug comments, "# "
    // first, which a GUI that accepted them keeps out of the game.
    void setCommentLines(bool on) { commentLines = on; }
    bool getCommentLines() const { return commentLines; }

  private:
    std::ostream* thinkingOutput = nullptr;
    bool thinkingOutputOn = false;
    bool commentLines = false;
};

}  // namespace ostrel
