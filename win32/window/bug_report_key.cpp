/*
 * Runs the bug report key's sequence: ask for a file, have the report written, tell the user the
 * result. The constructor fills in the dialog and the message box as the default steps and
 * registers Run with the window; the destructor takes that registration back. The steps run one
 * after another within Run, and an empty file name ends it early. Names and messages are UTF-8
 * between the steps and become UTF-16 for the Windows calls.
 */
#include "win32/window/bug_report_key.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "desktop/bug_report_outcome.h"
#include "i18n/translate.h"
#include "platform/wide_text_win32.h"

namespace korvex::win32 {

namespace {

// The user's home folder, where the Qt window proposes the file too.
std::wstring HomeFolder() {
    std::vector<wchar_t> home(32768, L'\0');
    const DWORD n =
        GetEnvironmentVariableW(L"USERPROFILE", home.data(), static_cast<DWORD>(home.size()));
    // Zero means the variable is unset or empty. A value that does not fit returns the needed size
    // instead of the copied length, hence the second test.
    if (n == 0 || n >= home.size()) return {};
    return std::wstring(home.data(), n);
}

std::string AskWhereToSave(HWND owner) {
    std::wstring proposed = HomeFolder();
    // A home such as "C:\" already ends in a backslash. With no home folder the bare file name is
    // proposed.
    if (!proposed.empty() && proposed.back() != L'\\') proposed += L'\\';
    proposed += WideFromUtf8(qtwin::kBugReportFileName);
    // Long paths too: the dialog writes the chosen name into this buffer.
    std::vector<wchar_t> name(32768, L'\0');
    // At most size - 1 characters are copied, so the last zero stays as the terminator.
    proposed.copy(name.data(), std::min(proposed.size(), name.size() - 1));
    // ofn only points at filter, title and name, so these must live until the dialog returns.
    const std::wstring filter = SaveDialogFilter(i18n::Tr(N_("Text files (*.txt);;All files (*)")));
    const std::wstring title = WideFromUtf8(i18n::Tr(N_("Save a bug report")));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // A translation that lost its patterns shows every file.
    ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = L"txt";
    // The program's working folder stays where it was.
    ofn.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Cancelled, or the dialog failed (CommDlgExtendedError): nothing asked.
    if (!GetSaveFileNameW(&ofn)) return {};
    return Utf8FromWide(name.data());
}

void TellInMessageBox(HWND owner, const std::string& message, bool failed) {
    const std::wstring title = WideFromUtf8(i18n::Tr(N_("Bug report")));
    MessageBoxW(owner, WideFromUtf8(message).c_str(), title.c_str(),
                MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace

// "Text files (*.txt);;All files (*)" gives "Text files (*.txt)", "*.txt", "All files (*)" and
// "*", each followed by a zero, then the final zero.
std::wstring SaveDialogFilter(const std::string& qtFilter) {
    std::wstring filter;
    std::size_t from = 0;
    while (from <= qtFilter.size()) {
        std::size_t end = qtFilter.find(";;", from);
        if (end == std::string::npos) end = qtFilter.size();
        const std::string entry = qtFilter.substr(from, end - from);
        // The last pair of brackets counts, so "Logs (old) (*.log *.txt)" yields "*.log;*.txt". An
        // entry without such a pair is left out whole, which keeps names and patterns in step.
        const std::size_t open = entry.rfind('(');
        const std::size_t close = entry.rfind(')');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            std::string patterns = entry.substr(open + 1, close - open - 1);
            for (char& ch : patterns) {
                if (ch == ' ') ch = ';';
            }
            filter += WideFromUtf8(entry);
            filter += L'\0';
            filter += WideFromUtf8(patterns);
            filter += L'\0';
        }
        from = end + 2;
    }
    // Without a usable entry this zero is the whole result; AskWhereToSave recognises that by the
    // size of 1.
    filter += L'\0';
    return filter;
}

BugReportKey::BugReportKey(ShifterWindow& window, Write write)
    : m_window(window), m_write(std::move(write)) {
    // The handle is read when the step runs, not now. These callbacks hold this, which is why the
    // class cannot be copied.
    m_ask = [this] { return AskWhereToSave(m_window.Handle()); };
    m_tell = [this](const std::string& message, bool failed) {
        TellInMessageBox(m_window.Handle(), message, failed);
    };
    m_window.SetOnBugReportKey([this] { Run(); });
}

// The window outlives the key and would otherwise keep a callback to a destroyed object.
BugReportKey::~BugReportKey() { m_window.SetOnBugReportKey({}); }

void BugReportKey::Run() {
    const std::string file = m_ask();
    if (file.empty()) return;
    const qtwin::BugReportOutcome told = qtwin::BugReportOutcomeOf(file, m_write(file));
    m_tell(told.message, told.failed);
}

}  // namespace korvex::win32
