#pragma once
// <windows.h> for the program's Windows files, without the macros that take
// the ports' method names: DrawText (TextRenderer) and OutputDebugString
// (Diagnostics) are the W functions' names there. Call DrawTextW and
// OutputDebugStringW by their own names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef DrawText
#undef OutputDebugString
