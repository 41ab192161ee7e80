#pragma once
// A wrapped text that must stay inside a fixed box of the dialog's layout
// (the status line): longer sentences, or a language that says them in more
// words, are drawn smaller rather than cut off at the bottom.
#include <QFont>
#include <QSize>
#include <QString>

namespace korvex::qtwin {

// The font, from base down a pixel at a time to three quarters of its size,
// in which text wrapped to the box's width is no taller than the box; the
// smallest of them when none is.
QFont FontFittingBox(const QFont& base, const QString& text, const QSize& box);

}  // namespace korvex::qtwin
