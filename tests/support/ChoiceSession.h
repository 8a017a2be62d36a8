#pragma once

// A session as the engine starts one, in process: the choice of protocol, then the chosen
// driver, with the real search unless a replacement is given, writing to a string.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/protocol/ProtocolChoice.h"
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/search/Strategy.h"
#include "support/OutputLines.h"

namespace ostrel::test {

class Session {
  public:
    Session() : choice(out, [this](bool countLines) { return makeStrategy(countLines); }) {}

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
    std::uint64_t nodes() const { return strategy->getNodesSearched(); }

    std::ostringstream out;
    ProtocolChoice choice;
    Strategy* strategy = nullptr;
    // Replaces the search when set.
    std::unique_ptr<Strategy> replacement;

  private:
    std::unique_ptr<Strategy> makeStrategy(bool countLines) {
        std::unique_ptr<Strategy> made =
            replacement ? std::move(replacement) : ProtocolChoice::newSearch(out, countLines);
        strategy = made.get();
        return made;
    }
};

// A session after "uci".
struct UciSession : Session {
    UciSession() { send("uci"); }
};

}  // namespace ostrel::test
