#pragma once

#include "common/platform/child_process.h"
#include "common/platform/drive_services.h"
#include "common/platform/file_holders.h"
#include "common/platform/file_system.h"
#include "common/platform/http_client.h"
#include "common/platform/locks.h"
#include "common/platform/machine.h"
#include "common/platform/notifier.h"

namespace mero {

// Everything a run reaches outside the process: the files, the drives, the machine (its
// clocks and name), the locks that keep runs apart, the other programs it starts
// (rclone), and for the runs nobody watches the desktop's notices and a web call. The
// program's entry hands in the real ones, tests fakes or fault-injecting wrappers; nothing
// below reaches the system another way.
struct Env {
  FileSystem& fs;
  DriveServices& drives;
  Machine& machine;
  // Who else holds the records; nobody unless the entry hands in the machine's.
  FileHolders& holders = FileHolders::Nobody();
  // None unless handed in: only the command line's unattended runs reach them.
  Notifier& notifier = Notifier::None();
  HttpClient& http = HttpClient::None();
  // None unless the entry hands in the system's: a run that starts no program needs none.
  ChildPrograms& programs = ChildPrograms::None();
  // How the run holds its folders against other runs.
  Locks& locks = Locks::System();
};

}  // namespace mero
