#pragma once
#include <memory>

namespace korvex {

class CZentraGearShiftDlg;

// Moves reports between the open device and the dialog's rings. The desktop
// program runs the reader and writer threads; headless runs replace them by a
// pump driven from the virtual clock. User-interface thread only.
class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    // Starts moving reports for the dialog's current device and rings.
    virtual void Start(CZentraGearShiftDlg& dlg) = 0;
    // Stop request; safe to repeat, and safe when not started.
    virtual void RequestStop() = 0;
    // Waits until nothing touches the rings or the device any more (joins the
    // threads; an outstanding transfer is finished or cancelled first).
    virtual void Join() = 0;
};

}  // namespace korvex
