#pragma once

#include "common/platform/windows_api.h"

namespace mero {

// A function of a system library that is not among the libraries Windows always takes
// from the system folder (its known libraries). An import of such a library is loaded
// before the program's first line, from the program's folder first, where anyone could
// plant one; so it is loaded when first needed, from the system folder alone, and kept to
// the end of the process. Nothing when the library or the function is not there.
FARPROC SystemProc(const wchar_t* library, const char* name);

template <class F>
F SystemFunction(const wchar_t* library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(SystemProc(library, name)));
}

}  // namespace mero
