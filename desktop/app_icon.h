#pragma once
#include <QIcon>

namespace korvex::qtwin {

// The program's icon: an H gate with a knob, drawn at the usual sizes (the
// same picture as res/korvex-tool.svg, which the desktop entry uses).
QIcon AppIcon();

}  // namespace korvex::qtwin
