/*
 * Counts text as written only once the flush succeeds, since fwrite may leave it buffered.
 */
#include "app/put_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "i18n/translate.h"

namespace korvex::app {

int PutOut(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        // Saved first, because the translation and stdio calls below may change errno.
        const int error = errno;
        std::fprintf(
            stderr, "korvex-tool: %s\n",
            i18n::Format(i18n::Tr(N_("cannot write to standard output: %s")), std::strerror(error))
                .c_str());
        return 1;
    }
    return 0;
}

}  // namespace korvex::app
