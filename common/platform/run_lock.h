#pragma once

#include <chrono>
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
  // all (a file system without locks), the run goes on unlocked.
  // `held` is a folder the run holds already: when `dir` is that very folder (a
  // destination that is the program folder), it is held as it is, and nothing is taken.
  bool TryTake(const std::string& dir, const std::string& held = {});
  // Holds the lock file `path` in the same way, for a short piece of work that processes
  // must do one at a time (an append to a shared file): makes it when missing, never
  // through a link, and waits up to `limit` while another process holds it. 0 when held,
  // EWOULDBLOCK after the wait, ELOOP for a link, EISDIR for a folder, EINVAL for another
  // kind of file at `path`, or the system's code why it cannot be made.
  int TakeFile(const std::string& path, std::chrono::milliseconds limit);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace mero
