#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "common/platform/run_lock.h"

namespace mero {
namespace {

// A second lock on the same folder from this process would wait for the first: locks
// belong to each opening of the folder. So the folders held are counted here.
std::map<std::string, int>& Held() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
  if (!key_.empty() && --Held()[key_] == 0) Held().erase(key_);
}

bool RunLock::TryTake(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // the run itself reports a folder it cannot use
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return true;
  }
  const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (Held().count(key) != 0) {
    ::close(fd);
    key_ = key;
    ++Held()[key_];
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  fd_ = fd;
  key_ = key;
  ++Held()[key_];
  return true;
}

}  // namespace mero
