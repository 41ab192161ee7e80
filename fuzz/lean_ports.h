#pragma once
// Ports for the dialog fuzz target that allocate as little as they can: under
// the address sanitizer every allocation records a stack, and the dialog sets
// labels and writes debug lines on every tick.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/diagnostics.h"
#include "res/dialog_template.h"

namespace korvex {

// The dialog template's controls as a fixed table, like TableControls, but
// changed in place and put back to the template by Reset, so the text
// buffers are reused from one input to the next.
class LeanControls final : public Controls {
public:
    LeanControls() {
        for (const auto& c : res::kControls) {
            if (c.id >= 0) m_ids.push_back(c.id);
        }
        Reset();
    }

    void Reset() {
        std::size_t i = 0;
        for (const auto& c : res::kControls) {
            if (c.id < 0) continue;
            State& s = m_states[i++];
            s.text.assign(c.caption);
            s.enabled = c.enabled;
            s.visible = c.visible;
            s.checked = false;
        }
    }

    std::string GetText(int id) override {
        const State* s = Find(id);
        return s ? s->text : std::string();
    }
    void SetText(int id, const std::string& text) override {
        if (State* s = Find(id)) s->text = text;
    }
    void Enable(int id, bool enabled) override {
        if (State* s = Find(id)) s->enabled = enabled;
    }
    bool IsEnabled(int id) override { return Find(id) && Find(id)->enabled; }
    void Show(int id, bool visible) override {
        if (State* s = Find(id)) s->visible = visible;
    }
    bool IsVisible(int id) override { return Find(id) && Find(id)->visible; }
    void SetCheck(int id, bool checked) override {
        if (State* s = Find(id)) s->checked = checked;
    }
    bool GetCheck(int id) override { return Find(id) && Find(id)->checked; }
    void FocusDialog() override {}
    std::vector<int> Ids() override { return m_ids; }

private:
    struct State {
        std::string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
    };

    State* Find(int id) {
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == id) return &m_states[i];
        }
        return nullptr;
    }

    std::vector<int> m_ids;
    std::array<State, res::kControls.size()> m_states;
};

// Debug lines are formatted by the dialog and dropped here: nothing reads
// them, and keeping them would allocate a string each.
class DroppedDiagnostics final : public Diagnostics {
public:
    void OutputDebugString(std::string_view) override {}
};

}  // namespace korvex
