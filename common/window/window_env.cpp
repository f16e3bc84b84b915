#include "common/window/window_env.h"

#include "common/platform/paths.h"
#include "common/platform/program_path.h"
#include "common/run/system_env.h"

namespace mero {

WindowEnv MachineWindowEnv(SystemEnv& system) {
  WindowEnv env{ProgramDirectory(), ProgramFilePath(), system.settings(), system.env(),
                PlatformDefaultFolders()};
  env.find_schedule = [&system] {
    return FindDailyRun(FolderOf(system.settings().shared), system.env().fs, RunTool);
  };
  return env;
}

}  // namespace mero
