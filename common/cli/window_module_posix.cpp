#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "common/cli/window_module.h"
#include "common/platform/io_error.h"
#include "common/platform/program_path.h"
#include "common/platform/terminal.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

int Refuse(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stderr);
  return 2;
}

// Why the module at `path` must not be loaded: its code runs as the user who opens the
// window, so it must be the program's own file, which only its owner can change, not a
// link that leads elsewhere. Nothing when it may be loaded.
std::optional<std::string> Untrusted(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return ", brak pliku: " + path;
    return ": " + path + " (" + SystemErrorText(errno) + ")";
  }
  if (S_ISLNK(st.st_mode)) {
    return ": " + path + " jest dowiązaniem symbolicznym, a moduł okna musi być zwykłym plikiem";
  }
  if (!S_ISREG(st.st_mode)) return ": " + path + " nie jest zwykłym plikiem";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return ": " + path +
           " mogą zmieniać także inni użytkownicy (prawo zapisu dla grupy lub pozostałych); "
           "odbierz je poleceniem chmod go-w";
  }
  return std::nullopt;
}

}  // namespace

int RunWindowModule(const std::string& file_name, int& argc, char** argv) {
  // Nothing of the toolkit is loaded for a window that cannot open anyway.
  if (!DisplayConfigured()) return Refuse(kNoDisplay);
  // Only the module beside the program file, by its full path: no search path or
  // variable of the environment can put another in its place.
  const std::string path = ProgramDirectory() + file_name;
  if (const auto why = Untrusted(path)) return Refuse(kNoWindowModule + *why + kNoWindowModuleNext);
  // Kept loaded to the end of the process: the toolkit leaves threads and exit handlers
  // behind that must not outlive its code.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // The loader's own words name the library that is missing or damaged.
    const char* reason = ::dlerror();
    return Refuse(kNoWindowModule + std::string(": ") + (reason != nullptr ? reason : path) +
                  kNoWindowModuleNext);
  }
  const auto entry = reinterpret_cast<WindowModuleEntry>(::dlsym(module, kWindowModuleEntry));
  if (entry == nullptr) {
    return Refuse(kNoWindowModule + std::string(": ") + path +
                  " nie jest modułem okna tej wersji programu" + kNoWindowModuleNext);
  }
  return entry(&argc, argv);
}

}  // namespace mero
