#pragma once
// Clock and timers of the desktop program.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

#include "platform/clock.h"
#include "platform/steady_clock.h"
#include "platform/timers.h"

namespace korvex::qtwin {

// The program's clock (one for the window and the terminal actions).
using korvex::SteadyClock;

// One QTimer per id on the user-interface thread. Each due timer calls
// onTimer(id) and keeps firing every period until stopped.
class QtTimerHost final : public QObject, public TimerHost {
    Q_OBJECT
public:
    explicit QtTimerHost(std::function<void(int)> onTimer, QObject* parent = nullptr);
    void SetTimer(int id, std::uint32_t periodMs) override;
    void KillTimer(int id) override;
    // Any thread: the start is queued to the thread this object lives on.
    void PostSetTimer(int id, std::uint32_t periodMs) override;

    bool Running(int id) const;
    int Interval(int id) const;  // -1 when the timer was never set

private:
    std::function<void(int)> m_onTimer;
    std::map<int, QTimer*> m_timers;
};

}  // namespace korvex::qtwin
