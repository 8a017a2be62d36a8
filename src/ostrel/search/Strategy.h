#pragma once

#include <cstddef>
#include <optional>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/search/SearchRequest.h"
#include "ostrel/search/SearchResult.h"
#include "ostrel/search/ThinkingOutput.h"

namespace ostrel {

// The move chooser a driver holds. A search reports what it found and writes nothing: the
// drivers write the protocols' lines from its result, and, while thinking output is on, from
// the progress it reports to the thinking output.
class Strategy {
  public:
    virtual ~Strategy();

    // Searches the board as asked; the board is not changed.
    virtual SearchResult search(const Board& board, const SearchRequest& request) = 0;

    // The game's own search at the default depth: the move to play on the board, or none to
    // resign.
    std::optional<Move> makeMove(const Board& board) { return search(board, {}).move; }

    // A new game begins: what the searches learnt of the last one may be forgotten. Nothing
    // for a strategy that keeps nothing.
    virtual void newGame() {}
    // The memory the strategy's tables may take, in MiB (UCI's Hash, xboard's memory); nothing
    // for a strategy without tables.
    virtual void setMemory(std::size_t /*mib*/) {}
    // The strategy is to play: it makes its tables now, outside any search's clock. Nothing for
    // a strategy without tables.
    virtual void prepare() {}

    // Where the searches report their progress, and whether they do ("post", "nopost").
    void setThinkingOutput(ThinkingOutput* output) { thinkingOutput = output; }
    void setThinkingOutputOn(bool on) { thinkingOutputOn = on; }
    ThinkingOutput* getThinkingOutput() const { return thinkingOutput; }
    bool getThinkingOutputOn() const { return thinkingOutputOn; }

  protected:
    // Whether progress reports are wanted: worth building one only then.
    bool thinking() const { return thinkingOutputOn && thinkingOutput != nullptr; }
    // Reports the search so far to the thinking output, when it is on.
    void reportProgress(const SearchResult& sofar) const {
        if (thinking()) {
            thinkingOutput->bestMoveChanged(sofar);
        }
    }

  private:
    ThinkingOutput* thinkingOutput = nullptr;
    bool thinkingOutputOn = false;
};

}  // namespace ostrel
