#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/cli/schedule_command.h"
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
  // The system's scheduler, which runs the daily backup; none is asked where its tool is
  // empty.
  SchedulerAccess scheduler = {};
};

// The daily backup set up now, as the scheduler gives it back.
std::optional<DailyRun> FindSchedule(const WindowEnv& env);

class SystemEnv;
// The real machine's, for the running program: its scheduler asked through its tools.
WindowEnv MachineWindowEnv(SystemEnv& system);

}  // namespace mero
