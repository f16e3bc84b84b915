#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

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

// The window is a module beside the program file. Copied without it, or beside a file
// that is no module, a program says in Polish why its window cannot open, and its
// command line still works: it needs nothing of the toolkit.
TEST(NoDisplay, AProgramWithoutItsWindowModuleSaysSoAndKeepsItsCommandLine) {
  const struct {
    const char* label;
    const char* module_bytes;  // nullptr: no module at all
    const char* said;
  } rows[] = {{"no module", nullptr, "Nie można otworzyć okna programu, brak pliku: "},
              {"not a module", "x", "Nie można otworzyć okna programu: "}};
  const auto display = [] { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); };
  for (const auto& row : rows) {
    for (const std::string exe : {ZABEZPIECZ_EXE, ODTWORZ_EXE}) {
      SCOPED_TRACE(std::string(row.label) + ": " + exe);
      TempDir dir;
      const std::string name = std::filesystem::path(exe).filename().string();
      const std::string copy = dir.path() + name;
      std::filesystem::copy_file(exe, copy);
      if (row.module_bytes != nullptr) WriteFile(copy + "-okno.so", row.module_bytes);
      const Ran window = RunProgram({copy}, display);
      EXPECT_EQ(window.code, 2);
      const std::string next =
          ". Uruchom program z opcjami wiersza poleceń (--help wyświetla ich opis).\n";
      EXPECT_EQ(window.err.rfind(row.said, 0), 0u) << window.err;
      EXPECT_NE(window.err.find(copy + "-okno.so"), std::string::npos) << window.err;
      EXPECT_TRUE(window.err.ends_with(next)) << window.err;
      const Ran version = RunProgram({copy, "--version"});
      EXPECT_EQ(version.code, 0) << version.err;
      EXPECT_NE(version.err.find("Wersja 4.0"), std::string::npos) << version.err;
    }
  }
}

}  // namespace
}  // namespace mero::test
