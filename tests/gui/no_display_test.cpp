#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/program_run.h"

namespace mero::test {
namespace {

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
      const Ran ended = RunProgram({exe}, row.prepare);
      EXPECT_EQ(ended.code, 2);
      EXPECT_EQ(ended.err, expected);
    }
  }
}

}  // namespace
}  // namespace mero::test
