#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/cli/window_module.h"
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

}  // namespace

int RunWindowModule(const std::string& file_name, int& argc, char** argv) {
  // Nothing of the toolkit is loaded for a window that cannot open anyway.
  if (!DisplayConfigured()) return Refuse(kNoDisplay);
  // Only the module beside the program file, by its full path: no search path or
  // variable of the environment can put another in its place.
  const std::string path = ProgramDirectory() + file_name;
  if (::access(path.c_str(), F_OK) != 0) {
    return Refuse(kNoWindowModule + std::string(", brak pliku: ") + path + kNoWindowModuleNext);
  }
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
