/*
 * Watches the shifter and its game nodes side by side for a set time, to show which game buttons
 * go with which gate. RunGamesSee takes the node list first, then opens the link and hands Watch
 * two callbacks: one follows the gate in the status reports, the other collects what the nodes
 * report. Both feed one GameGateCheck, which is started by the first status and finished once the
 * link is closed. Text output is written as changes come; JSON output is gathered and written as
 * one document at the end.
 */
#include "cli/games_see.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/action_support.h"
#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "session/link_session.h"

namespace korvex::cli {

namespace {

using i18n::Format;
using i18n::Tr;
using Json = nlohmann::ordered_json;

// "  1.2 s  " before each change: tenths of a second since the watch began.
std::string Stamp(std::uint32_t ms) {
    // Tenths are cut, not rounded: 1290 ms gives 1 and 290 / 100 = 2, so "1.2 s". The largest
    // 32-bit time has seven digits of seconds, which still fits the buffer.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%6u.%u s  ", ms / 1000, (ms % 1000) / 100);
    return buf;
}

// These words go into the JSON untranslated, so they stay the same in every language; the readable
// text from GameWarningText stands beside them.
const char* KindWord(GameWarningKind kind) {
    switch (kind) {
        case GameWarningKind::NoNodes:
            return "no_nodes";
        case GameWarningKind::NoButton:
            return "no_button";
        case GameWarningKind::SameButton:
            return "same_button";
        case GameWarningKind::HeldInNeutral:
            return "held_in_neutral";
        case GameWarningKind::SeenByNoNode:
            return "seen_by_no_node";
    }
    return "";
}

// The reference holds indexes: b.node must lie within t.nodes, or at() throws, while a control
// past the node's button list only leaves "code" empty. Controls count from 0 and are shown from
// 1, so control 0 is button 1.
Json ButtonJson(const GameGateTable& t, const GameButtonRef& b) {
    const GameNode& node = t.nodes.at(b.node);
    return Json{{"button", b.control + 1},
                {"code", b.control < node.buttons.size() ? node.buttons[b.control].name : ""},
                {"nodes", node.nodes}};
}

// Nodes that could not be read stay in the list, told apart by "readable" and "error".
Json NodesJson(const std::vector<GameNode>& nodes) {
    Json list = Json::array();
    for (const auto& n : nodes) {
        Json buttons = Json::array();
        for (const auto& b : n.buttons) buttons.push_back(b.name);
        Json axes = Json::array();
        for (const auto& a : n.axes) axes.push_back(a.name);
        list.push_back(Json{{"name", n.name},
                            {"nodes", n.nodes},
                            {"path", n.path},
                            {"readable", n.readable},
                            {"error", n.error},
                            {"buttons", buttons},
                            {"axes", axes}});
    }
    return list;
}

// Buttons are looked up through t.nodes, so the table must carry the very nodes its references
// index.
Json TableJson(const GameGateTable& t) {
    Json gates = Json::array();
    for (const auto& row : t.rows) {
        Json buttons = Json::array();
        for (const auto& b : row.buttons) buttons.push_back(ButtonJson(t, b));
        gates.push_back(Json{{"gate", GateLabel(row.gate)},
                             {"name", GameGateName(row.gate)},
                             {"engaged", row.engaged},
                             {"buttons", buttons}});
    }
    Json warnings = Json::array();
    for (const auto& w : t.warnings) {
        warnings.push_back(Json{{"kind", KindWord(w.kind)}, {"text", GameWarningText(t, w)}});
    }
    return Json{{"gates", gates}, {"warnings", warnings}};
}

void PrintNodes(std::ostream& out, const std::string& path, const std::vector<GameNode>& nodes) {
    out << Format(Tr(N_("Game nodes of the shifter at %s:")), path.c_str()) << "\n";
    if (nodes.empty()) out << "  " << Tr(N_("(none)")) << "\n";
    for (const auto& n : nodes) {
        if (n.readable) {
            out << "  " << n.nodes << "  "
                << Format(Tr(N_("%s: %zu buttons, %zu axes")), n.name.c_str(), n.buttons.size(),
                          n.axes.size())
                << "\n";
        } else {
            out << "  " << n.nodes << "  "
                << Format(Tr(N_("%s: cannot be read: %s")), n.name.c_str(), n.error.c_str())
                << "\n";
        }
    }
}

}  // namespace

int RunGamesSee(const CliRequest& r, CliContext& c) {
    int status = kDone;
    const auto path = ChooseShifter(c, r, status);
    if (!path) return status;
    NoGameView none;
    // Without a games provider, or when Open yields nothing, the empty view stands in. It is
    // declared before the reference so that it lives as long.
    std::unique_ptr<GameView> view = c.games ? c.games->Open(*path) : nullptr;
    GameView& games = view ? *view : none;
    const std::vector<GameNode> nodes = games.Nodes();
    if (!r.json) PrintNodes(c.out, *path, nodes);

    session::LinkSession s(c.host, c.clock, c.diag, c.replyTimeoutMs);
    if (!s.Open(*path)) return Problem(c, kFailed, s.Error());
    if (!r.json) {
        c.out << Format(Tr(N_("Watching for %u s: move the lever through every gate (Ctrl+C "
                              "ends sooner)")),
                        r.seconds)
              << "\n";
    }
    c.out.flush();

    // Times are unsigned 32-bit differences from this start, so they stay right when the clock
    // wraps: from 4294967000 to 500 is 796 ms.
    const std::uint32_t start = c.clock.TimeGetTime();
    GameGateCheck check;
    bool started = false;
    bool gamesGone = false;
    int gate = -2;  // none reported yet
    Json changes = Json::array();
    std::vector<GameChange> taken;
    const auto onStatus = [&](std::uint16_t buttons) {
        const std::uint32_t now = c.clock.TimeGetTime();
        if (!started) {
            // The mode the switch is in decides which gates the table lists.
            std::vector<int> modeGates;
            if (s.SequentialMode()) {
                modeGates = {8, 9};
            } else {
                modeGates = {0, 1, 2, 3, 4, 5, 6, 7};
            }
            check.Start(nodes, modeGates, now);
            started = true;
        }
        const int g = EngagedGate(buttons);
        // Reports that repeat the gate end here, so the check and the output get transitions only:
        // neutral, neutral, gate 0, gate 0 makes two changes, not four.
        if (g == gate) return;
        gate = g;
        check.Device(g, now);
        if (r.json) {
            changes.push_back(Json{{"ms", now - start},
                                   {"by", "shifter"},
                                   {"gate", g < 0 ? Json(nullptr) : Json(GateLabel(g))}});
        } else {
            const std::string name = g < 0 ? std::string(Tr(N_("neutral"))) : GameGateName(g);
            c.out << Stamp(now - start) << Format(Tr(N_("shifter  %s")), name.c_str()) << "\n";
        }
    };
    const auto onStep = [&] {
        const std::uint32_t now = c.clock.TimeGetTime();
        // The lever hook goes on being called after the nodes are gone; only the reading of game
        // changes stops.
        if (c.lever) c.lever(now - start);
        if (gamesGone) return;
        taken.clear();
        // A failed Take does not return at once, so changes it has put into taken are still
        // handled below.
        if (!games.Take(now, taken)) {
            gamesGone = true;
            if (!r.json) c.out << Stamp(now - start) << Tr(N_("the game nodes are gone")) << "\n";
        }
        for (const auto& ch : taken) {
            // A change that comes before the first status is shown but not fed to the check, which
            // has no gates to set it against yet.
            if (started) check.Game(ch);
            if (ch.kind != GameControlKind::Button) continue;
            const GameGateTable names{nodes, {}, {}};
            const GameButtonRef ref{ch.node, ch.control};
            if (r.json) {
                Json j = ButtonJson(names, ref);
                j["pressed"] = ch.value != 0;
                // Pairs led by strings make a JSON object; update then adds the button's keys
                // after "ms" and "by", since ordered_json keeps insertion order.
                Json entry{{"ms", now - start}, {"by", "game"}};
                entry.update(j);
                changes.push_back(entry);
            } else {
                const std::string button = GameButtonText(names, ref);
                c.out << Stamp(now - start)
                      << Format(ch.value != 0 ? Tr(N_("game     %s pressed"))
                                              : Tr(N_("game     %s let go")),
                                button.c_str())
                      << "\n";
            }
        }
        c.out.flush();
    };
    const bool watched = s.Watch(r.seconds * 1000, onStatus, onStep);
    const bool interrupted = s.Interrupted();
    s.Close();
    // An interrupted watch is no failure: the table is still made from what was seen up to then.
    if (!watched && !interrupted) return Problem(c, kFailed, s.Error());
    // No status came at all, so onStatus never started the check. It is started here with no
    // gates, because Finish below runs in either case.
    if (!started) check.Start(nodes, {}, c.clock.TimeGetTime());
    const GameGateTable table = check.Finish(c.clock.TimeGetTime());
    if (r.json) {
        Json doc{{"device", *path}, {"nodes", NodesJson(nodes)}, {"changes", changes}};
        doc.update(TableJson(table));
        c.out << doc.dump(2) << "\n";
    } else {
        c.out << Tr(N_("Gates and buttons:")) << "\n";
        for (const auto& row : table.rows) c.out << "  " << GameRowText(table, row) << "\n";
        for (const auto& w : table.warnings) c.out << "  " << GameWarningText(table, w) << "\n";
    }
    // Warnings in the table leave the exit status as it is.
    return kDone;
}

}  // namespace korvex::cli
