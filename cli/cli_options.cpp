#include "cli/cli_options.h"

namespace korvex::cli {

CliRequest ParseCliRequest(const std::vector<std::string>& args) {
    CliRequest r;
    bool jsonSeen = false, forceSeen = false, deviceSeen = false;
    auto setAction = [&r](Action a, const std::string& name) {
        if (r.action != Action::None && r.action != a) {
            r.error = "only one of --list, --dump, --save and --restore at a time (" + name + ")";
        }
        r.action = a;
    };
    // "--opt VALUE" or "--opt=VALUE".
    auto value = [&](std::size_t& i, const std::string& opt, std::string& out) {
        const std::string& a = args[i];
        if (a.size() > opt.size() && a.compare(0, opt.size() + 1, opt + "=") == 0) {
            out = a.substr(opt.size() + 1);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            out = args[++i];
        } else {
            out.clear();
        }
        if (out.empty()) r.error = opt + " needs a value";
    };
    auto is = [](const std::string& a, const std::string& opt) {
        return a == opt || a.rfind(opt + "=", 0) == 0;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") break;
        if (a == "--list") {
            setAction(Action::List, a);
        } else if (a == "--dump") {
            setAction(Action::Dump, a);
        } else if (is(a, "--save")) {
            setAction(Action::Save, "--save");
            value(i, "--save", r.file);
        } else if (is(a, "--restore")) {
            setAction(Action::Restore, "--restore");
            value(i, "--restore", r.file);
        } else if (is(a, "--device")) {
            deviceSeen = true;
            value(i, "--device", r.device);
        } else if (a == "--json") {
            jsonSeen = true;
        } else if (a == "--force") {
            forceSeen = true;
        } else if (a == "--simulate") {
            r.simulate = true;
        } else if (a == "--verbose") {
            r.verbose = true;
        }
    }
    if (!r.error.empty()) return r;
    if (r.action == Action::None) {
        if (jsonSeen) r.error = "--json goes with --dump";
        if (forceSeen) r.error = "--force goes with --restore";
        if (deviceSeen) r.error = "--device goes with --list, --dump, --save or --restore";
        return r;
    }
    if (jsonSeen && r.action != Action::Dump) r.error = "--json goes with --dump";
    if (forceSeen && r.action != Action::Restore) r.error = "--force goes with --restore";
    r.json = jsonSeen;
    r.force = forceSeen;
    return r;
}

}  // namespace korvex::cli
