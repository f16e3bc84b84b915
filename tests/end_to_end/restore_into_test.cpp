// A set recreated beside the records, in a folder of its own, for a look at an older set:
// the program folder stays as it is, and nothing is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/format/generations.h"
#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/generations.h"
#include "tests/support/run_scene.h"
#include "tests/support/system.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::RunScene;
using test::Snapshot;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

struct IntoScene {
  // The latest set holds the table `latest`, the one before it `older`, as the records
  // do now `now`.
  IntoScene() {
    WriteSampleProgramDir(s.program);
    for (const char* table : {"tabela starsza", "tabela najnowsza"}) {
      WriteFile(s.program + "Ferno.db", table);
      sets.push_back(Snapshot(s.program));
      BackupRequest request{s.program, Location{s.dest, 'A'}};
      request.keep = test::KeepOlder(3);
      EXPECT_TRUE(RunBackup(request, s.env, s.ui).done());
    }
    WriteFile(s.program + "Ferno.db", "tabela bieżąca");
  }
  RunOutcome Restore(const std::string& into, const std::string& set = "") {
    RestoreRequest request;
    request.program_dir = s.program;
    request.source.folder = s.dest;
    request.set = set;
    request.into = into;
    s.ui.calls.clear();
    return RunRestore(request, s.env, s.ui);
  }
  std::string Older() const {
    return fs::directory_iterator(PathFromUtf8(s.dest + kGenerationsFolder))
        ->path()
        .filename()
        .string();
  }

  RunScene s;
  std::vector<Files> sets;  // the program folder as each backup saved it, oldest first
};

TEST(RestoreInto, ANewOrEmptyFolderGetsTheSetAndTheRecordsStayAsTheyAre) {
  const struct Row {
    const char* name;
    std::function<void(const std::string& into)> prepare;
    bool older_set;
  } rows[] = {
      {"a folder not there yet", [](const std::string&) {}, false},
      {"an empty folder", [](const std::string& into) { fs::create_directory(PathFromUtf8(into)); },
       false},
      {"an older set into a new folder", [](const std::string&) {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntoScene scene;
    const Files records = FolderTree(scene.s.program);
    const Files backups = FolderTree(scene.s.dest);
    const std::string into = scene.s.root.path() + "podgląd";
    row.prepare(into);
    const RunOutcome outcome = scene.Restore(into, row.older_set ? scene.Older() : "");
    EXPECT_TRUE(outcome.done()) << scene.s.ui.calls.back();
    // Byte for byte the set saved, and nothing else there: no plan, no working file.
    EXPECT_EQ(FolderTree(into + kSeparator), scene.sets[row.older_set ? 0 : 1]);
    EXPECT_EQ(FolderTree(scene.s.program), records);
    EXPECT_EQ(FolderTree(scene.s.dest), backups);
    for (const std::string& call : scene.s.ui.calls) {
      EXPECT_NE(call.rfind("warn: ", 0), 0u) << "a warning asked: " << call;
    }
    ASSERT_FALSE(scene.s.ui.outcomes.empty());
    EXPECT_NE(scene.s.ui.outcomes.back().find("Dane w folderze programu " + scene.s.program +
                                              " pozostały bez zmian."),
              std::string::npos)
        << scene.s.ui.outcomes.back();
  }
}

TEST(RestoreInto, AFolderThatHoldsAnythingOrIsNoNewFolderIsRefused) {
  const std::string kOnly =
      ": kopię można odtworzyć obok bieżących danych tylko do nowego albo pustego foldera.";
  const struct Row {
    const char* name;
    // Makes what stands at the folder's name; returns the folder to give.
    std::function<std::string(const IntoScene&)> prepare;
    std::string told;  // "@into" for the folder given, with its separator
    bool stays;        // what stood there stays as it was
  } rows[] = {
      {"a folder holding a file",
       [](const IntoScene& scene) {
         const std::string into = scene.s.root.Sub("pelny");
         WriteFile(into + "notatki.txt", "moje");
         return into;
       },
       "Folder @into nie jest pusty" + kOnly, true},
      {"a folder holding only a hidden folder",
       [](const IntoScene& scene) {
         scene.s.root.Sub("ukryty/.cos");
         return scene.s.root.path() + "ukryty";
       },
       "Folder @into nie jest pusty" + kOnly, true},
      {"a file at the name",
       [](const IntoScene& scene) {
         WriteFile(scene.s.root.path() + "plik", "x");
         return scene.s.root.path() + "plik";
       },
       "@bare nie jest folderem" + kOnly, true},
      {"a folder in a folder that is not there",
       [](const IntoScene& scene) { return scene.s.root.path() + "brak" + kSeparator + "nowy"; },
       "Nie można utworzyć foldera @into: nie ma foldera, w którym miałby powstać.", true},
      {"the backup folder's own folder of older sets",
       [](const IntoScene& scene) {
         return scene.s.dest + kGenerationsFolder + kSeparator + "nowy";
       },
       "Folder @into leży w folderze kopii @dest: wybierz folder poza nim.", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntoScene scene;
    const std::string into = row.prepare(scene);
    const Files records = FolderTree(scene.s.program);
    const Files backups = FolderTree(scene.s.dest);
    const Files around = FolderTree(scene.s.root.path());
    const RunOutcome outcome = scene.Restore(into);
    EXPECT_FALSE(outcome.done());
    EXPECT_EQ(outcome.end, RunEnd::kRefused);
    std::string told = row.told;
    const std::string with = WithTrailingSeparator(into);
    for (const auto& [mark, text] : {std::pair<std::string, std::string>{"@into", with},
                                     {"@bare", with.substr(0, with.size() - 1)},
                                     {"@dest", scene.s.dest}}) {
      for (std::size_t at; (at = told.find(mark)) != std::string::npos;) {
        told.replace(at, mark.size(), text);
      }
    }
    ASSERT_FALSE(scene.s.ui.calls.empty());
    EXPECT_EQ(scene.s.ui.calls.front(), "message: " + told);
    EXPECT_EQ(FolderTree(scene.s.program), records);
    EXPECT_EQ(FolderTree(scene.s.root.path()), around) << "something was made or removed";
    EXPECT_EQ(FolderTree(scene.s.dest), backups);
  }
}

// A set that turns out damaged leaves no folder made for it.
TEST(RestoreInto, AFolderMadeForASetThatFailsGoesAgain) {
  IntoScene scene;
  WriteFile(scene.s.dest + "Merolinta.001", "uszkodzony");
  const std::string into = scene.s.root.path() + "podgląd";
  EXPECT_FALSE(scene.Restore(into).done());
  EXPECT_FALSE(fs::exists(PathFromUtf8(into)));
}

}  // namespace
}  // namespace mero
