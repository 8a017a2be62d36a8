#pragma once

namespace ostrel {

// What the process sets up about its own environment before the engine starts: standard
// descriptors and signals on POSIX systems, the standard streams' mode and the console's
// interrupt events on Windows. Everything here runs once, first thing in main.
class Platform final {
  public:
    // On POSIX systems: opens any of standard input, output and error that the parent left
    // closed on the null device, so that no file the engine opens later takes their place and
    // receives replies meant for the GUI. Then ignores the signals that would otherwise end the
    // engine for reasons it handles itself: SIGINT (xboard sends it before each opponent move),
    // SIGPIPE (a closed output is an ignored write error) and SIGXFSZ (a log over the file-size
    // limit is an ignored write error too).
    //
    // On Windows: puts standard input and output in binary mode, so the engine reads and writes
    // the same bytes as on POSIX systems (text mode writes every LF as CR LF, drops the CR of a
    // CR LF read and ends the input at a Ctrl-Z), and ignores the console's Ctrl-C and
    // Ctrl-Break events as SIGINT is ignored elsewhere.
    static void start();
};

}  // namespace ostrel
