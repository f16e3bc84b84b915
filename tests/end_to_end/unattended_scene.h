#pragma once

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/cli/command_line.h"
#include "common/run/history.h"
#include "common/run/retention.h"
#include "restore/core/check_run.h"
#include "restore/core/list_run.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_outside.h"
#include "tests/support/run_scene.h"
#include "tests/support/scripted_holders.h"
#include "tests/support/temp_dir.h"

namespace mero::unattended {

// The two programs' command lines as their entries wire them, in this process.
inline RunOutcome Backup(const CommandLineArgs& args, Env& env, UserInterface& ui,
                         const LockWait& wait) {
  return RunBackup({ChosenProgramDir(args), ChosenLocation(args), OlderSetsPolicy(7)}, env, ui,
                   wait);
}
inline RunOutcome Restore(const CommandLineArgs& args, Env& env, UserInterface& ui,
                          const LockWait&) {
  const RestoreRequest request{ChosenProgramDir(args), ChosenLocation(args), args.yes,
                               args.set.value_or("")};
  if (args.list) return RunList(request, args.check, env, ui);
  return args.check ? RunCheck(request, env, ui) : RunRestore(request, env, ui);
}

struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

// A program folder with the sample set, a backup folder, a history of their own, and the
// desktop and the web as fakes that record what reaches them.
struct UnattendedScene {
  UnattendedScene() { WriteSampleProgramDir(s.program); }

  Ran Run(bool restore, const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.code =
        RunCommand(args, restore ? Program::kRestore : Program::kBackup, {"Użycie\n", "Wersja\n"},
                   restore ? Restore : Backup, env, context, in, out, err, false);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
  }
  std::vector<HistoryEntry> History() { return ReadHistory(s.fs, context.history); }

  test::RunScene s;
  std::optional<test::FolderHeldElsewhere> held;  // the program folder, by another run
  test::ScriptedHolders holders;                  // nobody holds the records unless a test says so
  test::RecordingNotifier notifier;
  test::RecordingHttp http;
  Env env{.fs = s.fs,
          .drives = s.drives,
          .machine = s.machine,
          .holders = holders,
          .notifier = notifier,
          .http = http};
  CommandContext context{{s.root.Sub("config") + kHistoryFileName, ""},
                         s.root.Sub("config"),
                         "Zabezpiecz",
                         nullptr,
                         {std::chrono::milliseconds(200), std::chrono::milliseconds(20)},
                         "http://127.0.0.1:9/zyje"};
};

}  // namespace mero::unattended
