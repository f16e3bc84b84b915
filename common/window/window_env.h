#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/platform/env.h"
#include "common/platform/schedule.h"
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
  // The daily backup the system's scheduler runs, where one is set up; none is asked
  // where this is empty.
  std::function<std::optional<DailyRun>()> find_schedule = {};
};

class SystemEnv;
// The real machine's, for the running program: its scheduler asked through its tools.
WindowEnv MachineWindowEnv(SystemEnv& system);

}  // namespace mero
