#pragma once
// Qt's platform plugin started without its abort: the display was judged
// before (app/display_probe.h), but a server can go between that look and
// Qt's own connection, or refuse it (no authority).
namespace korvex::app {

// While it lives, Qt's messages about its platform plugin are kept back (and
// said when it ends) and a fatal one ends the program with one line and
// status 1 instead of Qt's lines and an abort. With verbose Qt's lines go to
// standard error as they come.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(bool verbose);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace korvex::app
