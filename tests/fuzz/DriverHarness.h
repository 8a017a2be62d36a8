#pragma once

// Runs arbitrary input through the real driver and the real search, in process, and checks what
// must hold whatever the input: the driver never fails, and every move it plays is valid for its
// own board by its own validator. Shared by the libFuzzer target and the corpus replay test.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/board/Move.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/search/Strategy.h"

namespace ostrel::fuzz {

// Searches allowed per input. Past them the checking strategy resigns without searching, so that
// an input made of thousands of "go" lines still runs in bounded time.
inline constexpr std::size_t SEARCH_BUDGET = 3;

// The line limit the harness gives the driver: far below the engine's, so that inputs of the
// fuzzer's length reach the handling of over-long lines.
inline constexpr std::size_t MAX_LINE = 600;

// No output line may be longer: replies quote received text only up to a bound.
inline constexpr std::size_t MAX_OUTPUT_LINE = 2048;

// Receives the description of each broken property.
using FaultSink = std::function<void(const std::string&)>;

// Wraps the strategy the driver holds: checks the board it is handed for consistency and the
// move the wrapped strategy returns for validity on that board, and keeps the moves it let
// through, so that the driver's move lines can be matched against them.
class CheckingStrategy final : public Strategy {
  public:
    // `record`: where the moves go, shared by the checkers of one session; its own when null.
    CheckingStrategy(std::unique_ptr<Strategy> inner, FaultSink sink,
                     std::vector<std::optional<std::string>>* record = nullptr);

    // Searches with the wrapped strategy, its thinking output the one the driver set.
    SearchResult search(const Board& board, const SearchRequest& request) override;

    std::size_t getSearches() const { return searches; }
    // For every game search in order, the text of the move returned (with the promotion
    // letter the protocols write), or none.
    const std::vector<std::optional<std::string>>& getMoves() const { return *record; }

  private:
    // Reports a line that does not start with the move found, a valid one, or that holds a move
    // that is not valid where it is played.
    void checkLine(const Board& board, const SearchResult& result);

    std::unique_ptr<Strategy> inner;
    FaultSink sink;
    AdvancedMoveValidator validator;
    std::size_t searches = 0;
    std::vector<std::optional<std::string>> moves;
    std::vector<std::optional<std::string>>* record;
};

// Empty when the board's kept piece sets and material agree with its 64 codes; otherwise what
// disagrees.
std::string checkBoardConsistency(const Board& board);

// Empty when the output is printable ASCII in lines ended by CR LF, bare line feeds allowed
// (the board text holds them), and no line is longer than MAX_OUTPUT_LINE; otherwise what is
// wrong.
std::string checkOutputText(const std::string& output);

struct SessionResult {
    // What CommandLoop::run returned: 0 for "quit" or the end of input, 1 for a failure.
    int exitCode = 0;
    std::string output;
    std::size_t searches = 0;
    std::vector<std::string> faults;
};

// Feeds `input` to the engine as it builds itself (the choice of protocol, then the chosen
// driver with a BacktrackStrategy over a new generator and evaluator), with no log and a line
// limit of MAX_LINE, its output and the search's node counts going to a string. `inner` replaces
// the search when given (to show that the checks catch a bad strategy). When `abortOnFault` is
// set, the first fault is printed to standard error and the process aborts at once, which is what
// a fuzzer wants; otherwise faults are collected.
SessionResult runSession(std::string_view input, bool abortOnFault,
                         std::unique_ptr<Strategy> inner = nullptr);

}  // namespace ostrel::fuzz
