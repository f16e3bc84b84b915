#pragma once

#include <memory>
#include <string>

#include "common/platform/env.h"
#include "common/settings/settings.h"

namespace mero {

// The real machine, as a program's entry hands it to its runs: the platform's file
// system and drive services, the drives mapped as the settings file says, read once.
class SystemEnv {
 public:
  SystemEnv();
  ~SystemEnv();
  SystemEnv(const SystemEnv&) = delete;
  SystemEnv& operator=(const SystemEnv&) = delete;

  Env& env() { return env_; }
  // Where the settings file lives.
  const SettingsLocation& settings() const { return settings_; }

 private:
  SettingsLocation settings_;
  std::unique_ptr<DriveServices> drives_;
  Env env_;
};

}  // namespace mero
