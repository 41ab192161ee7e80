#pragma once
// SIGINT, SIGTERM and SIGHUP close the window like its Close button, so the
// shifter gets its stored gain back and its mode switched off before the
// program ends. The handler only writes to a pipe; the event loop does the
// rest on the user-interface thread.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace korvex::app {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_onQuit;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace korvex::app
