/*
 * Drives a session: lines go from a LineReader through handleAll to handle, which passes each to
 * the handler's process or, when too long, to refuseLongLine. Both run and handleLines do this
 * work inside guarded, which turns a standard exception into a two-line report, and call
 * finishAfterFailure only after that report. The member currentLine links handle to reportFailure,
 * telling it which line was being processed when the exception was thrown.
 */
#include "ostrel/protocol/CommandLoop.h"

#include <chrono>
#include <new>
#include <stdexcept>
#include <system_error>

#include "ostrel/io/LineText.h"
#include "ostrel/io/ReplyText.h"

namespace ostrel {

CommandLoop::CommandLoop(std::unique_ptr<LogFile> log) : logFile(std::move(log)) {}

int CommandLoop::run(std::FILE* input, LineHandler& handler, std::size_t maxLine) {
    const bool handled = guarded(handler, [&] {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        logReceived(std::to_string(now.count()), true);
        LineReader reader(input, maxLine);
        // The end of input ends the engine; an unfinished last line counts first.
        handleAll(reader, handler);
        handler.finish();
    });
    if (!handled) {
        finishAfterFailure(handler);
    }
    return handled ? 0 : 1;
}

void CommandLoop::finishAfterFailure(LineHandler& handler) {
    // The failure is the session's last word: a search still running ends without one.
    try {
        // This runs outside guarded, so a second failure is swallowed here and not reported. If
        // finish() was itself what failed, it is called a second time.
        handler.finish();
    } catch (const std::exception&) {
    }
}

bool CommandLoop::handleLines(std::string_view bytes, LineHandler& handler, std::size_t maxLine) {
    bool goOn = false;
    const bool handled = guarded(handler, [&] {
        LineReader reader(bytes, maxLine);
        goOn = handleAll(reader, handler);
        // When the bytes merely run out, the handler is not finished, since another call may bring
        // more; run() finishes it in both cases.
        if (!goOn) {
            handler.finish();
        }
    });
    if (!handled) {
        finishAfterFailure(handler);
    }
    return handled && goOn;
}

bool CommandLoop::handleAll(LineReader& reader, LineHandler& handler) {
    const LineReader::Sink toLog = [this](std::string_view bytes, bool lineEnds) {
        logReceived(bytes, lineEnds);
    };
    while (reader.next(toLog)) {
        if (!handle(reader, handler)) {
            return false;
        }
    }
    return true;
}

bool CommandLoop::guarded(LineHandler& handler, const std::function<void()>& work) {
    // The three specific types come before std::exception, their common base, which would
    // otherwise catch them first. Anything thrown that does not derive from it passes through.
    try {
        work();
        return true;
    } catch (const std::bad_alloc& e) {
        reportFailure(handler, "out of memory", e.what());
    } catch (const std::out_of_range& e) {
        reportFailure(handler, "out of range", e.what());
    } catch (const std::system_error& e) {
        reportFailure(handler, "system error", e.what());
    } catch (const std::exception& e) {
        reportFailure(handler, "failure", e.what());
    }
    return false;
}

bool CommandLoop::handle(const LineReader& reader, LineHandler& handler) {
    if (reader.tooLong()) {
        handler.refuseLongLine(reader.text(), reader.firstWord());
        return true;
    }
    // When process() throws, the clear() below is skipped, and reportFailure finds the line still
    // here to quote.
    currentLine = reader.text();
    const bool goOn = handler.process(currentLine);
    currentLine.clear();
    return goOn;
}

void CommandLoop::logReceived(std::string_view received, bool lineEnds) {
    if (!logFile) {
        return;
    }
    if (lineEnds) {
        // One write for a whole short line and its terminator.
        logFile->write(std::string(received) + "\r\n");
    } else {
        // A piece of an unfinished line gets no terminator, so the next piece continues it in the
        // log.
        logFile->write(received);
    }
}

void CommandLoop::reportFailure(LineHandler& handler, std::string_view kind,
                                std::string_view message) {
    // Messages may quote received text; the report quotes it as every reply does, with room
    // for the message's own words.
    handler.writeDiagnostic(
        ReplyText::error(kind, ReplyText::echo(message, 4 * ReplyText::MAX_ECHO)));
    if (currentLine.empty()) {
        handler.writeDiagnostic("    while reading standard input");
    } else {
        handler.writeDiagnostic("    while handling the line \"" +
                                ReplyText::echo(LineText::trim(currentLine)) + "\"");
    }
    // Emptied after a failure too, so that a later report does not blame this line.
    currentLine.clear();
}

}  // namespace ostrel
