#pragma once
// A request to end a terminal action early (SIGINT, SIGTERM, SIGHUP): the
// action stops waiting and closes its link as Close does, so the shifter gets
// its stored gain back and its mode switched off, and a write group already
// on its way is finished with its commit rather than left half done.
namespace korvex::session {

// Async-signal-safe: a lock-free atomic store.
void RequestInterruption();
bool InterruptionRequested();
// For tests and for a program that runs several actions.
void ClearInterruption();

}  // namespace korvex::session
