#pragma once

#include "common/platform/drive_services.h"
#include "common/platform/file_holders.h"
#include "common/platform/file_system.h"
#include "common/platform/http_client.h"
#include "common/platform/machine.h"
#include "common/platform/notifier.h"

namespace mero {

// Everything a run reaches outside the process: the files, the drives, the machine (its
// clock and name), and for the runs nobody watches the desktop's notices and a web call.
// The program's entry hands in the real ones, tests fakes or fault-injecting wrappers;
// nothing below reaches the system another way.
struct Env {
  FileSystem& fs;
  DriveServices& drives;
  Machine& machine;
  // Who else holds the records; nobody unless the entry hands in the machine's.
  FileHolders& holders = FileHolders::Nobody();
  // None unless handed in: only the command line's unattended runs reach them.
  Notifier& notifier = Notifier::None();
  HttpClient& http = HttpClient::None();
};

}  // namespace mero
