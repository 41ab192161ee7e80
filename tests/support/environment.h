#pragma once
// Setting and clearing environment variables in tests, on Windows too
// (msvcrt has no setenv; an empty _putenv_s value removes the variable).
#include <cstdlib>

namespace korvex::testing {

inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void ClearEnvironment(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

}  // namespace korvex::testing
