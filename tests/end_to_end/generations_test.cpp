// Older sets kept in a backup folder: how many, which may go, and what a folder holding
// another program folder's backup does. Each set, the latest and every generation, is
// restored by the whole restore run with its folder as the folder.
#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/platform/paths.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/generations.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FakeDrives;
using test::FakeUi;
using test::FaultyFileSystem;
using test::FolderTree;
using test::KeepOlder;
using test::Op;
using test::Snapshot;
using test::TempDir;

using Files = std::map<std::string, std::string>;

// A backup folder and the program folders backed up into it, on a clock that moves a
// minute at each reading.
struct Scene {
  // Fills `program` with the state numbered `state` (a size of its own) and backs it up.
  bool Backup(const std::string& from, int state, int keep,
              OtherSource other_source = OtherSource::kRefuse) {
    WriteSampleProgramDir(from, Bytes(state));
    states[from + std::to_string(state)] = Snapshot(from);
    ui.calls.clear();
    BackupRequest request{from, Location{dest, 'A'}};
    request.keep = KeepOlder(keep);
    request.other_source = other_source;
    return RunBackup(request, env, ui).done();
  }
  const Files& State(const std::string& from, int state) {
    return states.at(from + std::to_string(state));
  }
  // From state 100 on, a set as large as three of the others.
  static std::uint64_t Bytes(int state) {
    return state >= 100 ? 3 * kBytes : kBytes + 512 * static_cast<std::uint64_t>(state);
  }

  // The set in `folder` as the restore run gives it back, or nothing when it refuses it.
  std::optional<Files> Restored(const std::string& folder) {
    TempDir into;
    FakeUi restore_ui;
    FaultyFileSystem plain;
    Env restore_env{plain, drives, machine};
    if (!RunRestore({into.path(), {folder, 'A'}, true}, restore_env, restore_ui).done()) {
      return std::nullopt;
    }
    return Snapshot(into.path());
  }
  // The generations' folder names, newest first.
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    if (!fs::is_directory(dest + kGenerationsFolder)) return names;
    for (const auto& entry : fs::directory_iterator(dest + kGenerationsFolder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end(), NewerGeneration);
    return names;
  }
  std::string Generation(const std::string& name) const {
    return dest + kGenerationsFolder + "/" + name + "/";
  }
  std::string Told() const {
    std::string told;
    for (const auto& box : ui.Boxes()) told += box + "\n";
    return told;
  }

  static constexpr std::uint64_t kBytes = 64 * 1024;
  TempDir root;
  std::string program = root.Sub("program");
  std::string other = root.Sub("inny");
  std::string dest = root.Sub("kopia");
  FakeDrives drives{root.Sub("drives")};
  FaultyFileSystem fs;
  TestMachineClock machine;
  Env env{fs, drives, machine};
  FakeUi ui;
  std::map<std::string, Files> states;
};

TEST(Generations, EachBackupKeepsTheNewestOlderSetsWholeAndRestorable) {
  const struct Row {
    const char* label;
    int keep;
    int backups;
    std::int64_t minutes_apart = 1;
  } rows[] = {
      {.label = "ten backups, three kept", .keep = 3, .backups = 10},
      // Names then differ by their numbers alone, and a dropped one's is not taken again.
      {.label = "ten backups in one minute, three kept",
       .keep = 3,
       .backups = 10,
       .minutes_apart = 0},
      {.label = "one kept", .keep = 1, .backups = 3},
      {.label = "none kept: one set, as before generations", .keep = 0, .backups = 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    s.machine.step = 60 * row.minutes_apart;
    for (int i = 0; i < row.backups; ++i) ASSERT_TRUE(s.Backup(s.program, i, row.keep)) << s.Told();
    const int last = row.backups - 1;
    EXPECT_EQ(s.Restored(s.dest), s.State(s.program, last));
    const std::vector<std::string> kept = s.Kept();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(row.keep));
    for (int n = 0; n < row.keep; ++n) {
      SCOPED_TRACE(kept[n]);
      EXPECT_TRUE(IsGenerationName(kept[n]));
      EXPECT_EQ(s.Restored(s.Generation(kept[n])), s.State(s.program, last - 1 - n));
    }
    if (row.keep == 0) {
      EXPECT_FALSE(fs::exists(s.dest + kGenerationsFolder)) << "a folder for no generation";
    }
    // The latest set where it always was, and nothing else beside the kept ones.
    std::size_t files = 0;
    for (const auto& [path, bytes] : FolderTree(s.dest)) files += bytes == "<folder>" ? 0 : 1;
    EXPECT_EQ(files, 3u * (1 + row.keep)) << "a working file stayed";
  }
}

// By age: each backup counts itself as the latest and drops, naming each, the older sets
// that no rule keeps any more; the days and weeks are local, the weeks from Monday.
TEST(Generations, TheRulesByAgeKeepTheNewestOfEachDayAndWeekAndNameWhatGoes) {
  Scene s;
  s.machine.step = 0;
  const RetentionPolicy policy{.daily = 2, .weekly = 2};
  const std::string kept_by = "): nie zachowuje jej żadna z zasad (dzienne 2, tygodniowe 2).";
  const std::string older = s.dest + kGenerationsFolder + kSeparator;
  const struct Step {
    const char* label;
    std::int64_t when;  // UTC, an hour behind the machine's local time
    std::vector<std::string> dropped;
    std::vector<std::string> kept;  // newest first
  } steps[] = {
      {"Wednesday 10:00", TestMachineClock::kStart - 5 * 3600 - 30 * 60, {}, {}},
      {"Wednesday 15:00: the newest of the day and the week",
       TestMachineClock::kStart - 30 * 60,
       {"2026-12-16_1000"},
       {}},
      {"Thursday", TestMachineClock::kStart + 19 * 3600 - 30 * 60, {}, {"2026-12-16_1500"}},
      {"Monday: a week of its own; Thursday is the newest of the week before",
       TestMachineClock::kStart + 115 * 3600 - 30 * 60,
       {"2026-12-16_1500"},
       {"2026-12-17_1000"}},
      {"Tuesday",
       TestMachineClock::kStart + 139 * 3600 - 30 * 60,
       {},
       {"2026-12-21_1000", "2026-12-17_1000"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    s.machine.Set(step.when);
    WriteSampleProgramDir(s.program, Scene::Bytes(1));
    s.ui.calls.clear();
    BackupRequest request{s.program, Location{s.dest, 'A'}};
    request.keep = policy;
    const RunOutcome outcome = RunBackup(request, s.env, s.ui);
    ASSERT_TRUE(outcome.done()) << s.Told();
    std::vector<std::string> folders;
    std::vector<std::string> notes;
    for (const std::string& name : step.dropped) {
      folders.push_back(older + name);
      notes.push_back("note: Usunięto starszą kopię z " + name.substr(0, 10) + " " +
                      name.substr(11, 2) + ":" + name.substr(13, 2) + " (" + older + name +
                      kept_by);
    }
    EXPECT_EQ(outcome.dropped_sets, folders);
    std::vector<std::string> told;
    for (const std::string& call : s.ui.calls) {
      if (call.rfind("note: ", 0) == 0) told.push_back(call);
    }
    EXPECT_EQ(told, notes);
    EXPECT_EQ(s.Kept(), step.kept);
  }
}

// The generation is named by the local time the set was made, as its sums record it.
TEST(Generations, AGenerationIsNamedByWhenItsSetWasMade) {
  Scene s;
  ASSERT_TRUE(s.Backup(s.program, 0, 2));
  SetSums first;
  ASSERT_TRUE(DecodeSums(test::ReadFile(s.dest + SumsName(1))).has_value());
  first = *DecodeSums(test::ReadFile(s.dest + SumsName(1)));
  ASSERT_TRUE(s.Backup(s.program, 1, 2));
  ASSERT_EQ(s.Kept().size(), 1u);
  EXPECT_EQ(s.Kept().front(), GenerationStamp(first.info->made, first.info->utc_offset_minutes));
  EXPECT_EQ(test::ReadFile(s.Generation(s.Kept().front()) + SumsName(1)), EncodeSums(first));
  // A set that says nothing of itself (an earlier version's, without sums) is named by
  // the time it was put aside, and still counts as this program folder's.
  fs::remove(s.dest + SumsName(1));
  ASSERT_TRUE(s.Backup(s.other, 2, 2)) << s.Told();
  ASSERT_EQ(s.Kept().size(), 2u);
  EXPECT_TRUE(s.Kept().front().ends_with(kWithoutInfoSuffix)) << s.Kept().front();
  EXPECT_TRUE(IsGenerationName(s.Kept().front()));
  EXPECT_EQ(s.Restored(s.Generation(s.Kept().front())), s.State(s.program, 1));
}

TEST(Generations, AFolderHoldingAnotherProgramFoldersBackupTakesThisOneOnlyWhenConfirmed) {
  const struct Row {
    const char* label;
    OtherSource other;
    std::optional<bool> answer = std::nullopt;  // to the window's question
    bool another_machine = false;
    bool done;
  } rows[] = {
      {.label = "the command line without its flag", .other = OtherSource::kRefuse, .done = false},
      {.label = "the window, answered No",
       .other = OtherSource::kAsk,
       .answer = false,
       .done = false},
      {.label = "another machine, the window answered No",
       .other = OtherSource::kAsk,
       .answer = false,
       .another_machine = true,
       .done = false},
      {.label = "the window, answered Yes",
       .other = OtherSource::kAsk,
       .answer = true,
       .done = true},
      {.label = "the command line with its flag", .other = OtherSource::kAllow, .done = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    ASSERT_TRUE(s.Backup(s.program, 0, 2));
    ASSERT_TRUE(s.Backup(s.program, 1, 2));
    const Files before = FolderTree(s.dest);
    const std::string from = row.another_machine ? s.program : s.other;
    if (row.another_machine) s.machine.name = "stanowisko-2";
    const bool asked = row.other == OtherSource::kAsk;
    WriteSampleProgramDir(from, Scene::Bytes(5));
    s.ui.calls.clear();
    if (row.answer) s.ui.Answer({*row.answer});
    BackupRequest request{from, Location{s.dest, 'A'}};
    request.keep = KeepOlder(2);
    request.other_source = row.other;
    const bool done = RunBackup(request, s.env, s.ui).done();
    EXPECT_EQ(done, row.done) << s.Told();
    const std::string told = s.Told();
    const std::string lead =
        std::string(asked ? "ask: " : "message: ") + "W folderze " + s.dest +
        " jest kopia danych " +
        (row.another_machine ? "z innego komputera: " : "z innego foldera programu: ") + s.program +
        " (komputer stanowisko-1, kopia z ";
    if (row.other != OtherSource::kAllow) {
      EXPECT_EQ(told.rfind(lead, 0), 0u) << told;
      EXPECT_NE(told.find("Ta archiwizacja dotyczy foldera " + from + " (komputer " +
                          (row.another_machine ? "stanowisko-2" : "stanowisko-1") + ")."),
                std::string::npos)
          << told;
    }
    if (!row.done) {
      EXPECT_EQ(FolderTree(s.dest), before) << "the folder changed";
      continue;
    }
    // The other program folder's set is kept, and its generations never go by the count
    // of this one's.
    EXPECT_EQ(s.Kept().size(), 2u);
    for (int i = 6; i < 9; ++i)
      ASSERT_TRUE(s.Backup(s.other, i, 1, OtherSource::kRefuse)) << s.Told();
    const std::vector<std::string> kept = s.Kept();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(s.Restored(s.Generation(kept[0])), s.State(s.other, 7));
    EXPECT_EQ(s.Restored(s.Generation(kept[1])), s.State(s.program, 1));
    EXPECT_EQ(s.Restored(s.Generation(kept[2])), s.State(s.program, 0));
    EXPECT_EQ(s.Restored(s.dest), s.State(s.other, 8));
  }
}

// The folder has room for the new set only once older ones go: the oldest of this program
// folder go first, one at a time, and the user is told; the latest set and another
// program folder's never go. A file or folder that cannot be made for want of room (no
// blocks or no inodes left) finds the folder full as a write does.
TEST(Generations, AFullFolderDropsTheOldestGenerationsOfThisProgramFolderFirst) {
  enum class Full {
    kTold,
    kAtAWrite,
    kAtTheIndexsCreate,
    kAtTheSumsCreate,
    kAtTheFoldersCreate,
    kAtThePlansCreate
  };
  const struct Row {
    const char* label;
    Full full;
    bool room_for_one = true;
    int dropped;
  } rows[] = {
      {.label = "the folder tells its room", .full = Full::kTold, .dropped = 1},
      {.label = "only the writing finds out", .full = Full::kAtAWrite, .dropped = 1},
      {.label = "no room to make the index", .full = Full::kAtTheIndexsCreate, .dropped = 1},
      {.label = "no room to make the sums file", .full = Full::kAtTheSumsCreate, .dropped = 1},
      {.label = "no inode for the generation's folder",
       .full = Full::kAtTheFoldersCreate,
       .dropped = 1},
      {.label = "no room to make the plan", .full = Full::kAtThePlansCreate, .dropped = 1},
      {.label = "no room even without them",
       .full = Full::kTold,
       .room_for_one = false,
       .dropped = 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    ASSERT_TRUE(s.Backup(s.other, 0, 3));
    ASSERT_TRUE(s.Backup(s.program, 1, 3, OtherSource::kAllow));
    ASSERT_TRUE(s.Backup(s.program, 2, 3));
    ASSERT_TRUE(s.Backup(s.program, 3, 3));
    const std::vector<std::string> before = s.Kept();  // program 2, 1, the other's 0
    ASSERT_EQ(before.size(), 3u);
    std::int64_t set = 0;
    for (const auto& [name, bytes] : Snapshot(s.dest))
      set += static_cast<std::int64_t>(bytes.size());
    switch (row.full) {
      case Full::kTold:
        s.fs.NoSpaceAfter(row.room_for_one ? set + (4 << 10) : 1000, "kopia");
        break;
      case Full::kAtAWrite:
        s.fs.FailNth(Op::kWrite, 1, ENOSPC, "kopia");
        break;
      case Full::kAtTheIndexsCreate:
        s.fs.FailNth(Op::kCreate, 1, ENOSPC, "kopia");
        break;
      case Full::kAtTheSumsCreate:
        s.fs.FailNth(Op::kCreate, 3, ENOSPC, "kopia");
        break;
      case Full::kAtTheFoldersCreate:
        s.fs.FailNth(Op::kCreateDir, 1, ENOSPC, "kopia");
        break;
      case Full::kAtThePlansCreate:
        s.fs.FailNth(Op::kCreate, 1, ENOSPC, "Merolinta#.jrn");
        break;
    }
    const int state = row.room_for_one ? 4 : 100;
    const bool done = s.Backup(s.program, state, 3);
    EXPECT_EQ(done, row.room_for_one) << s.Told();
    std::vector<std::string> drops;
    for (const auto& box : s.ui.Boxes()) {
      if (box.rfind("message: Usunięto najstarszą zachowaną kopię z ", 0) == 0)
        drops.push_back(box);
    }
    ASSERT_EQ(drops.size(), static_cast<std::size_t>(row.dropped)) << s.Told();
    for (int n = 0; n < row.dropped; ++n) {
      EXPECT_NE(drops[n].find("(" + s.dest + kGenerationsFolder + kSeparator + before[1 - n] +
                              "), aby zrobić miejsce na nową."),
                std::string::npos)
          << drops[n];
    }
    const std::vector<std::string> kept = s.Kept();
    EXPECT_EQ(kept.back(), before.back()) << "the other program folder's set went";
    EXPECT_EQ(s.Restored(s.Generation(kept.back())), s.State(s.other, 0));
    if (row.room_for_one) {
      EXPECT_EQ(s.Restored(s.dest), s.State(s.program, state));
      EXPECT_EQ(kept, (std::vector<std::string>{kept[0], before[0], before[2]}));
      EXPECT_EQ(s.Restored(s.Generation(kept[0])), s.State(s.program, 3));
    } else {
      EXPECT_NE(s.Told().find(kNoSpaceNote), std::string::npos) << s.Told();
      EXPECT_EQ(s.Restored(s.dest), s.State(s.program, 3)) << "the latest set went";
      EXPECT_EQ(kept, (std::vector<std::string>{before[2]}));
    }
  }
}

}  // namespace
}  // namespace mero
