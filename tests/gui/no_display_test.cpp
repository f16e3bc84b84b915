#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

struct Ended {
  int code = -1;
  std::string err;
};

// Runs `exe` without arguments, so that it opens its window, in an environment
// `prepare` changes in the child.
Ended RunWithoutArguments(const std::string& exe, const std::function<void()>& prepare) {
  TempDir io;
  const std::string err_path = io.path() + "err";
  const pid_t child = ::fork();
  if (child == 0) {
    prepare();
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(err, 1);
    ::dup2(err, 2);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err_path)};
}

// Started from a script or a terminal without a display, a program says so in Polish
// and ends as a usage error does, not with the toolkit's abort.
TEST(NoDisplay, AWindowProgramEndsWithAPolishLineAndCode2) {
  const std::string expected =
      "Brak ekranu graficznego, okno programu nie może się otworzyć. Uruchom program z opcjami "
      "wiersza poleceń (--help wyświetla ich opis).\n";
  const auto none = [] {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
  };
  const auto unreachable = [none] {
    none();
    ::setenv("DISPLAY", ":97", 1);
  };
  const struct {
    const char* label;
    std::function<void()> prepare;
  } rows[] = {{"no display set", none}, {"a display nobody serves", unreachable}};
  for (const auto& row : rows) {
    for (const std::string exe : {ZABEZPIECZ_EXE, ODTWORZ_EXE}) {
      SCOPED_TRACE(std::string(row.label) + ": " + exe);
      const Ended ended = RunWithoutArguments(exe, row.prepare);
      EXPECT_EQ(ended.code, 2);
      EXPECT_EQ(ended.err, expected);
    }
  }
}

}  // namespace
}  // namespace mero::test
