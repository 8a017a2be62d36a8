#pragma once

// The xboard driver in process, with a scripted strategy in place of the search: it reports a
// fixed node count, plays the moves it was given in order and records every board it is asked
// about. For tests of the driver and of the command loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/search/Strategy.h"
#include "support/OutputLines.h"

namespace ostrel::test {

// The node count line the driver writes after every search of the double.
inline constexpr const char* COUNT_LINE = "4242";
inline constexpr std::uint64_t COUNT = 4242;

// Plays the scripted replies in order, as move texts read against the board it is given, or
// none; records every board it is asked about.
class ScriptedStrategy final : public Strategy {
  public:
    struct Seen {
        std::string board;
        bool whiteToMove;
    };

    explicit ScriptedStrategy(std::vector<std::optional<std::string>> replies)
        : replies(std::move(replies)) {}

    SearchResult search(const Board& board, const SearchRequest&) override {
        seen.push_back({board.toString(), board.getWhiteToMove()});
        // The driver's count is the sum over the searches: all of it in the first, so that every
        // count line reads the same.
        SearchResult result;
        result.nodes = seen.size() == 1 ? COUNT : 0;
        if (failure) {
            throw std::runtime_error(*failure);
        }
        if (next >= replies.size()) {
            ADD_FAILURE() << "searched more often than scripted";
            return result;
        }
        const std::optional<std::string>& reply = replies[next++];
        if (reply) {
            result.move = Move(*reply, board);
            result.pv.push(*result.move);
        }
        return result;
    }

    std::vector<Seen> seen;
    std::optional<std::string> failure;

  private:
    std::vector<std::optional<std::string>> replies;
    std::size_t next = 0;
};

class Driver {
  public:
    explicit Driver(std::vector<std::optional<std::string>> replies = {}) {
        auto owned = std::make_unique<ScriptedStrategy>(std::move(replies));
        strategy = owned.get();
        driver = std::make_unique<WinBoardOstrel>(std::move(owned), out);
    }

    // Handles one line and returns the lines written meanwhile, without their CR LF.
    std::vector<std::string> send(std::string_view line, bool expectedResult = true) {
        const std::size_t before = out.str().size();
        EXPECT_EQ(driver->process(line), expectedResult) << "line \"" << line << "\"";
        return split(out.str().substr(before));
    }

    // Lines of output: every one ends with CR LF; bare line feeds stay inside a line.
    static std::vector<std::string> split(const std::string& text) {
        EXPECT_TRUE(text.empty() || text.ends_with("\r\n"))
            << "output not ended by CR LF: \"" << text << "\"";
        return splitCrLf(text);
    }

    std::string boardText() const {
        return driver->getBoard() ? driver->getBoard()->toString() : "none";
    }
    std::string identity() const { return std::to_string(driver->getBoard()->hashCode()); }

    std::ostringstream out;
    ScriptedStrategy* strategy;
    std::unique_ptr<WinBoardOstrel> driver;
};

// Hands `input` to the command loop as the engine's standard input and returns its result.
inline int runOn(Driver& d, std::string input) {
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    EXPECT_NE(in, nullptr);
    if (in == nullptr) {
        return -1;
    }
    const int result = CommandLoop(nullptr).run(in, *d.driver);
    std::fclose(in);
    return result;
}

}  // namespace ostrel::test
