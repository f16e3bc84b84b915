/*
 * Assembles the platform's default services into one Env for a run.
 */
#include "common/run/system_env.h"

namespace mero {

// Declaration order matters: `settings_` locates the mapping `drives_` is made from, and `env_`
// dereferences `drives_`.
SystemEnv::SystemEnv()
    : settings_(DefaultSettingsLocation()),
      drives_(SystemDriveServices(LoadDriveMapping(FileSystem::Default(), settings_))),
      env_{FileSystem::Default(),   *drives_,
           Machine::Default(),      FileHolders::Default(),
           Notifier::Default(),     HttpClient::Default(),
           ChildPrograms::Default()} {}

SystemEnv::~SystemEnv() = default;

}  // namespace mero
