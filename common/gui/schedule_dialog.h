#pragma once

#include "common/window/window_view.h"

class QWidget;

namespace mero {

// The schedule dialog over `parent`, its controls made from kScheduleDialogLayout, each
// named as the layout names it; returns when the user has left it.
ScheduleAnswer ShowScheduleDialog(QWidget* parent, const ScheduleDialog& dialog);

}  // namespace mero
