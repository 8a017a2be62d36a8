#pragma once

#include <array>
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
// first non-empty line starts with a command only UCI has (UCI_FIRST_WORDS: GUIs such as Scid
// send "setoption" and "isready" before "uci") is a UCI session from then on; any other first
// line starts a WinBoard session. Either driver then handles that line as its first. The line
// is judged by its first word, even when the line is too long to keep and the word lies past
// its kept bytes. The empty lines before the choice, over-long ones too, do nothing in either
// protocol.
class ProtocolChoice final : public LineHandler {
  public:
    // Builds the strategy of the chosen session.
    using StrategyFactory = std::function<std::unique_ptr<Strategy>()>;

    // The process entry: assembles the engine and runs it on standard input and output.
    static int main(int argc, char** argv);

    // The engine's own search.
    static std::unique_ptr<Strategy> newSearch();

    // The first words that start a UCI session.
    static constexpr std::array<std::string_view, 7> UCI_FIRST_WORDS{
        "uci", "isready", "setoption", "ucinewgame", "position", "register", "debug"};

    // `makeDeep` builds the deep search, the engine's own when null; `deepChosen`: it plays
    // from the start (--search=deep).
    ProtocolChoice(std::ostream& out, StrategyFactory makeStrategy,
                   StrategyFactory makeDeep = nullptr, bool deepChosen = false);

    bool process(std::string_view line) override;
    void refuseLongLine(std::string_view start, std::string_view firstWord) override;
    // Written by the chosen driver; before the choice, as it stands.
    void writeDiagnostic(std::string_view text) override;
    void finish() override;

    // The chosen driver, or null before the choice or when the other protocol was chosen.
    const WinBoardOstrel* getWinBoard() const { return winBoard; }
    const UciOstrel* getUci() const { return uci; }

  private:
    // The deep search the chosen driver holds.
    std::unique_ptr<Strategy> newDeep() const;
    // Builds the driver that the first word of the first non-empty line asks for, unless one
    // was chosen.
    void choose(std::string_view firstWord);

    std::ostream& out;
    StrategyFactory makeStrategy;
    StrategyFactory makeDeep;
    bool deepChosen;
    std::unique_ptr<LineHandler> driver;
    WinBoardOstrel* winBoard = nullptr;
    UciOstrel* uci = nullptr;
};

}  // namespace ostrel
