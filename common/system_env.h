#pragma once

#include "common/platform/env.h"

namespace mero {

// The real machine, as a program's entry hands it to its runs.
class SystemEnv {
 public:
  SystemEnv();
  SystemEnv(const SystemEnv&) = delete;
  SystemEnv& operator=(const SystemEnv&) = delete;

  Env& env() { return env_; }

 private:
  Env env_;
};

}  // namespace mero
