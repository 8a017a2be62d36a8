#include "ostrel/protocol/ProtocolChoice.h"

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
#include "ostrel/protocol/UciOstrel.h"
#include "ostrel/protocol/WinBoardOstrel.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"
#include "ostrel/search/BacktrackStrategy.h"

namespace ostrel {

int ProtocolChoice::main(int /*argc*/, char** /*argv*/) {
    Platform::start();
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
    std::ostream out(&buffer);
#endif
    ProtocolChoice choice(out, [] { return newSearch(); });
    CommandLoop loop(std::move(log));
    return loop.run(stdin, choice);
}

std::unique_ptr<Strategy> ProtocolChoice::newSearch() {
    return std::make_unique<BacktrackStrategy>(MoveGenerator(), AdvancedEvaluator());
}

ProtocolChoice::ProtocolChoice(std::ostream& out, StrategyFactory makeStrategy)
    : out(out), makeStrategy(std::move(makeStrategy)) {}

bool ProtocolChoice::process(std::string_view line) {
    if (!driver) {
        const std::string_view firstWord = LineText::splitFirstWord(line).first;
        if (firstWord.empty()) {
            return true;
        }
        choose(firstWord);
    }
    return driver->process(line);
}

void ProtocolChoice::choose(std::string_view firstWord) {
    if (driver) {
        return;
    }
    bool uciWord = false;
    for (const std::string_view word : UCI_FIRST_WORDS) {
        uciWord = uciWord || firstWord == word;
    }
    if (uciWord) {
        auto chosen = std::make_unique<UciOstrel>(makeStrategy(), out);
        uci = chosen.get();
        driver = std::move(chosen);
    } else {
        auto chosen = std::make_unique<WinBoardOstrel>(makeStrategy(), out);
        winBoard = chosen.get();
        driver = std::move(chosen);
    }
}

void ProtocolChoice::refuseLongLine(std::string_view start, std::string_view firstWord) {
    if (!driver && firstWord.empty()) {
        return;
    }
    choose(firstWord);
    driver->refuseLongLine(start, firstWord);
}

void ProtocolChoice::writeDiagnostic(std::string_view text) {
    if (driver) {
        driver->writeDiagnostic(text);
    } else {
        LineWriter(out).writeLine(text);
    }
}

}  // namespace ostrel
