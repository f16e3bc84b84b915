/*
 * Starts the helper by fork and exec and learns that it is ready from a marker file whose path is
 * its last argument. The constructor polls for that file, and Stop() kills and reaps the child.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/holder_process.h"
#include "tests/support/temp_dir.h"

namespace mero::test {

HolderProcess::HolderProcess(const std::string& mode, const std::string& target) {
  static TempDir markers;
  static int count = 0;
  // The counter gives each holder its own marker, so one left by an earlier holder cannot be taken
  // for this one's.
  const std::string ready = markers.path() + "ready-" + std::to_string(++count);
  const std::vector<std::string> args = {HOLD_RECORDS_EXE, mode, target, ready};
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (child < 0) return;
  pid_ = child;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::access(ready.c_str(), F_OK) != 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > until) {
      Stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void HolderProcess::Stop() {
  // Lets the destructor follow an explicit Stop(), and keeps kill() from getting pid 0, which
  // would signal the whole process group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
}

}  // namespace mero::test
