#pragma once

#include "common/platform/windows_api.h"
#include "common/window/layout.h"
#include "common/window/window_view.h"

namespace mero::win32 {

// A control's identifier in the schedule dialog, by what it shows or takes: what a test
// driver finds it by (the labels share kNone's).
inline int ScheduleIdOf(ScheduleField field) {
  return 200 + static_cast<int>(field);
}

// The schedule dialog, a window of class "TScheduleDialog" owned by `owner`, modal to it,
// with the controls of kScheduleDialogLayout scaled to `dpi` in `font`; Enter presses
// "Zaplanuj" (or the focused button), Escape closes it. Returns when the user has left it.
ScheduleAnswer ShowScheduleDialog(HWND owner, HFONT font, UINT dpi, const ScheduleDialog& dialog);

}  // namespace mero::win32
