#pragma once

#include <string>

namespace mero {

// Keeps two runs over one program folder apart: a scheduled backup and one started in
// the window would build their staging pairs under the same names, and each would then
// verify and save the other's mixture. Held until destroyed; the system releases it
// when the process ends, however it ends.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False only when another run holds the folder. Where the folder cannot be locked at
  // all (a file system without locks), the run goes on, as it did before locking.
  bool TryTake(const std::string& program_dir);

 private:
  void* handle_ = nullptr;
  int fd_ = -1;
};

}  // namespace mero
