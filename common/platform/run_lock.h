#pragma once

#include <string>

namespace mero {

// Keeps two runs over one folder apart: a scheduled backup and one started in the
// window would build their staging pairs under the same names, and two backups into one
// destination would put the index of one beside the volume of the other. Held until
// destroyed; the system releases it when the process ends, however it ends.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False only when another run holds the folder. Where the folder cannot be locked at
  // all (a file system without locks), the run goes on, as it did before locking.
  // `held` is a folder the run holds already: when `dir` is that very folder (a
  // destination that is the program folder), it is held as it is, and nothing is taken.
  bool TryTake(const std::string& dir, const std::string& held = {});

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace mero
