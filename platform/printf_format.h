#pragma once
// The printf checks of the program's formatting functions. mingw's headers
// take "printf" as Microsoft's, which knows no %zu; the program formats with
// mingw's own (ANSI) printf, which the "gnu_printf" check describes.
#if defined(__MINGW32__)
#define KORVEX_PRINTF_FORMAT(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#else
#define KORVEX_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#endif
