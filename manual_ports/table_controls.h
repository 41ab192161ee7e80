/*
 * Holds the text and flags of each control in a map by id, seeded once from the dialog template.
 * The setters for text, enabled, visible and checked all go through Change, which compares the
 * state before and after and tells the observer only about a real difference. Getters look the id
 * up with Find and fall back to empty text or false when it is unknown. Focus is kept apart from
 * this and is not reported.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "res/dialog_template.h"

namespace korvex {

// The dialog's controls as a plain table, filled from the dialog template.
// Used by tests and headless runs; can report each change to an observer.
class TableControls final : public Controls {
public:
    struct State {
        std::string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
    };

    TableControls() {
        for (const auto& c : res::kControls) {
            // Entries with a negative id get no state, so -1 can stand for the dialog itself in
            // m_focus.
            if (c.id < 0) continue;
            // Keeps the template's order for Ids, which the map, sorted by id, would lose.
            m_order.push_back(c.id);
            m_states[c.id] = State{std::string(c.caption), c.enabled, c.visible, false};
        }
    }

    std::string GetText(int id) override { return Find(id) ? Find(id)->text : std::string(); }
    void SetText(int id, const std::string& text) override {
        Change(id, [&](State& s) { s.text = text; });
        // Counts the call even when the text is the same or the id is not in the table.
        ++m_setTextCount[id];
    }
    void Enable(int id, bool enabled) override {
        Change(id, [&](State& s) { s.enabled = enabled; });
    }
    bool IsEnabled(int id) override { return Find(id) && Find(id)->enabled; }
    void Show(int id, bool visible) override {
        Change(id, [&](State& s) { s.visible = visible; });
    }
    bool IsVisible(int id) override { return Find(id) && Find(id)->visible; }
    void SetCheck(int id, bool checked) override {
        Change(id, [&](State& s) { s.checked = checked; });
    }
    bool GetCheck(int id) override { return Find(id) && Find(id)->checked; }
    void FocusDialog() override { m_focus = -1; }
    std::vector<int> Ids() override { return m_order; }

    // Null for an unknown id. Otherwise the pointer stays valid while the table lives, since
    // entries are not erased, and it shows later changes.
    const State* Find(int id) const {
        auto it = m_states.find(id);
        return it == m_states.end() ? nullptr : &it->second;
    }
    void SetFocus(int id) { m_focus = id; }
    int Focus() const { return m_focus; }
    // How many times SetText was called for a control (changed or not).
    int SetTextCount(int id) const {
        auto it = m_setTextCount.find(id);
        return it == m_setTextCount.end() ? 0 : it->second;
    }
    // Called after a control's state really changed.
    void SetObserver(std::function<void(int id, const State&)> observer) {
        m_observer = std::move(observer);
    }

private:
    template <class F>
    void Change(int id, F f) {
        // An unknown id is ignored: f does not run and the observer hears nothing.
        auto it = m_states.find(id);
        if (it == m_states.end()) return;
        // A full copy, because f edits the entry in place and the old values are needed for the
        // comparison.
        State before = it->second;
        f(it->second);
        const State& after = it->second;
        bool changed = before.text != after.text || before.enabled != after.enabled ||
                       before.visible != after.visible || before.checked != after.checked;
        if (changed && m_observer) m_observer(id, after);
    }

    std::vector<int> m_order;
    std::map<int, State> m_states;
    std::map<int, int> m_setTextCount;
    int m_focus = -1;
    std::function<void(int, const State&)> m_observer;
};

}  // namespace korvex
