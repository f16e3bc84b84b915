/*
 * Runs a child through fork and exec, with its output and errors caught in pipes. Run first learns
 * from a third pipe whether exec worked. Pump then hands standard output to the callback and keeps
 * the tail of standard error until both pipes close, and only after that does WaitFor collect the
 * exit code.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/platform/child_process.h"
#include "common/platform/stop_request.h"

namespace mero {
namespace {

// What of a child's standard error is kept: its last lines say why it failed.
constexpr std::size_t kErrorsKept = 64 * 1024;

// Owns one descriptor, so that each early return of Run closes what was opened before it. -1 means
// none is held, which makes a second Close harmless.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Reaps the child, waiting again when a signal interrupts the call. A child ended by a signal
// gives -1, as does a failed wait.
int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SystemPrograms : public ChildPrograms {
 public:
  ChildEnd Run(const ChildCommand& command) override {
    ChildEnd end;
    if (command.argv.empty()) {
      end.missing = true;
      end.start_error = ENOENT;
      return end;
    }
    int out[2];
    int err[2];
    int report[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return Failed(end, errno);
    Fd out_read(out[0]);
    Fd out_write(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return Failed(end, errno);
    Fd err_read(err[0]);
    Fd err_write(err[1]);
    // Closed by a successful exec; carries the exec's error otherwise.
    if (::pipe2(report, O_CLOEXEC) != 0) return Failed(end, errno);
    Fd report_read(report[0]);
    Fd report_write(report[1]);
    std::vector<char*> argv;
    // Built before the fork, since allocating in the child could deadlock on a lock held by
    // another thread. The pointers borrow from command.argv, and execvp does not write through
    // them.
    for (const std::string& word : command.argv) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return Failed(end, errno);
    if (child == 0) {
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::execvp(argv[0], argv.data());
      const int code = errno;
      [[maybe_unused]] const ssize_t ignored = ::write(report[1], &code, sizeof code);
      ::_exit(127);
    }
    // The parent must drop its write ends, or the reads would never see the end of the pipes, here
    // and in Pump.
    out_write.Close();
    err_write.Close();
    report_write.Close();
    int code = 0;
    ssize_t got;
    do {
      got = ::read(report_read.get(), &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    // A whole int means exec failed: for a missing program the child writes ENOENT and exits with
    // 127, which is reaped and not reported as an exit code. A read of 0 means exec closed the
    // pipe and the program runs.
    if (got == static_cast<ssize_t>(sizeof code)) {
      WaitFor(child);
      end.missing = code == ENOENT || code == ENOTDIR || code == EACCES || code == ENOEXEC;
      end.start_error = code;
      return end;
    }
    try {
      Pump(child, out_read, err_read, command, end);
    } catch (...) {
      ::kill(child, SIGKILL);
      WaitFor(child);
      throw;
    }
    end.exit_code = WaitFor(child);
    return end;
  }

 private:
  static ChildEnd& Failed(ChildEnd& end, int code) {
    end.start_error = code;
    return end;
  }

  // Reads both outputs until the child closes them; a stop request is passed on.
  static void Pump(pid_t child, Fd& out, Fd& err, const ChildCommand& command, ChildEnd& end) {
    char buffer[64 * 1024];
    bool out_open = true;
    bool err_open = true;
    while (out_open || err_open) {
      // SIGTERM is sent once, and the loop goes on draining until the child closes its outputs.
      // The one-second poll timeout below lets a request be noticed while the child is silent.
      if (StopRequested() && !end.stopped) {
        end.stopped = true;
        ::kill(child, SIGTERM);
      }
      // poll skips a negative descriptor, so an output already closed no longer wakes the loop.
      pollfd fds[2] = {{out_open ? out.get() : -1, POLLIN, 0},
                       {err_open ? err.get() : -1, POLLIN, 0}};
      if (::poll(fds, 2, 1000) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // A hang-up is read too: bytes may still be waiting, and only a read of 0 marks the output
      // as closed.
      if (out_open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = ::read(out.get(), buffer, sizeof buffer);
        if (got > 0) {
          if (command.on_output) command.on_output(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          out_open = false;
        }
      }
      if (err_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = ::read(err.get(), buffer, sizeof buffer);
        if (got > 0) {
          end.errors.append(buffer, static_cast<std::size_t>(got));
          if (end.errors.size() > kErrorsKept) {
            // Drops the oldest bytes: at 70000 bytes the first 4464 go and 65536 stay.
            end.errors.erase(0, end.errors.size() - kErrorsKept);
          }
        } else if (got == 0 || errno != EINTR) {
          err_open = false;
        }
      }
    }
  }
};

}  // namespace

ChildPrograms& ChildPrograms::Default() {
  static SystemPrograms programs;
  return programs;
}

}  // namespace mero
