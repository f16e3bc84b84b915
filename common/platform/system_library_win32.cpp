/*
 * Each successful load adds a reference that is not released, so returned function pointers stay
 * valid.
 */
#include "common/platform/system_library_win32.h"

namespace mero {

FARPROC SystemProc(const wchar_t* library, const char* name) {
  const HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

}  // namespace mero
