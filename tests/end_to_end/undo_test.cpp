// A restore taken back, and the undo taken back in turn: each byte for byte, through the
// folder the files replaced wait in.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"
#include "common/run/undo_folders.h"
#include "restore/core/restore_run.h"
#include "restore/core/undo_run.h"
#include "scripts/sample_set.h"
#include "tests/support/run_scene.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::RunScene;
using test::Snapshot;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

struct UndoScene {
  // The backup holds the sample set with `backed_up` as its table; the records now hold
  // another table and a file of their own the set does not list.
  UndoScene() {
    WriteSampleProgramDir(s.program);
    WriteFile(s.program + "Ferno.db", "tabela z kopii");
    WriteTransferSetOf(s.program);
    WriteFile(s.program + "Ferno.db", "tabela dzisiejsza");
    WriteFile(s.program + "notatki.txt", "moje");
  }
  void WriteTransferSetOf(const std::string& program) {
    backed_up = Snapshot(program);
    ASSERT_TRUE(RunBackup(program));
  }
  bool RunBackup(const std::string& program);
  RunOutcome Restore() {
    RestoreRequest request;
    request.program_dir = s.program;
    request.source.folder = s.dest;
    request.confirmed = true;
    s.ui.calls.clear();
    s.ui.outcomes.clear();
    return RunRestore(request, s.env, s.ui);
  }
  RunOutcome Undo() {
    s.ui.calls.clear();
    s.ui.outcomes.clear();
    return RunUndo(s.program, s.env, s.ui);
  }
  // The undo folders, each with what it holds.
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    const std::string dir = UndoFoldersDir(s.program);
    if (!fs::is_directory(PathFromUtf8(dir))) return names;
    for (const auto& entry : fs::directory_iterator(PathFromUtf8(dir))) {
      names.push_back(Utf8FromPath(entry.path().filename()));
    }
    return names;
  }

  RunScene s;
  Files backed_up;
};

bool UndoScene::RunBackup(const std::string& program) {
  test::FakeUi quiet;
  return mero::RunBackup({program, Location{s.dest, 'A'}}, s.env, quiet).done();
}

TEST(Undo, ARestoreUndoneAndRedoneByteForByte) {
  UndoScene scene;
  RunScene& s = scene.s;
  const Files today = Snapshot(s.program);
  ASSERT_TRUE(scene.Restore().done());
  Files restored = scene.backed_up;
  restored["notatki.txt"] = "moje";
  EXPECT_EQ(Snapshot(s.program), restored);
  // Named by the local time of the restore.
  ASSERT_EQ(scene.Kept(), std::vector<std::string>{"2026-12-16_1531"});
  const std::string kept = UndoFoldersDir(s.program) + "2026-12-16_1531" + kSeparator;
  ASSERT_EQ(s.ui.outcomes.size(), 1u);
  EXPECT_NE(s.ui.outcomes[0].find("Odtwarzanie można cofnąć poleceniem Odtworz --undo (w oknie: "
                                  "„Cofnij odtworzenie”); zastąpione pliki czekają w folderze " +
                                  kept.substr(0, kept.size() - 1) + "."),
            std::string::npos)
      << s.ui.outcomes[0];
  // Only the files the set replaced wait there, with the list of the names restored.
  Files waiting = Snapshot(kept);
  EXPECT_EQ(waiting.erase(kRestoredListName), 1u);
  Files replaced = today;
  replaced.erase("notatki.txt");
  EXPECT_EQ(waiting, replaced);

  // The undo: today's records, byte for byte; the restored ones kept in turn.
  const RunOutcome undone = scene.Undo();
  ASSERT_TRUE(undone.done()) << s.ui.Story().back();
  EXPECT_EQ(Snapshot(s.program), today);
  ASSERT_EQ(scene.Kept(), std::vector<std::string>{"2026-12-16_1532"});
  ASSERT_EQ(s.ui.outcomes.size(), 1u);
  EXPECT_NE(s.ui.outcomes[0].find("Cofnięto odtwarzanie w folderze " + s.program +
                                  ": wróciły pliki sprzed 2026-12-16 15:31 (63 pliki)"),
            std::string::npos)
      << s.ui.outcomes[0];
  EXPECT_TRUE(s.ui.Boxes().empty()) << "the undo asked or told something in a box";

  // The undo undone: the restored records again, byte for byte.
  ASSERT_TRUE(scene.Undo().done());
  EXPECT_EQ(Snapshot(s.program), restored);
  ASSERT_EQ(scene.Kept(), std::vector<std::string>{"2026-12-16_1533"});
  ASSERT_TRUE(scene.Undo().done());
  EXPECT_EQ(Snapshot(s.program), today);

  // The next restore keeps one level: its own folder, the older one gone.
  ASSERT_TRUE(scene.Restore().done());
  EXPECT_EQ(Snapshot(s.program), restored);
  ASSERT_EQ(scene.Kept(), std::vector<std::string>{"2026-12-16_1535"});
  ASSERT_TRUE(scene.Undo().done());
  EXPECT_EQ(Snapshot(s.program), today);
}

// A file the restore made where none was goes with its undo, and comes back with the
// undo's undo.
TEST(Undo, AFileTheRestoreMadeGoesWithItsUndo) {
  UndoScene scene;
  RunScene& s = scene.s;
  fs::remove(PathFromUtf8(s.program + "Balto.db"));
  const Files before = Snapshot(s.program);
  ASSERT_TRUE(scene.Restore().done());
  const Files restored = Snapshot(s.program);
  ASSERT_TRUE(restored.count("Balto.db"));
  ASSERT_TRUE(scene.Undo().done());
  EXPECT_EQ(Snapshot(s.program), before);
  ASSERT_TRUE(scene.Undo().done());
  EXPECT_EQ(Snapshot(s.program), restored);
}

TEST(Undo, WithNothingToUndoNothingChanges) {
  UndoScene scene;
  RunScene& s = scene.s;
  const Files tree = FolderTree(s.program);
  const RunOutcome outcome = scene.Undo();
  EXPECT_FALSE(outcome.done());
  EXPECT_EQ(outcome.end, RunEnd::kRefused);
  EXPECT_EQ(s.ui.Boxes(),
            std::vector<std::string>{"message: W folderze programu " + s.program +
                                     " nie ma czego cofnąć: żadne odtwarzanie nie zachowało tu "
                                     "zastąpionych plików (folder " +
                                     UndoFoldersDir(s.program) + ")."});
  EXPECT_EQ(FolderTree(s.program), tree);
}

}  // namespace
}  // namespace mero
