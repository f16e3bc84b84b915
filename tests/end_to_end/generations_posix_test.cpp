// Generations where the folder holds what a backup must not follow, and where it runs out
// of inodes: links and files at the generations folder's name or a generation's, and a
// real memory file system with few inodes left.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "backup/core/backup_run.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "common/run/generation_folders.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/generations.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

using test::FolderTree;
using test::KeepOlder;
using test::TempDir;

struct Scene {
  explicit Scene(const std::string& backup_dir = "")
      : dest(backup_dir.empty() ? root.Sub("kopia") : backup_dir) {
    WriteSampleProgramDir(program);
  }
  bool Backup(int keep) {
    ui.calls.clear();
    BackupRequest request{program, Location{dest, 'A'}};
    request.keep = KeepOlder(keep);
    request.other_source = OtherSource::kRefuse;
    return RunBackup(request, env, ui).done();
  }
  bool Restore(const std::string& set) {
    ui.calls.clear();
    TempDir into;
    RestoreRequest request;
    request.program_dir = into.path();
    request.source.folder = dest;
    request.confirmed = true;
    request.set = set;
    return RunRestore(request, env, ui).done();
  }
  std::string Told() const {
    std::string told;
    for (const auto& box : ui.Boxes()) told += box + "\n";
    return told;
  }
  std::string Generations() const { return dest + kGenerationsFolder; }

  TempDir root;
  std::string program = root.Sub("program");
  std::string elsewhere = root.Sub("gdzie indziej");
  std::string dest;
  test::FakeDrives drives{root.Sub("drives")};
  test::FaultyFileSystem fs;
  TestMachineClock machine;
  Env env{fs, drives, machine};
  test::FakeUi ui;
};

// A folder elsewhere that looks like a generations folder, with a set in a generation.
void PlantLookalike(const std::string& dir) {
  const std::string set = dir + "2020-01-01_1200/";
  std::filesystem::create_directories(set);
  test::WriteFile(set + kIndexCopyName, "indeks");
  test::WriteFile(set + kFirstVolumeName, "wolumin");
}

// What stands at the generations folder's name, or at a generation's, that is no folder
// of its own is refused with a message: never followed, written through or emptied;
// a backup that keeps no generations leaves it alone and goes on.
TEST(Generations, ALinkOrAFileInPlaceOfAFolderIsNeverFollowed) {
  const struct {
    const char* name;
    std::function<void(Scene&)> plant;
    int keep;
    const char* set;  // restored instead of backing up, when given
    bool done;
    std::string told;  // a line the user is told, after the backup folder
  } rows[] = {
      {"the generations folder a link, generations kept",
       [](Scene& s) {
         PlantLookalike(s.elsewhere + "cel/");
         ASSERT_EQ(::symlink((s.elsewhere + "cel").c_str(), s.Generations().c_str()), 0);
       },
       2, nullptr, false,
       "message: Nie można zachować wcześniejszej kopii: @gen to dowiązanie symboliczne, a nie "
       "folder. Nic nie zostało zapisane. Usuń je albo zamień na zwykły folder."},
      {"the generations folder a link, none kept",
       [](Scene& s) {
         PlantLookalike(s.elsewhere + "cel/");
         ASSERT_EQ(::symlink((s.elsewhere + "cel").c_str(), s.Generations().c_str()), 0);
       },
       0, nullptr, true, "message: Archiwizacja danych zakończyła się pomyślnie"},
      {"the generations folder a file", [](Scene& s) { test::WriteFile(s.Generations(), "plik"); },
       2, nullptr, false,
       "message: Nie można zachować wcześniejszej kopii: @gen to plik, a nie folder. Nic nie "
       "zostało zapisane. Usuń je albo zamień na zwykły folder."},
      {"a generation and a leftover that are links",
       [](Scene& s) {
         PlantLookalike(s.elsewhere + "cel/");
         ASSERT_TRUE(s.Backup(3));
         const std::string cel = s.elsewhere + "cel/2020-01-01_1200";
         ASSERT_EQ(::symlink(cel.c_str(), (s.Generations() + "/2020-01-01_1200").c_str()), 0);
         ASSERT_EQ(::symlink(cel.c_str(), (s.Generations() + "/.usuwana-2020-01-01_1300").c_str()),
                   0);
       },
       1, nullptr, true, "message: Archiwizacja danych zakończyła się pomyślnie"},
      {"an older set restored through a link",
       [](Scene& s) {
         PlantLookalike(s.elsewhere + "cel/");
         std::filesystem::create_directory(s.Generations());
         ASSERT_EQ(::symlink((s.elsewhere + "cel/2020-01-01_1200").c_str(),
                             (s.Generations() + "/2020-01-01_1200").c_str()),
                   0);
       },
       0, "2020-01-01_1200", false,
       "message: Kopia 2020-01-01_1200 nie zostanie odczytana: @gen/2020-01-01_1200 to "
       "dowiązanie symboliczne, a nie folder."},
      {"an older set restored through a linked generations folder",
       [](Scene& s) {
         PlantLookalike(s.elsewhere + "cel/");
         ASSERT_EQ(::symlink((s.elsewhere + "cel").c_str(), s.Generations().c_str()), 0);
       },
       0, "2020-01-01_1200", false,
       "message: Kopia 2020-01-01_1200 nie zostanie odczytana: @gen to dowiązanie "
       "symboliczne, a nie folder."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    ASSERT_TRUE(s.Backup(0));
    row.plant(s);
    const auto elsewhere = FolderTree(s.elsewhere);
    const auto latest = test::Snapshot(s.dest);
    const bool done = row.set ? s.Restore(row.set) : s.Backup(row.keep);
    EXPECT_EQ(done, row.done) << s.Told();
    std::string told = row.told;
    if (const auto at = told.find("@gen"); at != std::string::npos) {
      told.replace(at, 4, s.Generations());
    }
    EXPECT_NE(s.Told().find(told + "\n"), std::string::npos) << s.Told();
    EXPECT_EQ(FolderTree(s.elsewhere), elsewhere);
    if (!row.done) {
      EXPECT_EQ(test::Snapshot(s.dest), latest);
    }
    // What was planted is still there, as it was.
    struct stat st {};
    ASSERT_EQ(::lstat(s.Generations().c_str(), &st), 0);
    EXPECT_EQ(s.fs.OpenFiles(), 0);
  }
}

// A memory file system with its inodes nearly used up: the new set's files cannot all be
// made, which drops the oldest generation, as a full folder does, and the backup goes on.
TEST(Generations, NoInodesLeftDropsTheOldestGeneration) {
  TempDir mount_point;
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    const std::string dest = mount_point.path();
    if (test::MountTmpfs(dest, "size=64m") != 0) return "cannot mount tmpfs";
    Scene s(dest);
    for (int i = 0; i < 4; ++i) {
      if (!s.Backup(3)) return "backup " + std::to_string(i) + " failed: " + s.Told();
    }
    struct statvfs st {};
    if (::statvfs(dest.c_str(), &st) != 0) return "statvfs failed";
    // No room for one more file: not even the new index can be made.
    const auto used = st.f_files - st.f_ffree;
    const std::string options = "nr_inodes=" + std::to_string(used);
    if (::mount("tmpfs", dest.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) != 0) {
      return "cannot remount with " + options;
    }
    const bool done = s.Backup(3);
    const std::string told = s.Told();
    if (!done) return "the backup failed: " + told;
    if (told.find("message: Usunięto najstarszą zachowaną kopię z ") == std::string::npos) {
      return "no generation was dropped: " + told;
    }
    // Each dropped generation gives back the inodes of its folder and its three files.
    if (GenerationNames(dest, FileSystem::Default()).empty()) return "no generation kept";
    return "";
  });
  if (!outcome) GTEST_SKIP() << test::NoMountsReason();
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace mero
