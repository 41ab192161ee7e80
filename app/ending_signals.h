#pragma once
// What ends a terminal action early: SIGINT, SIGTERM and SIGHUP on Linux;
// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down on
// Windows. The first asks the action to stop and close its link as Close
// does (session::RequestInterruption); one file per platform.

namespace korvex::app {

// While it lives, the ends above interrupt the action instead of killing
// the program between two reports (a group of register writes without its
// commit, the mode left on). Ends the caller ignores stay ignored.
class EndingSignals {
public:
    EndingSignals();
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // After the action has closed its link: when an end was asked for, ends
    // the program the way it asks (the signal raised again on Linux, so the
    // caller sees it; the console's status on Windows). Returns otherwise.
    static void EndAsAsked();
};

}  // namespace korvex::app
