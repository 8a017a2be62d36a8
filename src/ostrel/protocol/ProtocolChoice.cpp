#include "ostrel/protocol/ProtocolChoice.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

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
    ProtocolChoice choice(std::cout,
                          [](bool countLines) { return newSearch(std::cout, countLines); });
    CommandLoop loop(std::move(log));
    return loop.run(stdin, choice);
}

std::unique_ptr<Strategy> ProtocolChoice::newSearch(std::ostream& out, bool countLines) {
    std::optional<LineWriter> counts;
    if (countLines) {
        counts.emplace(out);
    }
    auto search = std::make_unique<BacktrackStrategy>(MoveGenerator(), AdvancedEvaluator(), counts);
    search->setThinkingOutput(&out);
    return search;
}

ProtocolChoice::ProtocolChoice(std::ostream& out, StrategyFactory makeStrategy)
    : out(out), makeStrategy(std::move(makeStrategy)) {}

bool ProtocolChoice::process(std::string_view line) {
    if (!driver && LineText::trim(line).empty()) {
        return true;
    }
    choose(line);
    return driver->process(line);
}

void ProtocolChoice::choose(std::string_view firstLine) {
    if (driver) {
        return;
    }
    if (LineText::trim(firstLine) == "uci") {
        auto chosen = std::make_unique<UciOstrel>(makeStrategy(false), out);
        uci = chosen.get();
        driver = std::move(chosen);
    } else {
        auto chosen = std::make_unique<WinBoardOstrel>(makeStrategy(true), out);
        winBoard = chosen.get();
        driver = std::move(chosen);
    }
}

void ProtocolChoice::refuseLongLine(std::string_view start) {
    // Such a line is not "uci": it starts a WinBoard session.
    choose(start);
    driver->refuseLongLine(start);
}

void ProtocolChoice::writeDiagnostic(std::string_view text) {
    if (driver) {
        driver->writeDiagnostic(text);
    } else {
        LineWriter(out).writeLine(text);
    }
}

}  // namespace ostrel
