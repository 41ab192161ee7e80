/*
 * Moves reports between the dialog's rings and its HID device on the caller's thread. Start
 * attaches a dialog, and each Pump then drains the output ring before it fills the input ring.
 * After a disconnect m_lost stops the reading until the next Start, while queued output is still
 * offered to the device.
 */
#include "headless/pumped_transport.h"

#include <algorithm>

#include "shell/gear_shift_dlg.h"

namespace korvex::headless {

void PumpedTransport::Start(CZentraGearShiftDlg& dlg) {
    m_dlg = &dlg;
    m_running = true;
    m_lost = false;
}

PumpCounts PumpedTransport::Pump() {
    PumpCounts counts;
    if (!m_running || !m_dlg || !m_dlg->m_hDevice) return counts;
    // Sending comes first, so a reply the device has ready at once can be read in the same pump.
    SendQueued(counts);
    ReadDue(counts);
    return counts;
}

void PumpedTransport::SendQueued(PumpCounts& counts) {
    HidDevice& device = *m_dlg->m_hDevice;
    OutputRing& ring = m_dlg->m_ppOutputRing;
    if (!ring.Allocated()) return;
    // Capped at the slot size, so first(length) stays inside the slot.
    const std::size_t length = std::min(m_dlg->m_nOutputReportLength, ring.SlotBytes());
    while (!ring.Empty()) {
        // A failed write loses its report, as on the real link; the next
        // report is still sent.
        device.Write(ring.ConsumerSlot().first(length));
        ring.AdvanceRead();
        ++counts.sent;
    }
}

void PumpedTransport::ReadDue(PumpCounts& counts) {
    if (m_lost) return;
    HidDevice& device = *m_dlg->m_hDevice;
    InputRing& ring = m_dlg->m_ppInputRing;
    if (!ring.Allocated()) return;
    while (!ring.Full()) {
        auto slot = ring.ProducerSlot();
        // Clears what an earlier report left, in case the new one is shorter than the slot.
        std::fill(slot.begin(), slot.end(), 0);
        const HidIo io = device.Read(slot, 0);
        switch (io.status) {
            case HidStatus::Ok:
                ring.AdvanceWrite();
                ++counts.received;
                continue;
            // Nothing more is due. The ring was not advanced, so the next read uses this slot
            // again.
            case HidStatus::Timeout:
                return;
            case HidStatus::Error:
                // Hand over a zero slot (report id 0, which the tick skips),
                // and look again at the next pump rather than spin here.
                std::fill(slot.begin(), slot.end(), 0);
                ring.AdvanceWrite();
                ++counts.received;
                return;
            case HidStatus::Disconnected:
                std::fill(slot.begin(), slot.end(), 0);
                ring.AdvanceWrite();
                ++counts.received;
                // Set before the signal, so a Pump reached from it would not read again.
                m_lost = true;
                m_dlg->SignalDeviceLost();
                return;
        }
    }
}

std::unique_ptr<LinkTransport> MakePumpedTransport(void* context) {
    (void)context;
    return std::make_unique<PumpedTransport>();
}

}  // namespace korvex::headless
