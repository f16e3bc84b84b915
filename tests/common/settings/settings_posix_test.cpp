/*
 * Checks where the settings file is placed on POSIX: under XDG_CONFIG_HOME when that holds an
 * absolute path, otherwise under .config in the home folder, and with no personal file in either
 * case.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/settings/settings.h"
#include "tests/support/system.h"

namespace mero {
namespace {

using test::ScopedEnv;

TEST(SettingsLocation, LivesInTheConfigurationFolder) {
  struct Row {
    const char* label;
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  // HOME gets a known value for the whole test, so the fallback rows do not depend on who runs it.
  const ScopedEnv home("HOME", "/home/jan");
  const Row rows[] = {
      {"XDG_CONFIG_HOME set", "/etc/xdg-jan", "/etc/xdg-jan/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME with a final slash", "/etc/xdg-jan/", "/etc/xdg-jan/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME unset", nullptr, "/home/jan/.config/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME empty", "", "/home/jan/.config/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME relative is ignored", "conf", "/home/jan/.config/MeroBackRes.Ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
    EXPECT_EQ(DefaultSettingsLocation().shared, row.expected);
    EXPECT_EQ(DefaultSettingsLocation().personal, "");
  }
}

}  // namespace
}  // namespace mero
