#pragma once

#include <memory>
#include <string>

#include "common/platform/env.h"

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
  // Where the shared settings file lives.
  const std::string& settings_file() const { return settings_file_; }

 private:
  std::string settings_file_;
  std::unique_ptr<DriveServices> drives_;
  Env env_;
};

}  // namespace mero
