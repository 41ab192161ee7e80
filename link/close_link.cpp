// Ending a link.
#include "link/commands.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::CloseLink() {
    if (m_pDevice) {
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
}

}  // namespace korvex
