/*
 * Opens a path and checks the type on the descriptor itself, so that a name replaced in between
 * cannot mislead the check; `fd` is written only on success.
 */
#include "common/platform/open_regular_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mero {

int OpenRegularFile(const std::string& path, int flags, int& fd) {
  int opened;
  do {
    opened = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return errno;
  struct stat st {};
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(opened);
    return code;
  }
  fd = opened;
  return 0;
}

}  // namespace mero
