#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/commit/replace_files.h"
#include "common/platform/paths.h"
#include "common/run/recovery.h"
#include "common/run/undo_folders.h"
#include "restore/core/restore_run.h"
#include "restore/core/undo_run.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

// Each file call of an undo failed in turn, one per run, every way it can fail. The
// program folder holds the files an earlier set was restored over, kept for the undo.
// Whatever the undo leaves, once the next run has settled it, the records are one of the
// two states whole, and the other waits whole for an undo.
TEST(EveryCallFailed, UndoingARestore) {
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    const std::string folder = root.Sub("kopia");
    FakeDrives drives(root.Sub("drives"));
    WriteSampleProgramDir(program, kEarlierBytes);
    BackUpToFolder(program, folder);
    WriteSampleProgramDir(program, kCurrentBytes);
    FaultyFileSystem plain;
    Env clean{plain, drives, TestMachine()};
    FakeUi quiet;
    RestoreRequest request;
    request.program_dir = program;
    request.source.folder = folder;
    request.confirmed = true;
    if (!RunRestore(request, clean, quiet).done()) return {"the restore before the undo failed"};

    FakeUi ui;
    Env env{files, drives, TestMachine()};
    Ran ran;
    try {
      ran.result = RunUndo(program, env, ui).done();
    } catch (const IoError&) {
      ran.raised = true;
    } catch (const ReplaceError&) {
      ran.raised = true;
    }
    if (files.OpenFiles() != 0) return {"left open: " + files.OpenPaths().front()};
    if (!ran.result && !ran.raised && ui.Boxes().empty()) return {"failed without telling"};
    // As the next run does; also after a success whose plan could not be removed.
    if (!RecoverInterruptedCommit(program, FolderRole::kProgram, clean, quiet)) {
      return {"the next run could not settle the undo"};
    }
    const Files now = Snapshot(program);
    const bool undone = now == SampleFiles(kCurrentBytes);
    if (!undone && now != SampleFiles(kEarlierBytes)) {
      return {"the records are neither state:" + Differences(SampleFiles(kEarlierBytes), now)};
    }
    if (ran.result && !undone) return {"the undo said it was done"};
    const Files& other = SampleFiles(undone ? kEarlierBytes : kCurrentBytes);
    const auto kept = LatestUndoFolder(program, plain);
    if (!kept) return {"nothing kept for an undo"};
    Files waiting = Snapshot(UndoFoldersDir(program) + *kept + kSeparator);
    waiting.erase(kRestoredListName);
    if (waiting != other) return {"the other state is not kept whole"};
    return {};
  }));
}

}  // namespace
}  // namespace mero::test
