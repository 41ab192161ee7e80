#pragma once
#include <string>
#include <vector>

namespace korvex {

// The dialog's controls, addressed by their ids (see res/dialog_template.h).
// User-interface thread only. Unknown ids are ignored (getters return empty
// text / false), like a missing child window.
class Controls {
public:
    virtual ~Controls() = default;
    virtual std::string GetText(int id) = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual bool IsEnabled(int id) = 0;
    virtual void Show(int id, bool visible) = 0;
    virtual bool IsVisible(int id) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool GetCheck(int id) = 0;
    // Gives the keyboard focus to the dialog itself (no control focused).
    virtual void FocusDialog() = 0;
    // Ids of every control that has one (group boxes without id excluded).
    virtual std::vector<int> Ids() = 0;

    // Enables or disables every control whose id lies in [lo, hi].
    void EnableRange(int lo, int hi, bool enabled) {
        for (int id : Ids()) {
            if (id >= lo && id <= hi) Enable(id, enabled);
        }
    }
};

}  // namespace korvex
