#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "ostrel/protocol/SearchThread.h"
#include "ostrel/search/DeepStrategy.h"

namespace ostrel {

// What both drivers keep for the deep search: the choice between the engine's two searches
// (the option Search, or --search=deep on the command line), the deep strategy with its table,
// and the thread it thinks on while the command loop reads.
class DeepSession final {
  public:
    // The option's name and its two values, as both protocols show them.
    static constexpr std::string_view OPTION = "Search";
    static constexpr std::string_view CLASSIC = "classic";
    static constexpr std::string_view DEEP = "deep";

    // `deep`: the deep search, or null for the engine's own.
    DeepSession(std::unique_ptr<Strategy> deep, bool chosen);

    // Whether the deep search plays the game's moves.
    bool isChosen() const { return chosen; }
    // Chooses the deep search (true) or the engine's own; the deep search makes its table now.
    void choose(bool deepSearch);
    // The choice a value of the option names: true for "deep", false for "classic", none for
    // any other text.
    static std::optional<bool> readChoice(std::string_view value);

    Strategy& strategy() { return *deep; }
    SearchThread& thread() { return searching; }

  private:
    bool chosen;
    std::unique_ptr<Strategy> deep;
    SearchThread searching;
};

}  // namespace ostrel
