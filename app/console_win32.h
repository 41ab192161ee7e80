#pragma once
// The Windows program's console: UTF-8 text, and for the window program
// (GUI subsystem, which gets no console of its own) the console of the
// cmd or PowerShell it was started from, so an action's output shows there.

namespace korvex::win32 {

void SetUpConsole();

}  // namespace korvex::win32
