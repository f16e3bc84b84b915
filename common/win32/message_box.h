#pragma once

#include <string>

#include "common/platform/windows_api.h"

namespace mero::win32 {

// The system's message box, as MessageBoxW. With `whole_first_line`, at least as wide as
// the first line of its text (as far as the screen allows), which so never wraps: the
// system breaks the text at a width of its own, which may split a line meant as one.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags,
                   bool whole_first_line);

}  // namespace mero::win32
