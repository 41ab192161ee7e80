#pragma once
// A PTY in raw mode for an emulated device node: the device side's bytes
// reach the program's side unchanged, and the other way round.
#include <pty.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvex::testing {

// Opens the pair; returns the terminal side's name (/dev/pts/N).
inline std::string OpenRawPty(int& master, int& terminal) {
    char name[256] = {};
    if (::openpty(&master, &terminal, name, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    return name;
}

}  // namespace korvex::testing
