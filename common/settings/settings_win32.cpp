#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "common/platform/paths.h"
#include "common/settings/settings.h"

namespace mero {

// The private-profile services keep a bare file name in the Windows folder.
std::string SettingsFilePath() {
  char buffer[MAX_PATH + 1] = {};
  const UINT n = ::GetWindowsDirectoryA(buffer, MAX_PATH);
  const std::string folder =
      n > 0 && n <= MAX_PATH ? std::string(buffer, n) : std::string("C:\\Windows");
  return WithTrailingSeparator(folder) + kSettingsFileName;
}

}  // namespace mero
