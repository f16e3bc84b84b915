#pragma once

#include <string>

namespace mero {

// Keeps two runs over one folder apart: a scheduled backup and one started in the
// window would build their staging pairs under the same names, and two backups into one
// destination would put the index of one beside the volume of the other. Held until
// destroyed; the system releases it when the process ends, however it ends. A folder
// this process holds already (a destination that is the program folder) is taken again.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False only when another run holds the folder. Where the folder cannot be locked at
  // all (a file system without locks), the run goes on, as it did before locking.
  bool TryTake(const std::string& dir);

 private:
  void* handle_ = nullptr;
  int fd_ = -1;
  std::string key_;  // of the folder in this process's list of held folders
};

}  // namespace mero
