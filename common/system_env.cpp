/*
 * Sets up the machine's services in member order: the settings path, the drives mapped from it,
 * then env_.
 */
#include "common/system_env.h"

#include "common/settings/settings.h"

namespace mero {

SystemEnv::SystemEnv()
    : settings_file_(SettingsFilePath()),
      drives_(SystemDriveServices(LoadDriveMapping(FileSystem::Default(), settings_file_))),
      env_{FileSystem::Default(), *drives_} {}

SystemEnv::~SystemEnv() = default;

}  // namespace mero
