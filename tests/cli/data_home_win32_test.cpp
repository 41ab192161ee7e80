// Where the backups go on Windows when no folder is named: under
// %LOCALAPPDATA%; without it the user is told that, not what Linux looks at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/backups.h"
#include "cli/platform_files.h"
#include "cli_fixture.h"
#include "platform/utf8_path.h"

namespace korvex::cli::testing {
namespace {

// Sets LOCALAPPDATA for the test (nullopt: unset) and puts it back after.
class LocalAppData {
public:
    explicit LocalAppData(const std::optional<std::wstring>& value) {
        if (const wchar_t* was = _wgetenv(L"LOCALAPPDATA")) m_was = was;
        _wputenv_s(L"LOCALAPPDATA", value ? value->c_str() : L"");
    }
    ~LocalAppData() { _wputenv_s(L"LOCALAPPDATA", m_was ? m_was->c_str() : L""); }

private:
    std::optional<std::wstring> m_was;
};

TEST(WindowsDataHome, IsLocalAppDataElseTheUserIsToldItIsNotSet) {
    const struct {
        const char* name;
        std::optional<std::wstring> localAppData;
        const char* root;  // UTF-8; empty: none known
    } cases[] = {
        {"set", L"C:\\Users\\J\u00f6rg\\AppData\\Local",
         "C:\\Users\\J\xC3\xB6rg\\AppData\\Local\\korvex-tool\\backups"},
        {"unset", std::nullopt, ""},
        {"relative", L"AppData\\Local", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalAppData set(c.localAppData);
        const std::filesystem::path root = BackupsRoot("");
        EXPECT_EQ(Utf8FromPath(root), c.root);
        if (!root.empty()) continue;
        const BackupResult kept =
            KeepBackup(root, SimulatedFile(), SimulatedIdentity(), "2027-01-04T10:00:00Z");
        EXPECT_FALSE(kept.ok);
        EXPECT_EQ(kept.message, "no folder for backups is known (%LOCALAPPDATA% is not set)");
    }
}

}  // namespace
}  // namespace korvex::cli::testing
