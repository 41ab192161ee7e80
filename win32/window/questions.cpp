/*
 * Puts a question with labelled buttons to the user and turns the answer into a value for the
 * caller. The two public functions build the texts and buttons and hand them to Ask, which tries a
 * task dialog first and a message box if that fails. Ask gives back an id from the caller's list
 * or the cancel id, so dismissing a question counts as its cancelling button.
 */
#include "win32/window/questions.h"

#include "platform/windows_api_win32.h"
// after windows.h
#include <commctrl.h>

#include <vector>

#include "i18n/translate.h"
#include "platform/wide_text_win32.h"

namespace korvex::win32 {

namespace {

// The order matters to the message box: the first entry is the affirmative answer, and with three
// entries the second is the No answer.
struct Choice {
    int id;
    std::wstring text;
};

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The chosen button's id, or fallback when no task dialog can be shown and
// the message box's answer gives none.
int Ask(HWND owner, const std::string& title, const std::string& question,
        const std::string& detail, const std::vector<Choice>& choices, int defaultId,
        int cancelId) {
    // The dialog's configuration holds bare pointers into these strings, so they have to live
    // until the call returns.
    const std::wstring wideTitle = WideFromUtf8(title);
    const std::wstring wideQuestion = WideFromUtf8(question);
    const std::wstring wideDetail = WideFromUtf8(detail);
    // Only comctl32 6 (the program's manifest asks for it) has task dialogs.
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
    // Looked up at run time rather than linked, so that the program still starts where comctl32
    // does not export it.
    const auto taskDialog = comctl ? reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(
                                         GetProcAddress(comctl, "TaskDialogIndirect")))
                                   : nullptr;
    if (taskDialog) {
        std::vector<TASKDIALOG_BUTTON> buttons;
        // The button texts are borrowed from choices, which stays unchanged during the call.
        for (const Choice& c : choices) buttons.push_back({c.id, c.text.c_str()});
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = wideTitle.c_str();
        config.pszMainIcon = TD_INFORMATION_ICON;
        config.pszMainInstruction = wideQuestion.c_str();
        config.pszContent = wideDetail.empty() ? nullptr : wideDetail.c_str();
        config.cButtons = static_cast<UINT>(buttons.size());
        config.pButtons = buttons.data();
        config.nDefaultButton = defaultId;
        int chosen = cancelId;
        if (taskDialog(&config, &chosen, nullptr, nullptr) == S_OK) {
            // Escape and the title bar's close give IDCANCEL.
            return chosen == IDCANCEL ? cancelId : chosen;
        }
    }
    std::wstring text = wideQuestion;
    if (!wideDetail.empty()) text += L"\n\n" + wideDetail;
    // Three choices become Yes, No and Cancel; two become OK and Cancel. For Apply, Discard and
    // Stay, Yes gives 100, No gives 101 and Cancel gives kStay, 102.
    const UINT kind = choices.size() == 3 ? MB_YESNOCANCEL : MB_OKCANCEL;
    const int answer =
        MessageBoxW(owner, text.c_str(), wideTitle.c_str(), kind | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer == IDYES || answer == IDOK) return choices[0].id;
    if (answer == IDNO) return choices[1].id;
    return cancelId;
}

std::wstring Tr(const char* english) { return WideFromUtf8(i18n::Tr(english)); }

}  // namespace

UnappliedLines AskAboutUnappliedLines(HWND owner) {
    // Numbered from 100 to stay clear of the system's button ids: IDCANCEL is 2, and Ask reads
    // that value as a dismissal.
    enum { kApply = 100, kDiscard, kStay };
    wchar_t title[256] = {};
    GetWindowTextW(owner, title, 256);
    const int chosen =
        Ask(owner, Utf8FromWide(title),
            i18n::Tr(N_("Some boundary lines were moved but are not stored in the shifter yet.")),
            i18n::Tr(N_("Apply stores them before closing, Discard closes without them, Stay goes "
                        "back.")),
            {{kApply, Tr(N_("Apply"))}, {kDiscard, Tr(N_("Discard"))}, {kStay, Tr(N_("Stay"))}},
            kStay, kStay);
    if (chosen == kApply) return UnappliedLines::Apply;
    if (chosen == kDiscard) return UnappliedLines::Discard;
    return UnappliedLines::Stay;
}

bool AskAboutRestore(HWND owner, const std::string& when) {
    enum { kRestore = 100, kCancel };
    // TRANSLATORS: %s is the backup's time, "2026-12-15 11:50:00 UTC".
    const std::string question =
        i18n::Format(i18n::Tr(N_("Write the values kept at %s back into the shifter?\n\n"
                                 "What the shifter holds now is kept as a backup first.")),
                     when.c_str());
    const int chosen =
        Ask(owner, i18n::Tr(N_("Restore the previous calibration")), question, "",
            {{kRestore, Tr(N_("Restore"))}, {kCancel, Tr(N_("Cancel"))}}, kCancel, kCancel);
    return chosen == kRestore;
}

}  // namespace korvex::win32
