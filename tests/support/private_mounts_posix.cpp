/*
 * Runs a test body in a forked child with a mount table of its own and brings its text back
 * through a pipe. The exit status tells a refused mount, a crash and a finished body apart; the
 * mount helpers are meant to be called from within that body.
 */
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "tests/support/private_mounts.h"

namespace mero::test {

std::optional<std::string> InPrivateMounts(const std::function<std::string()>& body) {
  constexpr int kNotAllowed = 77;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(pipe_fds[0]);
    // A new mount table alone is not enough: where "/" is shared, mounts would still spread to the
    // parent's table until the whole tree is made private.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      ::_exit(kNotAllowed);
    }
    std::string result;
    try {
      result = body();
    } catch (const std::exception& error) {
      result = std::string("exception: ") + error.what();
    }
    // A write to a pipe may take only part of the text, so the loop goes on from where the last
    // one stopped.
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t put = ::write(pipe_fds[1], result.data() + done, result.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  ssize_t got;
  // The pipe is drained before the wait, since a child with more text than the pipe holds would
  // otherwise block for good. The read ends once the child's writing end is closed too.
  while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotAllowed) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally";
  return result;
}

int MountTmpfs(const std::string& dir, const std::string& options) {
  return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0 ? 0 : errno;
}

int MountReadOnly(const std::string& dir, const std::string& at) {
  // Linux ignores the read-only flag while it makes a bind mount, so a second call has to remount
  // it read-only.
  if (::mount(dir.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return errno;
  }
  return 0;
}

std::string NoMountsReason() {
  return "only root may mount it";
}

}  // namespace mero::test
