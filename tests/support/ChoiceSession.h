#pragma once

// A session as the engine starts one, in process: the choice of protocol, then the chosen
// driver, with the real search unless a replacement is given, writing to a string.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/search/Strategy.h"
#include "support/OutputLines.h"

namespace ostrel::test {

// Forwards every search to the engine's own, with the thinking output the driver set, and adds
// up the nodes searched.
class CountingStrategy final : public Strategy {
  public:
    explicit CountingStrategy(std::unique_ptr<Strategy> inner) : inner(std::move(inner)) {}

    SearchResult search(const Board& board, const SearchRequest& request) override {
        inner->setThinkingOutput(getThinkingOutput());
        inner->setThinkingOutputOn(getThinkingOutputOn());
        const SearchResult result = inner->search(board, request);
        nodes += result.nodes;
        return result;
    }

    std::uint64_t nodes = 0;

  private:
    std::unique_ptr<Strategy> inner;
};

class Session {
  public:
    Session() : choice(out, [this] { return makeStrategy(); }) {}

    // Handles one line and returns the lines written meanwhile, without their CR LF.
    std::vector<std::string> send(std::string_view line, bool goOn = true) {
        const std::size_t before = out.str().size();
        EXPECT_EQ(choice.process(std::string(line) + "\n"), goOn) << line;
        const std::string written = out.str().substr(before);
        EXPECT_TRUE(written.empty() || written.ends_with("\r\n")) << written;
        return splitCrLf(written);
    }

    // The UCI session's position; the test fails when there is none.
    const Board& board() const {
        EXPECT_TRUE(choice.getUci()->getBoard().has_value());
        static const Board none;
        return choice.getUci()->getBoard() ? *choice.getUci()->getBoard() : none;
    }
    // The nodes of all searches so far.
    std::uint64_t nodes() const { return counting ? counting->nodes : 0; }

    std::ostringstream out;
    ProtocolChoice choice;
    Strategy* strategy = nullptr;
    // Replaces the search when set.
    std::unique_ptr<Strategy> replacement;

  private:
    std::unique_ptr<Strategy> makeStrategy() {
        if (replacement) {
            strategy = replacement.get();
            return std::move(replacement);
        }
        auto made = std::make_unique<CountingStrategy>(ProtocolChoice::newSearch());
        strategy = made.get();
        counting = made.get();
        return made;
    }

    CountingStrategy* counting = nullptr;
};

// A session after "uci".
struct UciSession : Session {
    UciSession() { send("uci"); }
};

}  // namespace ostrel::test
