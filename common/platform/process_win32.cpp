#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "common/platform/process.h"
#include "common/platform/text_win32.h"

namespace mero {

void PrepareProcess() {
  // Windows' own libraries load others by bare name while they run (a window that opens
  // loads uxtheme.dll and dwmapi.dll), and the program's folder is searched first: a
  // library planted beside the program would run as the user. From here on only the
  // system folder is searched; the program's own imports are all system libraries.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  }
  std::vector<std::string> args;
  // Word 0 is the program itself.
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace mero
