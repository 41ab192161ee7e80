/*
 * Turns scenario JSON into a shifter configuration, an optional replay name and a flat list of
 * actions. ParseScenario parses the text and walks the tree; the helpers throw a Fault at the
 * first bad value, and it is caught there, so the caller sees a bool and an error with a line.
 * Objects with named fields are mostly read through Fields, where Get marks a name as known, so
 * RejectUnknown has to follow the last Get. The steps share one Budget, which is charged before
 * their actions are appended.
 */
#include "headless/scenario.h"

#include <cmath>
#include <limits>
#include <set>

#include "headless/json_reader.h"
#include "res/dialog_template.h"

namespace korvex::headless {

namespace {

// Unwinds the checks to ParseScenario with the first fault found.
struct Fault {
    ScenarioError error;
};

// Marked noreturn, like Wrong, so that a function returning a value, such as String, may end in
// the call without a return statement.
[[noreturn]] void Throw(int line, std::string message) { throw Fault{{line, std::move(message)}}; }

std::string Quote(std::string_view s) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "x" + string.
    std::string quoted;
    // The text goes in unescaped; RunHeadlessMain passes the finished message through
    // PrintableText.
    quoted.reserve(s.size() + 2);
    quoted += '"';
    quoted += s;
    quoted += '"';
    return quoted;
}

// Checks and reads the fields of one object; every field must be read,
// else it is unknown.
class Fields {
public:
    // Keeps a reference to object, so the parsed document must outlive this. ParseScenario holds
    // the document for the whole walk.
    Fields(const JsonValue& object, std::string path) : m_object(object), m_path(std::move(path)) {}

    // Null means the field is absent, which for optional fields leaves the default in place. Only
    // names that are found get recorded as used.
    const JsonValue* Get(std::string_view key) {
        const JsonValue::Member* m = m_object.Find(key);
        if (!m) return nullptr;
        m_used.insert(std::string(key));
        return m->value;
    }
    // Fails on the first field nobody asked for.
    void RejectUnknown() const {
        for (const auto& m : m_object.members) {
            if (!m_used.count(m.key)) {
                Throw(m.keyLine, "unknown field " + Quote(m.key) +
                                     (m_path.empty() ? std::string() : " in " + m_path));
            }
        }
    }
    // Names a field for messages. Key "gain" under the path "shifter" gives "shifter.gain", a
    // top-level key stands alone, and "ms" in the third step gives "ms" of step 3.
    std::string Path(std::string_view key) const {
        if (!m_step.empty()) return Quote(key) + " of " + m_step;
        return Quote(m_path.empty() ? std::string(key) : Unquoted() + "." + std::string(key));
    }
    // The fields of a step are named "field \"ms\" of step 3".
    void SetStep(std::string step) {
        m_step = step;
        m_path = std::move(step);
    }

private:
    // The path is stored with its quotes, as RejectUnknown prints it. They come off before a key
    // is joined, so that the quotes enclose the whole of "shifter.stored.h8".
    std::string Unquoted() const {
        if (m_path.size() >= 2 && m_path.front() == '"') return m_path.substr(1, m_path.size() - 2);
        return m_path;
    }
    const JsonValue& m_object;
    std::string m_path;
    std::string m_step;
    std::set<std::string> m_used;
};

const char* Describe(const JsonValue& v) { return JsonTypeName(v.type); }

// For numbers and strings the text found is shown too: a gain of 300 ends in "expected a whole
// number from 0 to 255, found a number 300".
[[noreturn]] void Wrong(const JsonValue& v, const std::string& field, const std::string& want) {
    Throw(v.line, "field " + field + ": expected " + want + ", found " + Describe(v) +
                      (v.IsNumber() || v.IsString() ? " " + (v.IsString() ? Quote(v.text) : v.text)
                                                    : std::string()));
}

std::int64_t Integer(const JsonValue& v, const std::string& field, std::int64_t lo,
                     std::int64_t hi) {
    const std::string want =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // Checked as a double before the cast, because converting a double that does not fit the
    // integer type is undefined. 3.0 passes as 3 and 3.5 fails on floor. Both limits are included.
    if (!v.IsNumber() || std::floor(v.number) != v.number || v.number < static_cast<double>(lo) ||
        v.number > static_cast<double>(hi)) {
        Wrong(v, field, want);
    }
    return static_cast<std::int64_t>(v.number);
}

double Real(const JsonValue& v, const std::string& field, double lo, double hi) {
    if (!v.IsNumber() || v.number < lo || v.number > hi) {
        char want[80];
        // %g prints 255.0 as 255 and needs at most 13 characters, so both limits fit the buffer.
        std::snprintf(want, sizeof want, "a number from %g to %g", lo, hi);
        Wrong(v, field, want);
    }
    return v.number;
}

std::uint8_t Byte(const JsonValue& v, const std::string& field) {
    return static_cast<std::uint8_t>(Integer(v, field, 0, 255));
}

// Accepts exactly one of the allowed words and lists them in the message, as in "h8" or
// "sequential". The reference returned points into v and lives as long as the document.
const std::string& String(const JsonValue& v, const std::string& field,
                          std::initializer_list<std::string_view> allowed) {
    std::string want;
    for (auto a : allowed) want += (want.empty() ? "" : " or ") + Quote(a);
    if (!v.IsString()) Wrong(v, field, want);
    for (auto a : allowed) {
        if (v.text == a) return v.text;
    }
    Wrong(v, field, want);
}

// For actions without a parameter, written as "plug": true. false is refused rather than taken as
// a step that does nothing.
void True(const JsonValue& v, const std::string& field) {
    if (!v.IsBool() || !v.boolean) Wrong(v, field, "true");
}

// Exactly n items are required, so callers may index 0 to n - 1 without a check of their own.
const std::vector<JsonValue*>& List(const JsonValue& v, const std::string& field, std::size_t n,
                                    const std::string& of) {
    if (!v.IsArray() || v.items.size() != n) {
        Wrong(v, field, "a list of " + std::to_string(n) + " " + of);
    }
    return v.items;
}

bool IsGateName(std::string_view name) {
    static const std::set<std::string_view> kGates{"1", "2", "3", "4", "5", "6",
                                                   "7", "R", "N", "-", "+"};
    return kGates.count(name) != 0;
}

// Lever positions are 100 % gain units on the 0..255 axes.
sim::LeverPoint LeverPoint(const JsonValue& v, const std::string& field) {
    const auto& xy = List(v, field, 2, "numbers [X, Y] from 0 to 255");
    return {Real(*xy[0], field, 0.0, 255.0), Real(*xy[1], field, 0.0, 255.0)};
}

// Client pixels; the run ignores points outside its client area.
std::pair<int, int> Pixel(const JsonValue& v, const std::string& field) {
    const auto& xy = List(v, field, 2, "whole numbers [x, y] from 0 to 10000");
    return {static_cast<int>(Integer(*xy[0], field, 0, 10000)),
            static_cast<int>(Integer(*xy[1], field, 0, 10000))};
}

// Changes only what the object names; other settings keep what ParseShifter has put there,
// including the alternative product's defaults. A fault halfway leaves config partly filled, which
// does no harm because ParseScenario then drops its local result.
void ParseStored(const JsonValue& v, sim::ShifterConfig& config) {
    if (!v.IsObject()) Wrong(v, "\"shifter.stored\"", "an object");
    Fields f(v, "\"shifter.stored\"");
    if (auto* h8 = f.Get("h8")) {
        const auto& items = List(*h8, f.Path("h8"), 8, "whole numbers from 0 to 255");
        for (std::size_t i = 0; i < 8; ++i) config.storedH8[i] = Byte(*items[i], f.Path("h8"));
    }
    if (auto* seq = f.Get("sequential")) {
        const auto& items =
            List(*seq, f.Path("sequential"), 2, "whole numbers [down, up] from 0 to 255");
        for (std::size_t i = 0; i < 2; ++i) {
            config.storedSequential[i] = Byte(*items[i], f.Path("sequential"));
        }
    }
    if (auto* g = f.Get("h8_gain")) config.storedH8Gain = Byte(*g, f.Path("h8_gain"));
    if (auto* g = f.Get("sequential_gain")) {
        config.storedSequentialGain = Byte(*g, f.Path("sequential_gain"));
    }
    if (auto* a = f.Get("analog_mode")) {
        // true/false for on/off, or the register byte itself (0 = on).
        if (a->IsBool()) {
            config.analogMode = a->boolean ? 0 : 1;
        } else if (a->IsNumber()) {
            config.analogMode = Byte(*a, f.Path("analog_mode"));
        } else {
            Wrong(*a, f.Path("analog_mode"), "true, false or a whole number from 0 to 255");
        }
    }
    f.RejectUnknown();
}

void ParseFirmware(const JsonValue& v, const std::string& field, sim::ShifterConfig& config) {
    const std::string want = "a version \"major.minor\", each part from 0 to 255";
    if (!v.IsString()) Wrong(v, field, want);
    const std::string& s = v.text;
    const auto dot = s.find('.');
    // Each part is read as a whole number, so "2.10" is major 2, minor 10 and differs from "2.1";
    // a JSON number could not keep them apart. Three digits at most keep n within 999 until the
    // test against 255. In "1.2.3" the second part is "2.3", which fails on the dot.
    auto part = [&](std::string_view p) -> std::uint8_t {
        if (p.empty() || p.size() > 3) Wrong(v, field, want);
        int n = 0;
        for (char c : p) {
            if (c < '0' || c > '9') Wrong(v, field, want);
            n = n * 10 + (c - '0');
        }
        if (n > 255) Wrong(v, field, want);
        return static_cast<std::uint8_t>(n);
    };
    if (dot == std::string::npos) Wrong(v, field, want);
    config.firmwareMajor = part(std::string_view(s).substr(0, dot));
    config.firmwareMinor = part(std::string_view(s).substr(dot + 1));
}

void ParseShifter(const JsonValue& v, sim::ShifterConfig& config) {
    if (!v.IsObject()) Wrong(v, "\"shifter\"", "an object");
    Fields f(v, "\"shifter\"");
    // The product first: the alternative one starts from its own defaults
    // (its gains are plain values, not codes), which the other fields refine.
    if (auto* p = f.Get("product")) {
        if (String(*p, f.Path("product"), {"main", "alternative"}) == "alternative") {
            config = sim::AlternativeProductConfig();
        }
    }
    if (auto* s = f.Get("serial")) {
        config.serial = static_cast<std::uint32_t>(Integer(*s, f.Path("serial"), 0, 0xFFFFFFFFLL));
    }
    if (auto* fw = f.Get("firmware")) ParseFirmware(*fw, f.Path("firmware"), config);
    if (auto* m = f.Get("mode")) {
        config.sequentialMode = String(*m, f.Path("mode"), {"h8", "sequential"}) == "sequential";
    }
    if (auto* g = f.Get("gain")) config.gain = Byte(*g, f.Path("gain"));
    if (auto* s = f.Get("stored")) ParseStored(*s, config);
    if (auto* g = f.Get("gates")) {
        if (!g->IsObject()) Wrong(*g, f.Path("gates"), "an object");
        // Gate names are checked here because these members do not go through Fields. Gates that
        // are not listed keep their present positions.
        for (const auto& m : g->members) {
            if (!IsGateName(m.key)) {
                Throw(m.keyLine, "unknown gate " + Quote(m.key) +
                                     " in \"shifter.gates\" (gates are \"1\"..\"7\", \"R\", "
                                     "\"N\", \"-\", \"+\")");
            }
            config.gates[m.key] = LeverPoint(*m.value, "\"shifter.gates." + m.key + "\"");
        }
    }
    if (auto* n = f.Get("noise"))
        config.noise = static_cast<int>(Integer(*n, f.Path("noise"), 0, 64));
    // Kept after its own check so that the interval below can be refused when both are given. The
    // error then carries the interval's line.
    const JsonValue* rate = f.Get("report_rate_hz");
    if (rate) {
        config.reportRateHz = static_cast<std::uint32_t>(
            Integer(*rate, f.Path("report_rate_hz"), 1, sim::kMaxReportRateHz));
    }
    if (auto* r = f.Get("report_interval_ms")) {
        if (rate) {
            Throw(r->line,
                  "\"shifter.report_interval_ms\" and \"shifter.report_rate_hz\" cannot go "
                  "together: give one of them");
        }
        config.reportIntervalMs =
            static_cast<std::uint32_t>(Integer(*r, f.Path("report_interval_ms"), 1, 1000));
    }
    if (auto* s = f.Get("seed")) {
        config.seed = static_cast<std::uint32_t>(Integer(*s, f.Path("seed"), 0, 0xFFFFFFFFLL));
    }
    if (auto* a = f.Get("attached")) {
        if (!a->IsBool()) Wrong(*a, f.Path("attached"), "true or false");
        config.attached = a->boolean;
    }
    f.RejectUnknown();
}

// Asking for "ms" is what makes it a known field, so only the steps that call this accept it:
// lever and drag. {"wait": 5, "ms": 10} fails with an unknown field "ms".
std::uint32_t Ms(Fields& f, std::uint32_t fallback) {
    const JsonValue* v = f.Get("ms");
    if (!v) return fallback;
    return static_cast<std::uint32_t>(Integer(*v, f.Path("ms"), 0, kMaxStepMs));
}

Action PointerAction(Action::Kind kind, int line, int x, int y) {
    Action a;
    a.line = line;
    a.kind = kind;
    a.px = x;
    a.py = y;
    return a;
}

// Writes a drag out as plain actions. With an interval of 10 ms, a drag of 25 ms becomes press,
// wait 10, move, wait 10, move, wait 5, move, release.
void ExpandDrag(std::pair<int, int> from, std::pair<int, int> to, std::uint32_t ms, int line,
                std::vector<Action>& out) {
    // Integer interpolation at time t, rounded to the nearest pixel.
    auto lerp = [ms](int p, int q, std::uint32_t t) -> int {
        // Without time there is nothing to divide by, and the single move goes straight to the end
        // point.
        if (ms == 0) return q;
        // Both sides are doubled so that half of den is a whole number even for an odd ms.
        // Division truncates toward zero, so a negative num is negated, rounded and negated back,
        // which rounds leftward drags like rightward ones. For q - p = -7, t = 10, ms = 25: num is
        // -140, den is 50, (140 + 25) / 50 is 3, so r is -3 for an exact -2.8.
        const std::int64_t num = static_cast<std::int64_t>(q - p) * t * 2;
        const std::int64_t den = static_cast<std::int64_t>(ms) * 2;
        const std::int64_t r = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
        return p + static_cast<int>(r);
    };
    out.push_back(PointerAction(Action::Kind::MouseDown, line, from.first, from.second));
    std::uint32_t t = 0;
    // The body runs at least once, so a drag of 0 ms still gets its one move, with no wait since
    // next equals t. The last pass has t equal to ms, which puts the final move exactly on the end
    // point.
    do {
        const std::uint32_t next = std::min<std::uint32_t>(t + kDragMoveIntervalMs, ms);
        if (next > t) {
            Action w;
            w.line = line;
            w.kind = Action::Kind::Wait;
            w.ms = next - t;
            out.push_back(w);
        }
        t = next;
        out.push_back(PointerAction(Action::Kind::MouseMove, line, lerp(from.first, to.first, t),
                                    lerp(from.second, to.second, t)));
    } while (t < ms);
    out.push_back(PointerAction(Action::Kind::MouseUp, line, to.first, to.second));
}

// Actions a drag of ms expands into (ExpandDrag): press, a wait and a move
// per interval, release; without time, press, one move, release.
std::uint64_t DragActions(std::uint32_t ms) {
    if (ms == 0) return 3;
    // Rounds the intervals up: 25 ms at 10 ms each is (25 + 9) / 10 = 3, so 2 + 2 * 3 = 8 actions.
    // This must match what ExpandDrag appends, since the budget is charged from this count.
    return 2 + 2 * ((std::uint64_t{ms} + kDragMoveIntervalMs - 1) / kDragMoveIntervalMs);
}

// Keeps the running totals of a scenario within its bounds.
class Budget {
public:
    // Throws when either total would pass its limit; reaching it exactly is allowed. The totals
    // change only after both tests, and where names the step in the message.
    void Take(int line, const std::string& where, std::uint64_t ms, std::uint64_t actions) {
        if (m_ms + ms > kMaxScenarioMs) {
            Throw(line, where + ": the scenario would take more than " +
                            std::to_string(kMaxScenarioMs / 3600000) + " hours of virtual time");
        }
        if (m_actions + actions > kMaxActions) {
            Throw(line, where + ": the scenario would make more than " +
                            std::to_string(kMaxActions) +
                            " actions (a drag makes two every 10 ms)");
        }
        m_ms += ms;
        m_actions += actions;
    }

private:
    std::uint64_t m_ms = 0;
    std::uint64_t m_actions = 0;
};

void ParseStep(const JsonValue& v, std::size_t index, Budget& budget, std::vector<Action>& out) {
    const std::string where = "step " + std::to_string(index + 1);
    if (!v.IsObject())
        Throw(v.line, where + ": expected an object with one action, found " + Describe(v));
    static const std::vector<std::string_view> kActions{"wait",   "lever", "mode",    "plug",
                                                        "unplug", "click", "mouse",   "drag",
                                                        "key",    "close", "snapshot"};
    // A step holds one action name, and its other fields are options of that action. In {"lever":
    // "3", "ms": 50} the action is "lever", and "ms" is left for that branch to read.
    const JsonValue::Member* action = nullptr;
    for (const auto& m : v.members) {
        bool isAction = false;
        for (auto a : kActions) isAction = isAction || m.key == a;
        if (!isAction) continue;
        if (action) {
            Throw(m.keyLine, where + ": two actions " + Quote(action->key) + " and " +
                                 Quote(m.key) + " in one step");
        }
        action = &m;
    }
    if (!action) {
        // Name the first field, which is the unknown action the author meant.
        if (!v.members.empty()) {
            Throw(v.members.front().keyLine,
                  where + ": unknown action " + Quote(v.members.front().key));
        }
        Throw(v.line, where + ": empty step, expected one action");
    }

    Fields f(v, "");
    f.SetStep(where);
    // Cannot be null, because the key was just taken from the same object. The lookup also marks
    // the action as used for RejectUnknown.
    const JsonValue& value = *f.Get(action->key);
    const std::string field = f.Path(action->key);
    Action a;
    a.line = action->keyLine;
    const std::string& key = action->key;
    if (key == "wait") {
        a.kind = Action::Kind::Wait;
        a.ms = static_cast<std::uint32_t>(Integer(value, field, 0, kMaxStepMs));
    } else if (key == "lever") {
        a.ms = Ms(f, kDefaultLeverMs);
        if (value.IsString()) {
            if (!IsGateName(value.text)) {
                Wrong(value, field,
                      "a gate \"1\"..\"7\", \"R\", \"N\", \"-\", \"+\" or a position [X, Y]");
            }
            // Only the name is stored; the gate's position is not looked up here.
            a.kind = Action::Kind::LeverGate;
            a.gate = value.text;
        } else if (value.IsArray()) {
            a.kind = Action::Kind::LeverPoint;
            const auto p = LeverPoint(value, field);
            a.x = p.x;
            a.y = p.y;
        } else {
            Wrong(value, field, "a gate name or a position [X, Y]");
        }
    } else if (key == "mode") {
        a.kind = Action::Kind::Mode;
        a.sequential = String(value, field, {"h8", "sequential"}) == "sequential";
    } else if (key == "plug") {
        True(value, field);
        a.kind = Action::Kind::Plug;
    } else if (key == "unplug") {
        True(value, field);
        a.kind = Action::Kind::Unplug;
    } else if (key == "click") {
        a.kind = Action::Kind::Click;
        a.control = static_cast<int>(Integer(value, field, 0, 65535));
        // The message below spells these ids out as numbers, so the set and the text have to
        // change together.
        static const std::set<int> kClickable{res::id::kReadRegisters, res::id::kAdjust,
                                              res::id::kReTest,        res::id::kApply,
                                              res::id::kAnalogMode,    res::id::kClose};
        if (!kClickable.count(a.control)) {
            Wrong(value, field, "a button id: 1000, 1011, 1012, 1013, 1017 or 1020");
        }
    } else if (key == "mouse") {
        const std::string& what = String(value, field, {"move", "down", "up"});
        a.kind = what == "move"   ? Action::Kind::MouseMove
                 : what == "down" ? Action::Kind::MouseDown
                                  : Action::Kind::MouseUp;
        const JsonValue* at = f.Get("at");
        // There is no value to point at, so the error carries the line of the "mouse" key.
        if (!at) Throw(a.line, where + ": \"mouse\" needs a field \"at\": [x, y]");
        const auto p = Pixel(*at, f.Path("at"));
        a.px = p.first;
        a.py = p.second;
    } else if (key == "drag") {
        const auto& ends = List(value, field, 2, "points [[x1, y1], [x2, y2]]");
        const auto from = Pixel(*ends[0], field);
        const auto to = Pixel(*ends[1], field);
        const std::uint32_t ms = Ms(f, kDefaultDragMs);
        // A drag yields several actions, so it does its own final checks and returns before the
        // shared ending, which would append one more. The budget comes before the expansion, so an
        // overlong drag is refused before its actions take up memory.
        f.RejectUnknown();
        budget.Take(action->keyLine, where, ms, DragActions(ms));
        ExpandDrag(from, to, ms, action->keyLine, out);
        return;
    } else if (key == "key") {
        a.kind = Action::Kind::Key;
        a.key = String(value, field, {"Enter", "Escape"}) == "Enter" ? Action::KeyName::Enter
                                                                     : Action::KeyName::Escape;
    } else if (key == "close") {
        True(value, field);
        a.kind = Action::Kind::Close;
    } else if (key == "snapshot") {
        if (!value.IsString() || !ValidSnapshotName(value.text)) {
            Wrong(value, field,
                  "a file name of letters, digits, '-', '_' and '.', not starting with '.'");
        }
        a.kind = Action::Kind::Snapshot;
        a.name = value.text;
    }
    // Reached by the actions other than drag. Wait and lever have set a.ms, the others charge the
    // value Action starts with, and each counts as one action.
    f.RejectUnknown();
    budget.Take(a.line, where, a.ms, 1);
    out.push_back(std::move(a));
}

}  // namespace

// Accepts 1 to 100 ASCII characters. With '/' refused, the name stays a single path component, and
// the test for a leading dot also rules out "." and "..", while "a..b" passes. The ranges are
// compared directly, so the locale has no say.
bool ValidSnapshotName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool ParseScenario(std::string_view text, Scenario& scenario, ScenarioError& error) {
    JsonDocument doc;
    JsonError syntax;
    if (!doc.Parse(text, syntax)) {
        error = ScenarioError{syntax.line, "syntax error: " + syntax.message};
        return false;
    }
    try {
        // Built apart from the caller's scenario, which is assigned only once everything has
        // passed; on failure it stays as it was.
        Scenario result;
        const JsonValue& root = doc.Root();
        if (!root.IsObject()) Wrong(root, "(the scenario)", "an object");
        Fields f(root, "");
        if (auto* s = f.Get("shifter")) ParseShifter(*s, result.shifter);
        if (auto* r = f.Get("replay")) {
            if (!r->IsString() || r->text.empty() || r->text.find('\0') != std::string::npos) {
                Wrong(*r, "\"replay\"", "the name of a recording file");
            }
            result.replay = r->text;
        }
        const JsonValue* steps = f.Get("steps");
        if (!steps) Throw(root.line, "missing field \"steps\" (the list of actions)");
        if (!steps->IsArray()) Wrong(*steps, "\"steps\"", "a list of actions");
        // Comes before the steps are parsed, so a misspelt top-level field is reported ahead of
        // any fault inside a step. An empty list of steps is accepted and gives no actions.
        f.RejectUnknown();
        Budget budget;
        for (std::size_t i = 0; i < steps->items.size(); ++i) {
            // The run ends at "close": a step after it would silently never run.
            if (!result.actions.empty() && result.actions.back().kind == Action::Kind::Close) {
                Throw(steps->items[i]->line, "step " + std::to_string(i + 1) +
                                                 " comes after \"close\", which ends the run");
            }
            ParseStep(*steps->items[i], i, budget, result.actions);
        }
        scenario = std::move(result);
        // Only Fault is caught below; other exceptions, such as running out of memory, pass on to
        // the caller.
        return true;
    } catch (const Fault& fault) {
        error = fault.error;
        return false;
    }
}

}  // namespace korvex::headless
