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

// The window is a module beside the program file. Copied without it, beside a file that
// is no module, or beside one that is not the program's own file alone (a link, or a file
// others may change), a program says in Polish why its window cannot open, and its
// command line still works: it needs nothing of the toolkit.
TEST(NoDisplay, AProgramWithoutItsOwnWindowModuleSaysSoAndKeepsItsCommandLine) {
  namespace fs = std::filesystem;
  const struct {
    const char* label;
    // Lays what stands at `module`, the built module being `built`.
    std::function<void(const std::string& module, const std::string& built)> lay;
    std::string said;  // after the path, or before it when it starts with ", "
  } rows[] = {
      {"no module", [](const std::string&, const std::string&) {}, ", brak pliku: "},
      {"not a module",
       [](const std::string& module, const std::string&) {
         WriteFile(module, "x");
         fs::permissions(module, fs::perms::owner_read | fs::perms::owner_write);
       },
       ""},
      {"a link to the built module",
       [](const std::string& module, const std::string& built) {
         fs::create_symlink(built, module);
       },
       " jest dowiązaniem symbolicznym, a moduł okna musi być zwykłym plikiem"},
      {"a module others may change",
       [](const std::string& module, const std::string& built) {
         fs::copy_file(built, module);
         fs::permissions(module, fs::perms::others_write, fs::perm_options::add);
       },
       " mogą zmieniać także inni użytkownicy (prawo zapisu dla grupy lub pozostałych); "
       "odbierz je poleceniem chmod go-w"},
      {"a module the group may change",
       [](const std::string& module, const std::string& built) {
         fs::copy_file(built, module);
         fs::permissions(module, fs::perms::group_write, fs::perm_options::add);
       },
       " mogą zmieniać także inni użytkownicy (prawo zapisu dla grupy lub pozostałych); "
       "odbierz je poleceniem chmod go-w"},
      {"a folder",
       [](const std::string& module, const std::string&) { fs::create_directory(module); },
       " nie jest zwykłym plikiem"},
  };
  const auto display = [] { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); };
  const std::string next =
      ". Uruchom program z opcjami wiersza poleceń (--help wyświetla ich opis).\n";
  for (const auto& row : rows) {
    for (const std::string exe : {ZABEZPIECZ_EXE, ODTWORZ_EXE}) {
      SCOPED_TRACE(std::string(row.label) + ": " + exe);
      TempDir dir;
      const std::string name = fs::path(exe).filename().string();
      const std::string copy = dir.path() + name;
      fs::copy_file(exe, copy);
      const std::string module = copy + "-okno.so";
      row.lay(module, exe + "-okno.so");
      const Ran window = RunProgram({copy}, display);
      EXPECT_EQ(window.code, 2);
      const std::string lead = "Nie można otworzyć okna programu";
      if (row.said.empty()) {
        // The loader's own words follow.
        EXPECT_EQ(window.err.rfind(lead + ": " + module, 0), 0u) << window.err;
        EXPECT_TRUE(window.err.ends_with(next)) << window.err;
      } else if (row.said.starts_with(", ")) {
        EXPECT_EQ(window.err, lead + row.said + module + next);
      } else {
        EXPECT_EQ(window.err, lead + ": " + module + row.said + next);
      }
      const Ran version = RunProgram({copy, "--version"});
      EXPECT_EQ(version.code, 0) << version.err;
      EXPECT_NE(version.err.find("Wersja 4.0"), std::string::npos) << version.err;
    }
  }
}

}  // namespace
}  // namespace mero::test
