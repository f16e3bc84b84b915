#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/settings/settings.h"

namespace mero {

// What a window reaches outside itself, besides its face. The program passes the real
// ones; tests pass a temporary program folder, fake drives and a faulty file system.
struct WindowEnv {
  std::string program_dir;   // ending in a separator
  std::string program_file;  // its name gives the default application title
  SettingsLocation settings;
  Env env;
  // What the folder edit offers when the settings name no folder.
  DefaultFolders defaults;
};

}  // namespace mero
