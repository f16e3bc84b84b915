#include "common/system_env.h"

namespace mero {

SystemEnv::SystemEnv() : env_{FileSystem::Default(), DriveServices::Default()} {}

}  // namespace mero
