#pragma once

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"

namespace mero {

// Everything a run reaches outside the process: the files and the drives. The program's
// entry hands in the real ones, tests fakes or fault-injecting wrappers; nothing below
// reaches the system another way.
struct Env {
  FileSystem& fs;
  DriveServices& drives;
};

}  // namespace mero
