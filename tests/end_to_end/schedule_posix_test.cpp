#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/cli/command_line.h"
#include "common/cli/schedule_command.h"
#include "common/format/set_sums.h"
#include "common/run/history.h"
#include "common/ui/messages.h"
#include "scripts/sample_set.h"
#include "tests/support/exec_line.h"
#include "tests/support/fake_scheduler.h"
#include "tests/support/private_mounts.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// What --schedule installs is what the timer will run: its ExecStart, read as systemd
// reads it, run here by hand makes the backup, into a folder whose name would break a
// command written carelessly, with what was asked of the backup, and says in the history
// that the scheduler ran it; --unschedule then removes the units.
TEST(Schedule, TheScheduledCommandLineMakesTheBackup) {
  test::TempDir tmp;
  const std::string program = tmp.Sub("program z odstępem");
  WriteSampleProgramDir(program);
  const std::string backup = tmp.Sub("kopia 100% $HOME \"x\" ; 'y'");
  const std::string config = tmp.Sub("config");
  test::FakeScheduler scheduler;
  const CommandContext context{
      {config + kHistoryFileName, ""}, config, ZABEZPIECZ_EXE, scheduler.Runner()};
  std::string error;
  const auto args = ParseCommandLine({"--program-dir", program, "--folder", backup, "--schedule",
                                      "daily", "02:30", "--keep", "2", "--allow-other-source"},
                                     Program::kBackup, error);
  ASSERT_TRUE(args.has_value()) << error;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(ScheduleCommand(*args, FileSystem::Default(), context, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("Zapisano codzienną archiwizację o 2:30 do foldera " + backup),
            std::string::npos);
  EXPECT_NE(out.str().find("Harmonogram jest włączony (merolinta-kopia.timer)."), std::string::npos)
      << out.str();

  const std::string units = config + "systemd/user/";
  const auto words =
      test::SplitExecStart(test::UnitValue(test::ReadFile(units + kServiceName), "ExecStart"));
  ASSERT_TRUE(words.has_value());
  EXPECT_EQ(*words,
            (std::vector<std::string>{ZABEZPIECZ_EXE, "--program-dir", program, "--folder", backup,
                                      "--keep", "2", "--allow-other-source", "--scheduled"}));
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

// --schedule exits 0 only once the scheduler is seen to run the timer; otherwise it says
// in Polish why nothing will run, and exits 1. The folder is the one a backup would use
// now, also through a link before "..".
TEST(Schedule, SaysWhyNothingWillRunAndExitsOneUnlessTheTimerRuns) {
  test::TempDir tmp;
  const std::string program = tmp.Sub("program");
  const std::string real = tmp.Sub("dysk/dane");
  tmp.Sub("dysk/kopia");
  ASSERT_EQ(::symlink(real.c_str(), (tmp.path() + "L").c_str()), 0);
  const std::string odd = tmp.path() + "kopia-\xff";
  ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
  const struct {
    const char* name;
    std::string folder;
    std::function<void(test::FakeScheduler&)> script;
    int code;
    std::string err;               // "@units" for the units' folder
    std::string scheduled_folder;  // the --folder of the ExecStart written, when one stays
  } rows[] = {
      {"the timer runs", tmp.path() + "L/../kopia", nullptr, 0, "", tmp.path() + "dysk/kopia"},
      {"no user service manager", tmp.path() + "dysk/kopia",
       [](test::FakeScheduler& s) { s.manager = false; }, 1,
       "Nie włączono harmonogramu: codzienną archiwizację o 2:30 do foldera @dest nie będzie się "
       "uruchamiać.\nMenedżer usług użytkownika (systemd --user) nie działa w tej sesji (tak "
       "bywa w powłoce roota albo w zadaniu bez sesji logowania). Pliki zapisano "
       "(@units/merolinta-kopia.service, @units/merolinta-kopia.timer); po zalogowaniu się "
       "uruchom:\n  systemctl --user daemon-reload\n  systemctl --user enable --now "
       "merolinta-kopia.timer\n",
       tmp.path() + "dysk/kopia"},
      {"the service does not load", tmp.path() + "dysk/kopia",
       [](test::FakeScheduler& s) {
         s.service_load = "bad-setting";
         s.timer_active = "inactive";
       },
       1,
       "Nie włączono harmonogramu: codzienną archiwizację o 2:30 do foldera @dest nie będzie się "
       "uruchamiać.\nUsługa merolinta-kopia.service nie została wczytana (LoadState=bad-setting). "
       "Licznik czasu merolinta-kopia.timer nie działa (ActiveState=inactive). Wszystko, co "
       "zostało ustawione, usunięto.\n",
       ""},
      {"enabling fails", tmp.path() + "dysk/kopia",
       [](test::FakeScheduler& s) { s.failing = {"enable"}; }, 1,
       "Nie włączono harmonogramu: codzienną archiwizację o 2:30 do foldera @dest nie będzie się "
       "uruchamiać.\nPolecenie systemctl --user enable --now merolinta-kopia.timer nie powiodło "
       "się: Failed to enable unit: Unit file merolinta-kopia.timer does not exist. Wszystko, co "
       "zostało ustawione, usunięto.\n",
       ""},
      {"a folder name that is no UTF-8", odd, nullptr, 1,
       "Harmonogram systemd przyjmuje tylko nazwy zapisane w UTF-8, a ta nie jest: " + tmp.path() +
           "kopia-\\xff (zmień nazwę foldera).\n",
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const test::TempDir config;
    test::FakeScheduler scheduler;
    if (row.script) row.script(scheduler);
    const CommandContext context{
        {config.path() + kHistoryFileName, ""}, config.path(), ZABEZPIECZ_EXE, scheduler.Runner()};
    std::string error;
    const auto args = ParseCommandLine(
        {"--program-dir", program, "--folder", row.folder, "--schedule", "daily", "2:30"},
        Program::kBackup, error);
    ASSERT_TRUE(args.has_value()) << error;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ScheduleCommand(*args, FileSystem::Default(), context, out, err), row.code);
    std::string want = row.err;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@units", config.path() + "systemd/user"},
          {"@dest", tmp.path() + "dysk/kopia"}}) {
      for (auto at = want.find(mark); at != std::string::npos; at = want.find(mark)) {
        want.replace(at, mark.size(), value);
      }
    }
    EXPECT_EQ(err.str(), want);
    const std::string service = config.path() + "systemd/user/" + kServiceName;
    if (row.scheduled_folder.empty()) {
      EXPECT_FALSE(FileSystem::Default().FileExists(service));
      continue;
    }
    const auto words = test::SplitExecStart(test::UnitValue(test::ReadFile(service), "ExecStart"));
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->at(4), row.scheduled_folder);
  }
}

// Starts the user's service manager, `systemd --user`, with the environment of this
// process, and stops it by its process id when it goes.
class UserManager {
 public:
  explicit UserManager(const std::string& log) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(kSystemd, kSystemd, "--user", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~UserManager() {
    if (pid_ <= 0) return;
    std::string output;
    RunTool({"systemctl", "--user", "exit"}, output);
    for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (::kill(pid_, 0) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  // Whether it answers within a few seconds.
  bool Answers() const {
    for (int i = 0; i < 100; ++i) {
      std::string output;
      if (RunTool({"systemctl", "--user", "show-environment"}, output) == 0) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static constexpr const char* kSystemd = "/lib/systemd/systemd";

 private:
  pid_t pid_ = -1;
};

// The real user service manager, started here on a private bus of its own: --schedule
// says it does not run until it does, then sets up a timer that it runs, and
// --unschedule takes the timer away; a unit it refuses is seen as refused. Where it
// cannot start, the test says why.
TEST(Schedule, ARealUserServiceManagerRunsTheTimer) {
  if (!std::filesystem::exists(UserManager::kSystemd)) {
    GTEST_SKIP() << "systemd is not installed (package systemd)";
  }
  test::TempDir tmp;
  const std::string runtime = tmp.Sub("runtime");
  ::chmod(runtime.c_str(), 0700);
  const std::string config = tmp.Sub("config");
  const std::string program = tmp.Sub("program");
  const std::string backup = tmp.Sub("kopia");
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    // systemd --user starts only on a system booted with systemd, which /run/systemd/system
    // tells; here it is said so in this private mount table alone.
    std::filesystem::create_directories("/run/systemd");
    if (test::MountTmpfs("/run/systemd", "size=64m,mode=0755") != 0 ||
        ::mkdir("/run/systemd/system", 0755) != 0) {
      return "SKIP: /run/systemd cannot be mounted here";
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("HOME", tmp.path().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const CommandContext context{{config + kHistoryFileName, ""}, config, ZABEZPIECZ_EXE, RunTool};
    std::string error;
    const auto args = ParseCommandLine(
        {"--program-dir", program, "--folder", backup, "--schedule", "daily", "3:15"},
        Program::kBackup, error);
    if (!args) return error;
    std::ostringstream out;
    std::ostringstream err;
    if (ScheduleCommand(*args, FileSystem::Default(), context, out, err) != 1 ||
        err.str().find("Menedżer usług użytkownika (systemd --user) nie działa") ==
            std::string::npos) {
      return "without a manager: " + out.str() + err.str();
    }

    const UserManager manager(tmp.path() + "systemd.log");
    if (!manager.Answers()) {
      return "SKIP: systemd --user did not start here: " +
             test::ReadFile(tmp.path() + "systemd.log");
    }
    out.str("");
    err.str("");
    if (ScheduleCommand(*args, FileSystem::Default(), context, out, err) != 0) {
      return "with a manager: " + out.str() + err.str();
    }
    std::string shown;
    RunTool({"systemctl", "--user", "show", "--property=ActiveState", kTimerName}, shown);
    if (shown != "ActiveState=active\n") return "the timer is not active: " + shown;

    const auto remove = ParseCommandLine({"--unschedule"}, Program::kBackup, error);
    if (!remove || ScheduleCommand(*remove, FileSystem::Default(), context, out, err) != 0) {
      return "--unschedule failed: " + err.str();
    }
    shown.clear();
    RunTool({"systemctl", "--user", "show", "--property=LoadState", kTimerName}, shown);
    if (shown != "LoadState=not-found\n") return "the timer is still there: " + shown;

    // A service the manager refuses to load (one that runs nothing) is seen as such, and
    // nothing of it stays.
    const ScheduleResult refused =
        InstallDailyRun({3, 15, {}}, config, FileSystem::Default(), RunTool);
    // (The manager refuses already to start its timer, or shows the service as not loaded.)
    if (refused.active || (refused.unverified.empty() && refused.tool.empty())) {
      return "a unit that runs nothing was taken";
    }
    if (!test::Snapshot(config + "systemd/user/").empty()) return "the refused units stayed";
    return "";
  });
  if (!outcome) GTEST_SKIP() << test::NoMountsReason() << " (a private mount table is needed)";
  if (outcome->rfind("SKIP: ", 0) == 0) GTEST_SKIP() << outcome->substr(6);
  EXPECT_EQ(*outcome, "");
}

// Said when scheduling, not at the first scheduled run that nobody watches.
TEST(Schedule, AFolderNoBackupCouldUseIsRefusedAtOnce) {
  test::TempDir tmp;
  const CommandContext context{
      {tmp.path() + kHistoryFileName, ""}, tmp.path(), ZABEZPIECZ_EXE, nullptr};
  struct Row {
    const char* label;
    std::string folder;
    std::string err;
  };
  const Row rows[] = {
      {.label = "a folder that is not there",
       .folder = tmp.path() + "brak",
       .err = "Nie ma foldera kopii: " + tmp.path() + "brak\n"},
      {.label = "the program folder itself, spelt otherwise",
       .folder = tmp.path() + ".",
       .err = std::string(backup_msg::kIntoProgramFolder) + tmp.path() +
              backup_msg::kIntoProgramFolderNext + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string error;
    const auto args = ParseCommandLine(
        {"--program-dir", tmp.path(), "--folder", row.folder, "--schedule", "daily", "7:05"},
        Program::kBackup, error);
    ASSERT_TRUE(args.has_value()) << error;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ScheduleCommand(*args, FileSystem::Default(), context, out, err), 1);
    EXPECT_EQ(err.str(), row.err);
    EXPECT_FALSE(FileSystem::Default().DirExists(tmp.path() + "systemd"));
  }
}

}  // namespace
}  // namespace mero
