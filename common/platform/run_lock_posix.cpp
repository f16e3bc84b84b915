#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/platform/run_lock.h"

namespace mero {

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunLock::TryTake(const std::string& program_dir) {
  const int fd = ::open(program_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // the run itself reports a folder it cannot use
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  fd_ = fd;
  return true;
}

}  // namespace mero
