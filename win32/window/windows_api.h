#pragma once
// <windows.h> for the window's files: without min/max macros, and without
// the text macros that would rename the ports' DrawText and
// OutputDebugString methods.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef DrawText
#undef OutputDebugString
