/*
 * Starts the process, then stands between the command loop and the single protocol driver that
 * serves the session. main reads the arguments, opens the log and the output, and gives the loop a
 * handler that has no driver yet. The first line with a word in it builds the driver, which
 * receives both an ordinary and a deep strategy. From then on lines, refusals, diagnostics and the
 * end of the session are passed through to it, and it is never replaced.
 */
#include "ostrel/protocol/ProtocolChoice.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>

#include "ostrel/io/DescriptorOutput.h"
#endif
#include "ostrel/io/LineText.h"
#include "ostrel/io/LogFile.h"
#include "ostrel/io/Platform.h"
#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/DeepSession.h"
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"
#include "ostrel/search/DeepStrategy.h"

namespace ostrel {

int ProtocolChoice::main(int argc, char** argv) {
    Platform::start();
    // --search=deep starts the engine with the deep search chosen, for GUIs that cannot set
    // an engine's options; a bare --search (its value given as the next word) is warned about
    // like a value that names no search; any other argument is accepted and not read, as ever.
    bool deepChosen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        constexpr std::string_view SEARCH = "--search=";
        if (!arg.starts_with(SEARCH) && arg != SEARCH.substr(0, SEARCH.size() - 1)) {
            continue;
        }
        // The bare "--search" is one character shorter than SEARCH, and substr throws when it
        // starts past the end; the smaller length gives an empty value instead.
        const std::string_view value = arg.substr(std::min(arg.size(), SEARCH.size()));
        if (const std::optional<bool> choice = DeepSession::readChoice(value)) {
            deepChosen = *choice;
        } else {
            std::cerr << "ostrel: warning: " << arg
                      << " names no search: --search=classic or --search=deep; the classic "
                         "search plays"
                      << std::endl;
        }
    }
    std::string warning;
    auto log = std::make_unique<LogFile>(LogFile::defaultPath(), warning);
    if (!warning.empty()) {
        std::cerr << "ostrel: warning: " << warning << std::endl;
    }
#ifdef _WIN32
    std::ostream& out = std::cout;
#else
    // Every line goes out whole, whatever the parent made of the pipe.
    DescriptorOutput buffer(STDOUT_FILENO);
    // The stream writes through buffer, which is declared first and so outlives it.
    std::ostream out(&buffer);
#endif
    ProtocolChoice choice(
        out, [] { return newSearch(); }, nullptr, deepChosen);
    CommandLoop loop(std::move(log));
    return loop.run(stdin, choice);
}

std::unique_ptr<Strategy> ProtocolChoice::newSearch() {
    return std::make_unique<BacktrackStrategy>(MoveGenerator(), AdvancedEvaluator());
}

ProtocolChoice::ProtocolChoice(std::ostream& out, StrategyFactory makeStrategy,
                               StrategyFactory makeDeep, bool deepChosen)
    : out(out),
      makeStrategy(std::move(makeStrategy)),
      makeDeep(std::move(makeDeep)),
      deepChosen(deepChosen) {}

bool ProtocolChoice::process(std::string_view line) {
    if (!driver) {
        const std::string_view firstWord = LineText::splitFirstWord(line).first;
        if (firstWord.empty()) {
            // A line without a word picks no protocol, and true keeps the command loop reading.
            return true;
        }
        choose(firstWord);
    }
    return driver->process(line);
}

void ProtocolChoice::choose(std::string_view firstWord) {
    if (driver) {
        // refuseLongLine() calls this for lines after the first too, so the guard is what keeps
        // the session's driver in place.
        return;
    }
    bool uciWord = false;
    for (const std::string_view word : UCI_FIRST_WORDS) {
        uciWord = uciWord || firstWord == word;
    }
    if (uciWord) {
        auto chosen = std::make_unique<UciOstrel>(makeStrategy(), out, newDeep(), deepChosen);
        // The typed pointer is taken before ownership moves into driver; it owns nothing and stays
        // valid as long as driver does.
        uci = chosen.get();
        driver = std::move(chosen);
    } else {
        auto chosen = std::make_unique<WinBoardOstrel>(makeStrategy(), out, newDeep(), deepChosen);
        winBoard = chosen.get();
        driver = std::move(chosen);
    }
}

void ProtocolChoice::refuseLongLine(std::string_view start, std::string_view firstWord) {
    // Before the choice there is no word to judge by. Once a driver exists, it gets even an
    // over-long line without a word.
    if (!driver && firstWord.empty()) {
        return;
    }
    choose(firstWord);
    driver->refuseLongLine(start, firstWord);
}

void ProtocolChoice::finish() {
    // The input may end before any line with a word, and then there is no driver to finish.
    if (driver) {
        driver->finish();
    }
}

std::unique_ptr<Strategy> ProtocolChoice::newDeep() const {
    // Calling an empty std::function would throw, so it is tested first.
    return makeDeep ? makeDeep() : std::make_unique<DeepStrategy>();
}

void ProtocolChoice::writeDiagnostic(std::string_view text) {
    if (driver) {
        driver->writeDiagnostic(text);
    } else {
        LineWriter(out).writeLine(text);
    }
}

}  // namespace ostrel
