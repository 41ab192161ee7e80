#pragma once
// The window's two questions, as task dialogs with buttons that say what
// they do (a message box falls back to Yes/No/Cancel when comctl32 6 is not
// there).
#include <string>

#include "win32/window/shifter_window.h"

namespace korvex::win32 {

// Moved lines not yet applied, when the window closes: Apply, Discard or
// Stay (the default, and Escape).
UnappliedLines AskAboutUnappliedLines(HWND owner);

// Before writing a backup back: true for Restore; Cancel is the default and
// Escape. when is the backup's time ("2026-12-15 11:50:00 UTC").
bool AskAboutRestore(HWND owner, const std::string& when);

}  // namespace korvex::win32
