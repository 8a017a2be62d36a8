#pragma once

namespace ostrel {

// What the process sets up about its own environment before the engine starts: standard
// descriptors and signals on POSIX systems. Everything here runs once, first thing in main.
class Platform final {
  public:
    // Opens any of standard input, output and error that the parent left closed on the null
    // device, so that no file the engine opens later takes their place and receives replies
    // meant for the GUI. Then ignores the signals that would otherwise end the engine for
    // reasons it handles itself: SIGINT (xboard sends it before each opponent move), SIGPIPE
    // (a closed output is an ignored write error) and SIGXFSZ (a log over the file-size limit
    // is an ignored write error too).
    static void start();
};

}  // namespace ostrel
