/*
 * Installs, finds and removes systemd user units for a daily and a weekly run, with a fake
 * scheduler in place of systemctl and a temporary folder in place of the user's configuration. The
 * fake's Runner is handed to each call and records every command as a line of text, so both the
 * choice and the order of commands can be compared. The unit files are real and are read back from
 * the disk. Only the last test runs a real tool, systemd-analyze, on the units written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/platform/schedule.h"
#include "tests/support/exec_line.h"
#include "tests/support/fake_scheduler.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// One query covers both units: the service is judged by its LoadState, the timer by its
// ActiveState.
const char* const kShow =
    "systemctl --user show --property=LoadState,ActiveState merolinta-kopia.service "
    "merolinta-kopia.timer";

// The units are written, then taken by the user's service manager and checked there: the
// service loaded and the timer active. Without a manager the files stay, with the
// commands left to run; a manager that does not take them gets them taken back.
// Removing stops the timer first and leaves no file.
TEST(SchedulePosix, WritesTheUnitsAndChecksThatTheManagerTookThem) {
  // The calls are compared whole and in order. Without a manager the first question is also the
  // last command; after any later failure the list ends with the timer disabled and the manager
  // reloaded, which undoes the installation. The unverified text stays empty when enabling fails,
  // because the state is then never asked for.
  const struct {
    const char* name;
    std::function<void(test::FakeScheduler&)> script;
    bool active;
    bool no_manager;
    std::string unverified;
    bool files_kept;
    std::vector<std::string> calls;
  } rows[] = {
      {"the user manager takes them",
       nullptr,
       true,
       false,
       "",
       true,
       {"systemctl --user show-environment", "systemctl --user daemon-reload",
        "systemctl --user enable --now merolinta-kopia.timer", kShow}},
      {"no user manager",
       [](test::FakeScheduler& s) { s.manager = false; },
       false,
       true,
       "",
       true,
       {"systemctl --user show-environment"}},
      {"enabling fails",
       [](test::FakeScheduler& s) { s.failing = {"enable"}; },
       false,
       false,
       "",
       false,
       {"systemctl --user show-environment", "systemctl --user daemon-reload",
        "systemctl --user enable --now merolinta-kopia.timer",
        "systemctl --user disable --now merolinta-kopia.timer", "systemctl --user daemon-reload"}},
      {"the service does not load",
       [](test::FakeScheduler& s) {
         // Both units are wrong here, so the message must hold a sentence for each and not stop at
         // the first.
         s.service_load = "error";
         s.timer_active = "inactive";
       },
       false,
       false,
       "Usługa merolinta-kopia.service nie została wczytana (LoadState=error). Licznik czasu "
       "merolinta-kopia.timer nie działa (ActiveState=inactive).",
       false,
       {"systemctl --user show-environment", "systemctl --user daemon-reload",
        "systemctl --user enable --now merolinta-kopia.timer", kShow,
        "systemctl --user disable --now merolinta-kopia.timer", "systemctl --user daemon-reload"}},
      {"the timer does not run",
       [](test::FakeScheduler& s) { s.timer_active = "failed"; },
       false,
       false,
       "Licznik czasu merolinta-kopia.timer nie działa (ActiveState=failed).",
       false,
       {"systemctl --user show-environment", "systemctl --user daemon-reload",
        "systemctl --user enable --now merolinta-kopia.timer", kShow,
        "systemctl --user disable --now merolinta-kopia.timer", "systemctl --user daemon-reload"}},
      {"the state cannot be shown",
       [](test::FakeScheduler& s) { s.failing = {"show"}; },
       false,
       false,
       "systemctl nie podał stanu usługi i licznika czasu.",
       false,
       {"systemctl --user show-environment", "systemctl --user daemon-reload",
        "systemctl --user enable --now merolinta-kopia.timer", kShow,
        "systemctl --user disable --now merolinta-kopia.timer", "systemctl --user daemon-reload"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir tmp;
    test::FakeScheduler scheduler;
    if (row.script) row.script(scheduler);
    const std::string units = tmp.path() + "config/systemd/user/";
    // The folder holds a space, a percent sign and a dollar sign, which systemd would split at or
    // expand in a command line unless they are escaped. 23:59 is the last minute a day has.
    const DailyRun run{23, 59, {ZABEZPIECZ_EXE, "--folder", "/srv/100% $HOME/", "--scheduled"}};
    const ScheduleResult made =
        InstallDailyRun(run, tmp.path() + "config", FileSystem::Default(), scheduler.Runner());
    // Holds for every row, even where the files are gone again: a caller must look at active,
    // no_manager and unverified to learn how the installation ended.
    EXPECT_TRUE(made.saved);
    EXPECT_EQ(made.active, row.active);
    EXPECT_EQ(made.no_manager, row.no_manager);
    EXPECT_EQ(made.unverified, row.unverified);
    EXPECT_EQ(scheduler.calls, row.calls);
    // Both paths are named in each row, also when the files were taken back.
    EXPECT_EQ(made.files, (std::vector<std::string>{units + kServiceName, units + kTimerName}));
    if (!row.files_kept) {
      EXPECT_TRUE(test::Snapshot(units).empty());
      continue;
    }
    const std::vector<std::string> steps = {"systemctl --user daemon-reload",
                                            "systemctl --user enable --now merolinta-kopia.timer"};
    // The steps left to the user are the very commands that the other rows show being run.
    EXPECT_EQ(made.next_steps, row.no_manager ? steps : std::vector<std::string>{});
    // Two entries and no more: no working file stays beside the units.
    EXPECT_EQ(test::Snapshot(units).size(), 2u);
    EXPECT_EQ(test::ReadFile(units + kServiceName), ServiceUnit(run));
    EXPECT_EQ(test::ReadFile(units + kTimerName), TimerUnit(run));

    // Forgets the installation's commands, so that front() below is the first one of the removal.
    scheduler.calls.clear();
    const ScheduleResult removed =
        RemoveDailyRun(tmp.path() + "config", FileSystem::Default(), scheduler.Runner());
    EXPECT_TRUE(removed.saved);
    EXPECT_EQ(removed.files.size(), 2u);
    EXPECT_TRUE(test::Snapshot(units).empty());
    EXPECT_EQ(scheduler.calls.front(), "systemctl --user disable --now merolinta-kopia.timer");
    // Nothing left to remove: nothing to say to systemctl either.
    scheduler.calls.clear();
    const ScheduleResult again =
        RemoveDailyRun(tmp.path() + "config", FileSystem::Default(), scheduler.Runner());
    EXPECT_TRUE(again.saved);
    EXPECT_TRUE(again.files.empty());
    EXPECT_TRUE(scheduler.calls.empty());
  }
}

// A name systemd cannot hold in a unit (no valid UTF-8) is refused before anything is
// written or asked; one with any other letters is taken.
TEST(SchedulePosix, ANameThatIsNoUtf8IsRefusedBeforeAnythingIsWritten) {
  test::TempDir tmp;
  test::FakeScheduler scheduler;
  // Neither \xff nor \xe9 followed by a plain t is UTF-8, and \xc3 opens a pair that the slash
  // does not complete. The refusal spells out these three bytes and leaves the t readable.
  const DailyRun run{
      1, 2, {ZABEZPIECZ_EXE, "--folder", "/srv/kopia-\xff\xe9t\xc3/", "--scheduled"}};
  const ScheduleResult made =
      InstallDailyRun(run, tmp.path(), FileSystem::Default(), scheduler.Runner());
  EXPECT_FALSE(made.saved);
  EXPECT_EQ(made.refusal,
            "Harmonogram systemd przyjmuje tylko nazwy zapisane w UTF-8, a ta nie jest: "
            "/srv/kopia-\\xff\\xe9t\\xc3/ (zmień nazwę foldera).");
  EXPECT_TRUE(scheduler.calls.empty());
  // Not even the folder for the units is made, so a refusal leaves the configuration as it was.
  EXPECT_FALSE(FileSystem::Default().DirExists(tmp.path() + "systemd"));
  // Letters of two, three and four bytes, and control characters, which are valid UTF-8 too.
  for (const char* good : {"/srv/Zakład Łódź/", "/srv/€ 𝄞/", "/srv/tab\tnowa\nlinia/"}) {
    EXPECT_FALSE(NotUtf8Word({0, 0, {good}}).has_value()) << good;
  }
  // In order: a slash written in two bytes instead of one, the surrogate U+D800, U+110000, which
  // is past the last code point U+10FFFF, and the euro sign without its third byte.
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
    EXPECT_TRUE(NotUtf8Word({0, 0, {bad}}).has_value());
  }
}

// The weekly check of the kept sets has units of its own beside the backup's, runs on
// Sundays and makes up for a Sunday the machine was off; the backup's time is read back
// from its timer; --unschedule stops both timers and removes all four files.
TEST(SchedulePosix, TheWeeklyCheckHasUnitsOfItsOwnAndGoesWithTheBackup) {
  test::TempDir tmp;
  test::FakeScheduler systemctl;
  const std::string config = tmp.path() + "config";
  const std::string units = config + "/systemd/user/";
  const DailyRun backup{2, 30, {ZABEZPIECZ_EXE, "--folder", "/srv/kopie/", "--scheduled"}};
  DailyRun check{3, 30, {ODTWORZ_EXE, "--folder", "/srv/kopie/", "--list", "--check"}};
  // This flag gives the run the check's unit names and its Sunday; the backup above leaves it
  // unset.
  check.weekly = true;
  // Nothing is found before the installation, nor after the removal at the end, so the answer
  // follows the installed units.
  EXPECT_FALSE(FindDailyRun(config, FileSystem::Default(), systemctl.Runner()));
  ASSERT_TRUE(InstallDailyRun(backup, config, FileSystem::Default(), systemctl.Runner()).saved);
  const ScheduleResult made =
      InstallDailyRun(check, config, FileSystem::Default(), systemctl.Runner());
  ASSERT_TRUE(made.saved);
  EXPECT_EQ(made.files,
            (std::vector<std::string>{units + kCheckServiceName, units + kCheckTimerName}));
  EXPECT_TRUE(made.active);
  EXPECT_EQ(systemctl.calls.back(),
            "systemctl --user show --property=LoadState,ActiveState merolinta-sprawdzenie.service "
            "merolinta-sprawdzenie.timer");
  const std::string timer = test::ReadFile(units + kCheckTimerName);
  // The line ends on both sides keep a longer line from matching.
  EXPECT_NE(timer.find("\nOnCalendar=Sun *-*-* 03:30:00\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("\nUnit=merolinta-sprawdzenie.service\n"), std::string::npos);
  // Both timers are installed by now: the answer must be the backup's 02:30, not the check's
  // 03:30.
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
  // One command stops both timers, so neither is left running while the files go.
  EXPECT_EQ(systemctl.calls.front(),
            "systemctl --user disable --now merolinta-kopia.timer merolinta-sprawdzenie.timer");
  EXPECT_FALSE(FindDailyRun(config, FileSystem::Default(), systemctl.Runner()));
}

// A folder where the unit files' folder should be makes nothing and says so.
TEST(SchedulePosix, AUnitFolderThatCannotBeMadeIsTold) {
  test::TempDir tmp;
  // An ordinary file takes the name systemd, so the folder systemd/user cannot be made below it.
  test::WriteFile(tmp.path() + "systemd", "");
  test::FakeScheduler scheduler;
  const ScheduleResult made = InstallDailyRun({1, 2, {ZABEZPIECZ_EXE}}, tmp.path(),
                                              FileSystem::Default(), scheduler.Runner());
  EXPECT_FALSE(made.saved);
  EXPECT_NE(made.code, 0);
  // The failure comes before the manager is asked anything, so there is nothing to undo there.
  EXPECT_TRUE(scheduler.calls.empty());
}

// systemd's own reading of the units, where its tools are installed.
TEST(SchedulePosix, SystemdAcceptsTheUnits) {
  test::TempDir tmp;
  // A folder name with spaces, a percent sign, a dollar sign and quotes puts all of the command
  // line's escaping before systemd's own parser.
  const std::string folder = tmp.Sub("kopie 100% $HOME \"x\"");
  test::FakeScheduler scheduler;
  const DailyRun run{6, 0, {ZABEZPIECZ_EXE, "--folder", folder, "--scheduled"}};
  // The fake answers for the manager, so the units are written but never enabled in the real user
  // session.
  ASSERT_TRUE(InstallDailyRun(run, tmp.path(), FileSystem::Default(), scheduler.Runner()).active);
  DailyRun check{7, 0, {ZABEZPIECZ_EXE, "--folder", folder, "--list", "--check", "--scheduled"}};
  check.weekly = true;
  ASSERT_TRUE(InstallDailyRun(check, tmp.path(), FileSystem::Default(), scheduler.Runner()).active);
  const std::string units = tmp.path() + "systemd/user/";
  std::string output;
  // All four units go in one call, since each timer names a service that must be found as well.
  const int code = RunTool({"systemd-analyze", "verify", units + kServiceName, units + kTimerName,
                            units + kCheckServiceName, units + kCheckTimerName},
                           output);
  // -1 means that the tool could not be started, which says nothing about the units; the test is
  // then skipped, not failed.
  if (code == -1) GTEST_SKIP() << "systemd-analyze is not installed (package systemd)";
  EXPECT_EQ(code, 0) << output;
  // The tool can print a warning and still end with 0, so silence is asked for too.
  EXPECT_EQ(output, "");
  // And its refusal of a line quoted wrongly, so that the check above means something.
  test::WriteFile(units + kServiceName,
                  "[Service]\nType=oneshot\nExecStart=\"" + std::string(ZABEZPIECZ_EXE) + " \"a\n");
  output.clear();
  EXPECT_NE(RunTool({"systemd-analyze", "verify", units + kServiceName}, output), 0);
}

}  // namespace
}  // namespace mero
