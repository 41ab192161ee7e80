/*
 * Reads the arguments once, left to right, and returns at the first mistake, so names found before
 * it may still be filled in when error is set.
 */
#include "recording/recording_options.h"

namespace korvex::recording {

RecordingOptions ParseRecordingOptions(const std::vector<std::string>& args) {
    RecordingOptions r;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") break;
        bool takesValue = false;
        if (!IsRecordingOption(a, takesValue)) continue;
        // Both option names are eight characters long, so a joined value starts at index 9, after
        // the "=": "--record=a.txt" gives "a.txt".
        const std::string name = a.substr(0, 8);
        std::string value;
        if (!takesValue) {
            value = a.substr(9);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        // A separate value starting with "--" counts as the next option, hence a missing name; the
        // joined form accepts one.
        if (value.empty() || (takesValue && value.rfind("--", 0) == 0)) {
            r.error = name + " needs a file name";
            return r;
        }
        std::string& slot = name == "--record" ? r.record : r.replay;
        if (!slot.empty()) {
            r.error = name + " given twice";
            return r;
        }
        slot = value;
    }
    if (!r.record.empty() && r.record == r.replay) {
        r.error = "--record and --replay name the same file";
    }
    return r;
}

}  // namespace korvex::recording
