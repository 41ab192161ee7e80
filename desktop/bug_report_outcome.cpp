/*
 * Turns the result of writing a bug report into a translated message and a failed flag, taking an
 * empty why as success.
 */
#include "desktop/bug_report_outcome.h"

#include "i18n/shown_text.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

BugReportOutcome BugReportOutcomeOf(const std::string& file, const std::string& why) {
    if (!why.empty()) {
        // The temporary strings behind c_str() live until Format has returned.
        return {i18n::Format(i18n::Tr(N_("Could not write the bug report %s: %s.")), file.c_str(),
                             i18n::TranslateShown(why).c_str()),
                true};
    }
    return {i18n::Format(i18n::Tr(N_("Wrote the bug report %s. It holds the shifter's serial "
                                     "number: read it before you send it.")),
                         file.c_str()),
            false};
}

}  // namespace korvex::qtwin
