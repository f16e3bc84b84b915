#pragma once

#include <string>

#include "common/gui/dialogs.h"
#include "common/platform/env.h"
#include "common/settings/settings.h"

namespace mero {

// What a window reaches outside itself. The program passes the real ones; tests pass
// a temporary program folder, fake drives, a faulty file system and scripted boxes.
struct WindowEnv {
  std::string program_dir;   // ending in a separator
  std::string program_file;  // its name gives the default application title
  SettingsLocation settings;
  Env env;
  Dialogs& dialogs;
};

}  // namespace mero
