// Ending a link.
#include "link/commands.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::CloseLink() {
    const bool wasOpen = m_pDevice != nullptr;
    if (wasOpen) {
        // Give the shifter back its own gain, then switch the mode off; the
        // pauses give the writer time to send both before it is stopped.
        if (m_bGainRegsValid) {
            QueueCommand(Command::LiveGainRestore,
                         {SequentialMode() ? SeqGainRegOrCurrent() : H8GainRegOrCurrent()});
            m_bGainRegsValid = false;
        }
        m_ports.clock.Sleep(50);
        QueueCommand(Command::ModeSwitchOff);
        m_ports.clock.Sleep(100);
    }
    // Both threads must have ended before the device handle goes and before
    // anyone may reset or free the rings.
    if (m_transport) {
        m_transport->RequestStop();
        m_transport->Join();
    }
    m_hDevice.reset();
    m_pDevice.reset();
    m_transport.reset();
    m_ports.controls.EnableRange(0, 9999, false);
    if (wasOpen) {
        // A device change that came while this link was open or closing was
        // ignored, and the shifter may already be back (a replug takes tens
        // of ms, closing 150 ms): search again rather than wait for a change
        // that may never come. The dialog's close stops this timer again.
        m_ports.timers.KillTimer(kTimerDetect);
        m_ports.timers.SetTimer(kTimerDetect, 500);
    }
}

}  // namespace korvex
