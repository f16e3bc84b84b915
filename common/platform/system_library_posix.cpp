/*
 * Opens a shared library on construction and looks functions up in it on request, keeping the
 * first failure's text so that a later missing function does not replace it.
 */
#include "common/platform/system_library_posix.h"

#include <dlfcn.h>

namespace mero {

SystemLibrary::SystemLibrary(const char* soname) {
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    failure_ = reason != nullptr ? reason : soname;
  }
}

void* SystemLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (found == nullptr && failure_.empty()) failure_ = std::string("brak funkcji ") + name;
  return found;
}

}  // namespace mero
