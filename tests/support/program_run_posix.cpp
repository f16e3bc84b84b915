/*
 * Runs a program to its end and collects its exit state and output. The child writes into a file
 * in a temporary folder, which the parent reads once waitpid() has reported the end.
 * AmongItsOwnProcesses() only builds a command line, to be given to RunProgram().
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace mero::test {

Ran RunProgram(const std::vector<std::string>& command, const std::function<void()>& prepare) {
  TempDir io;
  const std::string out_path = io.path() + "out";
  std::vector<char*> argv;
  for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (prepare) prepare();
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 marks a failed redirection and 127 a failed exec, so a test can tell them apart unless
    // the program uses these codes itself.
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Ran ran;
  if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
  ran.err = ReadFile(out_path);
  return ran;
}

std::vector<std::string> AmongItsOwnProcesses(const std::vector<std::string>& command) {
  static const std::vector<std::string> kUnshare = {"/usr/bin/unshare", "--pid", "--fork",
                                                    "--mount-proc"};
  // Probed once per test process by really running /bin/true, because unshare may be installed and
  // still be refused the namespaces.
  static const bool works = [] {
    std::vector<std::string> probe = kUnshare;
    probe.push_back("/bin/true");
    return ::access(kUnshare[0].c_str(), X_OK) == 0 && RunProgram(probe).code == 0;
  }();
  if (!works) return command;
  std::vector<std::string> wrapped = kUnshare;
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

}  // namespace mero::test
