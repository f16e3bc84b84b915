/*
 * Changes environment variables for a scope and runs a child program by fork and exec. The child's
 * streams are files in a temporary folder, which the parent reads once the wait is over and which
 * go when the call returns.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

void Set(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before the change; left empty for a variable that was not set, so the destructor unsets
  // it again.
  if (const char* old = std::getenv(name)) old_ = old;
  Set(name, value);
}

ScopedEnv::~ScopedEnv() {
  Set(name_, old_ ? old_->c_str() : nullptr);
}

std::string WhyReadOnlyFilesAreWritable() {
  return ::geteuid() == 0 ? "as root, file modes do not stop writes" : "";
}

Outcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                   const std::optional<std::string>& input) {
  TempDir io;
  const std::string in_path = input ? io.path() + "in" : "/dev/null";
  if (input) WriteFile(in_path, *input);
  const std::string err_path = io.path() + "err";
  const std::string out_path = io.path() + "out";
  // Built before the fork, so the child allocates nothing. The pointers borrow from `exe` and
  // `args`.
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stream buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal may interrupt the wait before the child ends.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit code and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err_path), ReadFile(out_path)};
}

}  // namespace mero::test
