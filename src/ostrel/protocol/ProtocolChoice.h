#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include "ostrel/io/LineWriter.h"
#include "ostrel/protocol/LineHandler.h"
#include "ostrel/search/Strategy.h"

namespace ostrel {

class UciOstrel;
class WinBoardOstrel;

// The engine's entry, and the choice of protocol that comes before any driver: a session whose
// first non-empty line is "uci" (trimmed) is a UCI session from then on; any other first line
// starts a WinBoard session, which handles that line as its first. The empty lines before the
// choice do nothing in either protocol.
class ProtocolChoice final : public LineHandler {
  public:
    // Builds the strategy of the chosen session. `countLines`: whether the search writes its
    // node count line, which only the WinBoard session wants.
    using StrategyFactory = std::function<std::unique_ptr<Strategy>(bool countLines)>;

    // The process entry: assembles the engine and runs it on standard input and output.
    static int main(int argc, char** argv);

    // The engine's own search, writing its node count lines to `out` when asked to.
    static std::unique_ptr<Strategy> newSearch(std::ostream& out, bool countLines);

    ProtocolChoice(std::ostream& out, StrategyFactory makeStrategy);

    bool process(std::string_view line) override;
    void refuseLongLine(std::string_view start) override;
    // Written by the chosen driver; before the choice, as it stands.
    void writeDiagnostic(std::string_view text) override;

    // The chosen driver, or null before the choice or when the other protocol was chosen.
    const WinBoardOstrel* getWinBoard() const { return winBoard; }
    const UciOstrel* getUci() const { return uci; }

  private:
    // Builds the driver the first non-empty line asks for, unless one was chosen.
    void choose(std::string_view firstLine);

    std::ostream& out;
    StrategyFactory makeStrategy;
    std::unique_ptr<LineHandler> driver;
    WinBoardOstrel* winBoard = nullptr;
    UciOstrel* uci = nullptr;
};

}  // namespace ostrel
