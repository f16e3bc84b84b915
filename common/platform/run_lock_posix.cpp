#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/platform/open_regular_posix.h"
#include "common/platform/run_lock.h"

namespace mero {
namespace {

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunLock::TryTake(const std::string& dir, const std::string& held) {
  // A second lock from this process would wait for its own first one.
  if (!held.empty() && SameFolder(dir, held)) return true;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // the run itself reports a folder it cannot use
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  fd_ = fd;
  return true;
}

int RunLock::TakeFile(const std::string& path, std::chrono::milliseconds limit) {
  int fd;
  if (const int code = OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, fd)) return code;
  const auto until = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    if (code == EINTR) continue;
    // A file system without locks: the work goes on unlocked, as a run does.
    if (code != EWOULDBLOCK) break;
    if (std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return EWOULDBLOCK;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return 0;
}

}  // namespace mero
