#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/schedule.h"
#include "tests/support/exec_line.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// systemctl as a test plays it: every call recorded, and those from the `failing` one
// on answer as a user manager that is not running does.
struct FakeSystemctl {
  std::vector<std::string> calls;
  std::size_t failing = 1000;

  ToolRunner Runner() {
    return [this](const std::vector<std::string>& command, std::string& output) {
      std::string line;
      for (const std::string& word : command) line += (line.empty() ? "" : " ") + word;
      calls.push_back(line);
      if (calls.size() < failing) return 0;
      output = "Failed to connect to bus: No medium found\n";
      return 1;
    };
  }
};

// The unit files are written whatever systemctl says; where it fails, the user is given
// the commands that are left. Removing stops the timer first and leaves no file.
TEST(SchedulePosix, WritesTheUnitsAndSaysWhatIsLeftToDo) {
  const struct {
    const char* name;
    std::size_t failing;
    bool active;
    std::vector<std::string> next_steps;
  } rows[] = {
      {"the user manager runs", 1000, true, {}},
      {"no user manager",
       1,
       false,
       {"systemctl --user daemon-reload", "systemctl --user enable --now merolinta-kopia.timer"}},
      {"enabling fails",
       2,
       false,
       {"systemctl --user daemon-reload", "systemctl --user enable --now merolinta-kopia.timer"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir tmp;
    FakeSystemctl systemctl{{}, row.failing};
    const std::string units = tmp.path() + "config/systemd/user/";
    const DailyRun run{23, 59, {ZABEZPIECZ_EXE, "--folder", "/srv/100% $HOME/", "--scheduled"}};
    const ScheduleResult made =
        InstallDailyRun(run, tmp.path() + "config", FileSystem::Default(), systemctl.Runner());
    EXPECT_TRUE(made.saved);
    EXPECT_EQ(made.active, row.active);
    EXPECT_EQ(made.next_steps, row.next_steps);
    EXPECT_EQ(made.files, (std::vector<std::string>{units + kServiceName, units + kTimerName}));
    EXPECT_EQ(test::Snapshot(units).size(), 2u);
    EXPECT_EQ(test::ReadFile(units + kServiceName), ServiceUnit(run));
    EXPECT_EQ(test::ReadFile(units + kTimerName), TimerUnit(run));
    if (row.active) {
      EXPECT_EQ(systemctl.calls,
                (std::vector<std::string>{"systemctl --user daemon-reload",
                                          "systemctl --user enable --now merolinta-kopia.timer"}));
    }

    systemctl.calls.clear();
    const ScheduleResult removed =
        RemoveDailyRun(tmp.path() + "config", FileSystem::Default(), systemctl.Runner());
    EXPECT_TRUE(removed.saved);
    EXPECT_EQ(removed.files.size(), 2u);
    EXPECT_TRUE(test::Snapshot(units).empty());
    EXPECT_EQ(systemctl.calls.front(), "systemctl --user disable --now merolinta-kopia.timer");
    // Nothing left to remove: nothing to say to systemctl either.
    systemctl.calls.clear();
    const ScheduleResult again =
        RemoveDailyRun(tmp.path() + "config", FileSystem::Default(), systemctl.Runner());
    EXPECT_TRUE(again.saved);
    EXPECT_TRUE(again.files.empty());
    EXPECT_TRUE(systemctl.calls.empty());
  }
}

// The weekly check of the kept sets has units of its own beside the backup's, runs on
// Sundays and makes up for a Sunday the machine was off; the backup's time is read back
// from its timer; --unschedule stops both timers and removes all four files.
TEST(SchedulePosix, TheWeeklyCheckHasUnitsOfItsOwnAndGoesWithTheBackup) {
  test::TempDir tmp;
  FakeSystemctl systemctl;
  const std::string config = tmp.path() + "config";
  const std::string units = config + "/systemd/user/";
  const DailyRun backup{2, 30, {ZABEZPIECZ_EXE, "--folder", "/srv/kopie/", "--scheduled"}};
  DailyRun check{3, 30, {ODTWORZ_EXE, "--folder", "/srv/kopie/", "--list", "--check"}};
  check.weekly = true;
  EXPECT_FALSE(FindDailyRun(config, FileSystem::Default(), systemctl.Runner()));
  ASSERT_TRUE(InstallDailyRun(backup, config, FileSystem::Default(), systemctl.Runner()).saved);
  const ScheduleResult made =
      InstallDailyRun(check, config, FileSystem::Default(), systemctl.Runner());
  ASSERT_TRUE(made.saved);
  EXPECT_EQ(made.files,
            (std::vector<std::string>{units + kCheckServiceName, units + kCheckTimerName}));
  EXPECT_EQ(systemctl.calls.back(), "systemctl --user enable --now merolinta-sprawdzenie.timer");
  const std::string timer = test::ReadFile(units + kCheckTimerName);
  EXPECT_NE(timer.find("\nOnCalendar=Sun *-*-* 03:30:00\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("\nUnit=merolinta-sprawdzenie.service\n"), std::string::npos);
  const auto found = FindDailyRun(config, FileSystem::Default(), systemctl.Runner());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->hour, 2);
  EXPECT_EQ(found->minute, 30);
  EXPECT_FALSE(found->weekly);

  systemctl.calls.clear();
  const ScheduleResult removed = RemoveDailyRun(config, FileSystem::Default(), systemctl.Runner());
  EXPECT_TRUE(removed.saved);
  EXPECT_EQ(removed.files.size(), 4u);
  EXPECT_TRUE(test::Snapshot(units).empty());
  EXPECT_EQ(systemctl.calls.front(),
            "systemctl --user disable --now merolinta-kopia.timer merolinta-sprawdzenie.timer");
  EXPECT_FALSE(FindDailyRun(config, FileSystem::Default(), systemctl.Runner()));
}

// A folder where the unit files' folder should be makes nothing and says so.
TEST(SchedulePosix, AUnitFolderThatCannotBeMadeIsTold) {
  test::TempDir tmp;
  test::WriteFile(tmp.path() + "systemd", "");
  FakeSystemctl systemctl;
  const ScheduleResult made = InstallDailyRun({1, 2, {ZABEZPIECZ_EXE}}, tmp.path(),
                                              FileSystem::Default(), systemctl.Runner());
  EXPECT_FALSE(made.saved);
  EXPECT_NE(made.code, 0);
  EXPECT_TRUE(systemctl.calls.empty());
}

// systemd's own reading of the units, where its tools are installed.
TEST(SchedulePosix, SystemdAcceptsTheUnits) {
  test::TempDir tmp;
  const std::string folder = tmp.Sub("kopie 100% $HOME \"x\"");
  FakeSystemctl systemctl;
  const DailyRun run{6, 0, {ZABEZPIECZ_EXE, "--folder", folder, "--scheduled"}};
  ASSERT_TRUE(InstallDailyRun(run, tmp.path(), FileSystem::Default(), systemctl.Runner()).saved);
  DailyRun check{7, 0, {ZABEZPIECZ_EXE, "--folder", folder, "--list", "--check", "--scheduled"}};
  check.weekly = true;
  ASSERT_TRUE(InstallDailyRun(check, tmp.path(), FileSystem::Default(), systemctl.Runner()).saved);
  const std::string units = tmp.path() + "systemd/user/";
  std::string output;
  const int code = RunTool({"systemd-analyze", "verify", units + kServiceName, units + kTimerName,
                            units + kCheckServiceName, units + kCheckTimerName},
                           output);
  if (code == -1) GTEST_SKIP() << "systemd-analyze is not installed (package systemd)";
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output, "");
  // And its refusal of a line quoted wrongly, so that the check above means something.
  test::WriteFile(units + kServiceName,
                  "[Service]\nType=oneshot\nExecStart=\"" + std::string(ZABEZPIECZ_EXE) + " \"a\n");
  output.clear();
  EXPECT_NE(RunTool({"systemd-analyze", "verify", units + kServiceName}, output), 0);
}

}  // namespace
}  // namespace mero
