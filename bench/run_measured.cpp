// Runs a command and prints its wall time and peak memory: run_measured CMD [ARGS...]
// Prints "wall_s=<seconds> cpu_s=<user+system seconds> user_s=<user seconds>
// maxrss_kib=<KiB>" on standard error; exits as the command did. The user time is the
// program's own computing, steadier on a shared machine than the time it waits.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_measured CMD [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  std::fprintf(stderr, "wall_s=%.3f cpu_s=%.3f user_s=%.3f maxrss_kib=%ld\n", wall.count(),
               seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_utime),
               usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
