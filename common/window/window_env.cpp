/*
 * Gathers the running machine's folders, settings, environment and scheduler access into one
 * WindowEnv, and asks that scheduler for the daily backup set up now.
 */
#include "common/window/window_env.h"

#include "common/platform/paths.h"
#include "common/platform/program_path.h"
#include "common/run/system_env.h"

namespace mero {

WindowEnv MachineWindowEnv(SystemEnv& system) {
  WindowEnv env{ProgramDirectory(), ProgramFilePath(), system.settings(), system.env(),
                PlatformDefaultFolders()};
  // Needs `env.program_file`, which the initializer above has already filled.
  env.scheduler = {FolderOf(system.settings().shared), env.program_file, RunTool};
  return env;
}

std::optional<DailyRun> FindSchedule(const WindowEnv& env) {
  if (!env.scheduler.tool) return std::nullopt;
  return FindDailyRun(env.scheduler.config_dir, env.env.fs, env.scheduler.tool);
}

}  // namespace mero
