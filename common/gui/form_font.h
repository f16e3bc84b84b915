#pragma once

#include <QFont>

class QWidget;

namespace mero {

// The windows' font: "MS Sans Serif" at 11 pixels, or the system's sans-serif at the
// same height where that face is missing.
QFont FormFont();
// The same face, bold, 12 pixels high: the About box's labels.
QFont AboutLabelFont();

}  // namespace mero
