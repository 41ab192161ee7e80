#pragma once
// The Win32 window of the Windows program: what it runs when the command
// line asks for no terminal action and no headless run.
#include "app/command_line.h"
#include "app/link_recording.h"

namespace korvex::win32 {

// Shows the dialog (with the lever pad beside it under --simulate, --demo,
// --sequential and --replay) until it is closed; returns the exit status.
int RunWin32Window(const app::CommandLine& cl, app::LinkRecording& linkRecording,
                   const char* version);

}  // namespace korvex::win32
