#pragma once
// The window's texts in the user's language. The dialog sets its controls
// and composes its status line in English, numbers and names already
// filled in; the window translates each text as it shows it. A text that
// is a catalogue entry of its own is looked up whole; else it is matched
// against the formats the dialog fills in (kShownFormats), whose
// translation is filled with the same values, the %s values translated in
// turn; a text of several lines is translated line by line. A text that
// nothing matches is shown as it is.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace korvex::i18n {

// The formats of the dialog's texts that carry values (%d: a whole number,
// %s: a text, itself translated), as the dialog writes them.
std::span<const char* const> ShownFormats();

// Looks a text up in a catalogue: its translation, or the text itself.
using Lookup = std::function<std::string(const std::string&)>;

// The text in the catalogue's language (see above), the decimal values of
// its formats ("Gain: 571.5 %") written with decimalPoint.
std::string TranslateShown(std::string_view text, const Lookup& lookup,
                           std::string_view decimalPoint = ".");

// The same with the program's catalogue (Tr) and the decimal separator of
// the user's locale (DecimalPoint).
std::string TranslateShown(std::string_view text);

// Fills a format with %d, %s, %N$d, %N$s and %% conversions from texts.
// Returns false when the format asks for a conversion it does not know or a
// value that is missing.
bool FillFormat(std::string_view format, std::span<const std::string> values, std::string& out);

}  // namespace korvex::i18n
