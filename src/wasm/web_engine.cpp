// The engine in a web page: the same engine as the program's, built for WebAssembly and run in
// the page's worker, which hands it the lines a GUI would write to standard input one at a
// time. Its replies go to standard output, which the worker's print function receives line
// by line as they are written, during a search too.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <iostream>
#include <string_view>

#include "ostrel/protocol/CommandLoop.h"
#include "ostrel/protocol/ProtocolChoice.h"

namespace {

// The engine of the page, assembled as the program assembles it, without a log file.
struct WebEngine {
    ostrel::ProtocolChoice choice{std::cout, [] { return ostrel::ProtocolChoice::newSearch(); }};
    ostrel::CommandLoop loop{nullptr};
    bool ended = false;
};

WebEngine& engine() {
    static WebEngine theEngine;
    return theEngine;
}

}  // namespace

// Handles one received line: the `length` bytes at `bytes`, its line feed included (the last
// line of an input may lack it). Returns 1 while the engine goes on, 0 once it has ended
// ("quit" or a failure, which it has reported); an ended engine ignores further lines.
extern "C" EMSCRIPTEN_KEEPALIVE int ostrel_line(const char* bytes, std::size_t length) {
    WebEngine& web = engine();
    if (!web.ended) {
        web.ended = !web.loop.handleLines(std::string_view(bytes, length), web.choice);
    }
    return web.ended ? 0 : 1;
}
