#pragma once

#include "common/platform/drive_services.h"
#include "common/platform/file_holders.h"
#include "common/platform/file_system.h"
#include "common/platform/machine.h"

namespace mero {

// Everything a run reaches outside the process: the files, the drives and the machine
// (its clock and name). The program's
// entry hands in the real ones, tests fakes or fault-injecting wrappers; nothing below
// reaches the system another way.
struct Env {
  FileSystem& fs;
  DriveServices& drives;
  Machine& machine;
  // Who else holds the records; nobody unless the entry hands in the machine's.
  FileHolders& holders = FileHolders::Nobody();
};

}  // namespace mero
