#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/cli/command_line.h"
#include "common/cli/schedule_command.h"
#include "common/format/set_sums.h"
#include "common/run/history.h"
#include "scripts/sample_set.h"
#include "tests/support/exec_line.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// What --schedule installs is what the timer will run: its ExecStart, read as systemd
// reads it, run here by hand makes the backup, into a folder whose name would break a
// command written carelessly, and says in the history that the scheduler ran it. The
// user manager is not running here, so the commands left to run are named; --unschedule
// then removes the units.
TEST(Schedule, TheScheduledCommandLineMakesTheBackup) {
  test::TempDir tmp;
  const std::string program = tmp.Sub("program z odstępem");
  WriteSampleProgramDir(program);
  const std::string backup = tmp.Sub("kopia 100% $HOME \"x\" ; 'y'");
  const std::string config = tmp.Sub("config");
  std::vector<std::string> tools;
  const CommandContext context{{config + kHistoryFileName, ""},
                               config,
                               ZABEZPIECZ_EXE,
                               [&](const std::vector<std::string>& command, std::string& output) {
                                 tools.push_back(command.back());
                                 output = "Failed to connect to bus: No medium found\n";
                                 return 1;
                               }};
  std::string error;
  const auto args = ParseCommandLine(
      {"--program-dir", program, "--folder", backup, "--schedule", "daily", "02:30"},
      Program::kBackup, error);
  ASSERT_TRUE(args.has_value()) << error;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(ScheduleCommand(*args, FileSystem::Default(), context, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("Zapisano codzienną archiwizację o 2:30 do foldera " + backup),
            std::string::npos);
  EXPECT_NE(out.str().find("\n  systemctl --user enable --now merolinta-kopia.timer\n"),
            std::string::npos)
      << out.str();

  const std::string units = config + "systemd/user/";
  const auto words =
      test::SplitExecStart(test::UnitValue(test::ReadFile(units + kServiceName), "ExecStart"));
  ASSERT_TRUE(words.has_value());
  EXPECT_EQ(*words, (std::vector<std::string>{ZABEZPIECZ_EXE, "--program-dir", program, "--folder",
                                              backup, "--scheduled"}));
  const test::ScopedEnv where("XDG_CONFIG_HOME", config.c_str());
  const test::Outcome ran =
      test::RunProgram(words->front(), std::vector<std::string>(words->begin() + 1, words->end()));
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(FileSystem::Default().FileExists(backup + SumsName(1)));
  const std::vector<HistoryEntry> history = ReadHistory(FileSystem::Default(), context.history);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].front, kFrontScheduled);
  EXPECT_EQ(history[0].place, backup);
  EXPECT_EQ(history[0].result, HistoryResult::kSuccess);

  const auto remove = ParseCommandLine({"--unschedule"}, Program::kBackup, error);
  ASSERT_TRUE(remove.has_value()) << error;
  std::ostringstream removed;
  EXPECT_EQ(ScheduleCommand(*remove, FileSystem::Default(), context, removed, err), 0);
  EXPECT_EQ(removed.str().rfind("Usunięto zaplanowaną archiwizację (", 0), 0u) << removed.str();
  EXPECT_TRUE(test::Snapshot(units).empty());
  std::ostringstream again;
  EXPECT_EQ(ScheduleCommand(*remove, FileSystem::Default(), context, again, err), 0);
  EXPECT_EQ(again.str(), "Nie było zaplanowanej archiwizacji; nic nie zostało zmienione.\n");
}

// Said when scheduling, not at the first scheduled run that nobody watches.
TEST(Schedule, AFolderThatIsNotThereIsRefusedAtOnce) {
  test::TempDir tmp;
  const CommandContext context{
      {tmp.path() + kHistoryFileName, ""}, tmp.path(), ZABEZPIECZ_EXE, nullptr};
  std::string error;
  const auto args = ParseCommandLine(
      {"--program-dir", tmp.path(), "--folder", tmp.path() + "brak", "--schedule", "daily", "7:05"},
      Program::kBackup, error);
  ASSERT_TRUE(args.has_value()) << error;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(ScheduleCommand(*args, FileSystem::Default(), context, out, err), 1);
  EXPECT_EQ(err.str(), "Nie ma foldera kopii: " + tmp.path() + "brak\n");
  EXPECT_FALSE(FileSystem::Default().DirExists(tmp.path() + "systemd"));
}

}  // namespace
}  // namespace mero
