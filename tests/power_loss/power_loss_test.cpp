// A power cut at every moment of five whole runs (a backup into a folder, the same over a
// folder that keeps one generation and holds one already, a backup onto media, a restore
// from a folder and from media), judged by what the next run finds.
//
// How: each run goes once, undisturbed, through a file layer that records every change
// it makes in the folders it works on (the program folder, the backup folder and every
// folder below it, each medium): a file or a folder made, removed or moved (within its
// folder or into another), the bytes written to a file at an offset, a file's flush
// (File::Sync) and a folder's flush (FileSystem::SyncDir). The model then
// rebuilds what a file system may hold after the power went at each moment, lays each
// such state out as real folders, runs what the next run runs first (the recovery of
// an interrupted replacement and the removal of working files, in the program folder
// and the backup folder) and judges.
//
// The model of a power cut:
// - A file's bytes are on the medium up to its last completed flush. Of those written
//   since, a file may keep none, all, or the first half (the write at the half cut
//   through: a torn write). A write in progress at the cut is such a torn write.
//   Closing a file or asking for its write-back to start (StartSync) keeps nothing;
//   dropping a file's cache before a read-back counts as no flush either.
// - A folder's names (files and folders made, removed, moved into place) are on the
//   medium up to its last completed folder flush. Of the operations since, in order, any
//   first part may survive and the rest be lost (a prefix, never a later one without an
//   earlier). Folders are independent of each other, and of the files' bytes.
// - A move from one folder into another (a file into the folder a generation is
//   assembled in) is an operation of both, at its place in each one's order, and on the
//   medium only once BOTH were flushed after it. Until then it happened whole (gone from
//   the one, there in the other) or not at all, never half: it happened where both
//   folders keep it, a folder flushed since counting as keeping it. A folder whose
//   surviving part reaches a move the other folder lost keeps only what came before the
//   move; but the operations that one folder's flush put on the medium stay, so between
//   the two flushes a move may be lost while the changes its source folder made after it
//   last. A folder removed takes what the model still holds in it out of reach.
// - A file made anew starts empty on the medium, so a name that survives without its
//   file's bytes names an empty or a short file.
// For each cut the states built are: every combination of the folders' surviving parts
// (past CrashStateChoice::max_folder_combinations, each folder's choices with the others'
// all lost or all kept), each with the unflushed bytes of the files those names reach
// all lost, all torn, all kept, and each such file alone lost, torn or kept. States that
// leave the same bytes under the same names, at whatever cut, are run once.
//
// The judge, for every distinct state (the folder backup that moves generations adds
// the checks after these):
// - the recovery does not give up;
// - the program folder holds exactly the old files or exactly the new ones (a backup
//   never changes them), with no working file beside them;
// - the backup folder keeps no working file and restores one whole set, the earlier or
//   the new; media restore one whole set or are refused; no restore ends in success
//   with data of neither set;
// - once the run had shown its success, only the new set counts;
// - a recovery that says it completed the interrupted run leaves the new set, one that
//   says it rolled it back the old one;
// - with generations: every folder under a generation's name restores one whole set,
//   the older one or the old one, and holds nothing else; the old set is still there
//   (the latest or a generation), and the older one went only once the new set was in
//   place. Then the next backup (which also settles what was being made or dropped)
//   succeeds, leaves the program folder as it was, no working file and nothing but
//   generations in the generations folder, the new set latest and exactly one
//   generation: the set it found latest.
//
// Sampling: a restore writes every file beside its name before it flushes them, so
// its cuts there leave tens of thousands of distinct states (each file's bytes and name
// kept or lost apart), all settled alike by removing the working files; the backups
// leave about a thousand. By default each cut runs at most kStatesPerCut of the
// distinct states it adds, evenly chosen among them (the first and the last always):
// every cut where something new can happen runs, and the commit's renames, which add a
// state or two each, run in full; the backup moving generations, whose every state runs
// a next backup too, runs kGenerationStatesPerCut. MERO_POWER_LOSS=all runs every
// distinct state (minutes); MERO_SWEEP_STRIDE=N (the sanitizer stage) divides the states
// per cut by N, down to one. Each test prints its counts: cuts, states built, distinct, run and
// violations.
//
// POSIX only: the Windows file layer writes renames through and flushes a file's entry
// with it, so a Windows volume is left in other states than the ones modelled here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/commit/plan_file.h"
#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/platform/utf8_path.h"
#include "common/run/recovery.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/power_loss/crash_states.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero::test {
namespace {

using Files = std::map<std::string, std::string>;

// The program folder before the run and the set the run puts in its place. The old set
// is the larger, so that a new index over old volumes finds all the bytes it lists.
constexpr std::uint64_t kOldBytes = 64 * 1024;
constexpr std::uint64_t kNewBytes = 40 * 1024;
// The set a backup that keeps generations finds kept before the old one, and drops.
constexpr std::uint64_t kOlderBytes = 24 * 1024;
// The set on the media before a run was written on media of the smaller size, so that
// its three media are full; the run's media have room for a new index and sums beside
// it, as on a real medium a volume ends where the medium is full. The new set takes two.
constexpr std::int64_t kEarlierCapacity = 36 * 1024;
constexpr std::int64_t kCapacity = 44 * 1024;
constexpr int kMedia = 3;
constexpr std::size_t kShownViolations = 12;
// The states run of those a cut adds, unless all are asked for.
constexpr std::size_t kStatesPerCut = 8;
// The same for the backup that moves generations, whose every state the next backup runs
// over: its cuts are as many, each state's judging several runs.
constexpr std::size_t kGenerationStatesPerCut = 3;

const char* const kProgramKey = "program";
const char* const kFolderKey = "kopia";

std::string MediumKey(int medium) {
  return "medium " + std::to_string(medium);
}

const Files& Sample(std::uint64_t bytes) {
  static std::map<std::uint64_t, Files> made;
  if (!made.contains(bytes)) {
    TempDir dir;
    WriteSampleProgramDir(dir.path(), bytes);
    made[bytes] = Snapshot(dir.path());
  }
  return made[bytes];
}

// The names of the files added (+), changed (~) and gone (-), the first few of them.
std::string Differences(const Files& before, const Files& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) {
    const auto it = before.find(name);
    if (it == before.end()) {
      names.push_back(" +" + name);
    } else if (it->second != bytes) {
      names.push_back(" ~" + name);
    }
  }
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name)) names.push_back(" -" + name);
  }
  constexpr std::size_t kShown = 6;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += names[i];
  if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The folders of one run: the program folder, the backup folder and three media.
struct Scene {
  Scene() {
    for (int i = 0; i < kMedia; ++i) drives.AddMedium(kCapacity);
  }

  // The key of the folder `dir`, as the recording names it.
  std::string KeyOf(const std::string& dir) {
    if (dir == program) return kProgramKey;
    if (dir == folder) return kFolderKey;
    if (dir == drives.Root('A') && drives.InDrive('A') != 0) return MediumKey(drives.InDrive('A'));
    return "";
  }

  // The folder of `key`: a watched one's, or one below it ("kopia/Poprzednie").
  std::string PathOf(const std::string& key) const {
    const std::size_t slash = key.find('/');
    if (slash != std::string::npos)
      return PathOf(key.substr(0, slash)) + key.substr(slash + 1) + "/";
    if (key == kProgramKey) return program;
    if (key == kFolderKey) return folder;
    for (int medium = 1; medium <= kMedia; ++medium) {
      if (key == MediumKey(medium)) return drives.MediumPath(medium);
    }
    throw std::logic_error("no folder " + key);
  }

  Folders Now() const {
    Folders now;
    for (const auto& key : Keys()) now.merge(SnapshotTree(key, PathOf(key)));
    return now;
  }

  // Every folder of the state, the empty ones too, with its files.
  void Lay(const Folders& state) {
    for (const auto& [key, files] : state) {
      std::filesystem::create_directories(PathFromUtf8(PathOf(key)));
      for (const auto& [name, bytes] : files) WriteFile(PathOf(key) + name, bytes);
    }
  }

  static std::vector<std::string> Keys() {
    std::vector<std::string> keys{kProgramKey, kFolderKey};
    for (int medium = 1; medium <= kMedia; ++medium) keys.push_back(MediumKey(medium));
    return keys;
  }

  TempDir root;
  std::string program = root.Sub("program");
  std::string folder = root.Sub("kopia");
  FakeDrives drives{root.Sub("drives")};
};

// Notes when the run showed its success, counted in the changes it had made by then.
class RecordedUi : public FakeUi {
 public:
  RecordedUi(const RecordingFileSystem& files, std::string success)
      : files_(files), success_(std::move(success)) {}

  void ShowMessage(const std::string& text) override {
    if (text == success_ && !success_at) success_at = files_.recording().events.size();
    FakeUi::ShowMessage(text);
  }

  std::optional<std::size_t> success_at;

 private:
  const RecordingFileSystem& files_;
  std::string success_;
};

struct RunKind {
  const char* name;
  bool backup;   // else a restore
  bool media;    // else through a folder
  int keep = 0;  // the generations a folder backup keeps: then the folder holds one more
};

// The test machine, whose program folder resolves alike in every scene: the sets and
// generations a backup made are its own to the next backup, as on the one machine where
// the next run finds them.
class OneProgramFolder : public TestMachineClock {
 public:
  std::string ResolvedFolder(const std::string&) override { return "/srv/merolinta/"; }
};

Machine& MachineOf(const RunKind& kind) {
  static OneProgramFolder machine;
  return kind.keep > 0 ? machine : TestMachine();
}

BackupRequest Request(const RunKind& kind, const std::string& program, const Location& at) {
  std::optional<RetentionPolicy> keep;
  if (kind.keep > 0) keep = OlderSetsPolicy(kind.keep);
  return {program, at, keep, OtherSource::kRefuse};
}

// Puts the old and the new set where the run of `kind` finds them.
void Prepare(const RunKind& kind, Scene& s) {
  const std::vector<int> media{1, 2, 3};
  // The set the destination holds before a backup, the set a restore brings.
  const std::uint64_t on_destination = kind.backup ? kOldBytes : kNewBytes;
  WriteSampleProgramDir(s.program, on_destination);
  FakeUi ui;
  FakeDrives earlier(s.root.Sub("earlier"));
  for (int i = 0; i < kMedia; ++i) earlier.AddMedium(kEarlierCapacity);
  Env env{FileSystem::Default(), earlier, MachineOf(kind)};
  ui.on_prompt = earlier.InsertInTurn(media);
  const Location at{kind.media ? std::nullopt : std::optional(s.folder), 'A'};
  // A backup that keeps generations finds one kept already, besides the latest set.
  if (kind.keep > 0) {
    WriteSampleProgramDir(s.program, kOlderBytes);
    if (!RunBackup(Request(kind, s.program, at), env, ui).done()) {
      throw std::runtime_error("the backup of the older set failed");
    }
    WriteSampleProgramDir(s.program, on_destination);
  }
  if (!RunBackup(Request(kind, s.program, at), env, ui).done()) {
    std::string story;
    for (const auto& line : ui.calls) story += "\n  " + line;
    throw std::runtime_error("the backup before the run failed:" + story);
  }
  earlier.Insert(0);
  for (const int medium : media) {
    for (const auto& [name, bytes] : earlier.Files(medium)) {
      WriteFile(s.drives.MediumPath(medium) + name, bytes);
    }
  }
  WriteFile(s.folder + "notatki.txt", "cudze");
  WriteSampleProgramDir(s.program, kind.backup ? kNewBytes : kOldBytes);
}

RunOutcome RunOnce(const RunKind& kind, Scene& s, Env& env, FakeUi& ui) {
  ui.on_prompt = s.drives.InsertInTurn({1, 2, 3});
  const Location at{kind.media ? std::nullopt : std::optional(s.folder), 'A'};
  const RunOutcome outcome = kind.backup ? RunBackup(Request(kind, s.program, at), env, ui)
                                         : RunRestore({s.program, at, true}, env, ui);
  s.drives.Insert(0);
  return outcome;
}

bool Said(const FakeUi& ui, const std::string& start) {
  return std::any_of(ui.calls.begin(), ui.calls.end(), [&](const std::string& call) {
    return call.rfind("message: " + start, 0) == 0;
  });
}

// What the next run tells of the interrupted one.
struct Recovered {
  bool completed = false;
  bool rolled_back = false;
};

// The next run's first steps over the folders the run worked on; "" when they went on.
std::string Recover(const RunKind& kind, Scene& s, Recovered& said) {
  FakeUi ui;
  Env env{FileSystem::Default(), s.drives, TestMachine()};
  const bool program = RecoverInterruptedCommit(s.program, FolderRole::kProgram, env, ui);
  const bool folder =
      kind.media || RecoverInterruptedCommit(s.folder, FolderRole::kTransfer, env, ui);
  said = {Said(ui, "Dokończono"), Said(ui, "Przywrócono")};
  if (program && folder) return "";
  std::string story;
  for (const auto& line : ui.Story()) story += "\n    " + line;
  return "the recovery gave up:" + story;
}

std::string WhichSet(const Files& files) {
  if (files == Sample(kOldBytes)) return "old";
  if (files == Sample(kNewBytes)) return "new";
  if (files == Sample(kOlderBytes)) return "older";
  return "";
}

// The set that a restore from folder `from` brings, "" for none or neither set.
std::string RestoredSet(Scene& s, const std::string& from) {
  TempDir into(s.root.path());
  FakeUi ui;
  Env env{FileSystem::Default(), s.drives, TestMachine()};
  if (!RunRestore({into.path(), {from, 'A'}, true}, env, ui).done()) return "";
  return WhichSet(Snapshot(into.path()));
}

bool IsWorkingFile(const std::string& name) {
  return EndsWith(name, kBackupTempSuffix) || EndsWith(name, kBackupAsideSuffix) ||
         name == kJournalName;
}

// `latest`: the set the backup folder restores, where it restores one.
std::string JudgeBackup(const RunKind& kind, Scene& s, bool after_success,
                        std::string* latest = nullptr) {
  Recovered said;
  if (auto gave_up = Recover(kind, s, said); !gave_up.empty()) return gave_up;
  if (const Files now = Snapshot(s.program); now != Sample(kNewBytes)) {
    return "the program folder changed:" + Differences(Sample(kNewBytes), now);
  }
  if (!kind.media) {
    for (const auto& [name, bytes] : Snapshot(s.folder)) {
      if (IsWorkingFile(name)) return "a working file stays in the backup folder: " + name;
    }
    if (!FileSystem::Default().FileExists(s.folder + "notatki.txt")) {
      return "a file of the user's went from the backup folder";
    }
  }
  // A restore reads the destination into a folder of its own; the check stands for it.
  const std::string into = s.root.Sub("odtworzony");
  const Location from{kind.media ? std::nullopt : std::optional(s.folder), 'A'};
  const auto run = [&](bool check, const std::string& program) {
    FakeUi ui;
    Env env{FileSystem::Default(), s.drives, TestMachine()};
    ui.on_prompt = s.drives.InsertInTurn({1, 2, 3});
    const RestoreRequest request{program, from, true};
    const bool done = (check ? RunCheck(request, env, ui) : RunRestore(request, env, ui)).done();
    s.drives.Insert(0);
    // The check's verdict on the set, whatever the empty program folder lacks of it.
    if (check) {
      return !ui.calls.empty() &&
             ui.calls.back() != "message: " + std::string(restore_msg::kCheckFailed);
    }
    return done;
  };
  const bool checked = run(true, s.root.Sub("sprawdzany"));
  const bool restored = run(false, into);
  if (checked != restored) {
    return restored ? "the check refuses a set the restore takes"
                    : "the check passes a set the restore refuses";
  }
  if (!restored) {
    if (after_success) return "the set no longer restores after the backup had succeeded";
    if (!kind.media) return "the backup folder restores no set";
    return "";
  }
  const std::string set = WhichSet(Snapshot(into));
  if (set.empty()) {
    return "a restore succeeded with data of neither set:" +
           Differences(Sample(kNewBytes), Snapshot(into));
  }
  if (after_success && set != "new")
    return "the earlier set restores after the backup had succeeded";
  if (said.completed && set != "new")
    return "the recovery said it completed the backup, but the earlier set restores";
  if (said.rolled_back && set != "old")
    return "the recovery said it rolled the backup back, but the new set restores";
  if (latest != nullptr) *latest = set;
  return "";
}

// The names in the generations folder of the scene's backup folder: files and folders.
std::vector<std::string> InGenerations(const Scene& s) {
  std::vector<std::string> names;
  const auto dir = PathFromUtf8(s.folder + kGenerationsFolder);
  if (!std::filesystem::is_directory(dir)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(Utf8FromPath(entry.path().filename()));
  }
  return names;
}

// "" when every folder under a generation's name restores one of `sets` whole and holds
// nothing else; else what is wrong. `generations` counts them.
std::string GenerationsWhole(Scene& s, const std::vector<std::string>& sets,
                             std::vector<std::string>* generations = nullptr) {
  const std::string dir = s.folder + kGenerationsFolder + "/";
  for (const std::string& name : InGenerations(s)) {
    if (!IsGenerationName(name)) continue;
    const std::string set = RestoredSet(s, dir + name + "/");
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) {
      return "the generation " + name + " does not restore whole" +
             (set.empty() ? std::string() : " (the " + set + " set)");
    }
    for (const auto& [file, bytes] : Snapshot(dir + name + "/")) {
      if (file != kIndexCopyName && file != kFirstVolumeName && file != SumsName(1)) {
        return "the generation " + name + " holds " + file;
      }
    }
    if (generations != nullptr) generations->push_back(set);
  }
  return "";
}

// The folder backup's checks, then those of the generations, before and after the next
// backup: it settles whatever was being made or dropped, keeps the set it finds latest and
// leaves nothing else.
std::string JudgeGenerations(const RunKind& kind, Scene& s, bool after_success) {
  std::string latest;
  if (auto broken = JudgeBackup(kind, s, after_success, &latest); !broken.empty()) return broken;
  std::vector<std::string> sets;
  if (auto broken = GenerationsWhole(s, {"older", "old"}, &sets); !broken.empty()) return broken;
  // The run keeps the latest set it found, and drops the older one only once the new set
  // is in place.
  const auto kept = [&](const std::string& set) {
    return latest == set || std::find(sets.begin(), sets.end(), set) != sets.end();
  };
  if (!kept("old")) return "the earlier set is lost";
  if (!kept("older") && latest != "new") return "the older set went before the new one was in";
  FakeUi ui;
  Env env{FileSystem::Default(), s.drives, MachineOf(kind)};
  if (!RunBackup(Request(kind, s.program, {s.folder, 'A'}), env, ui).done()) {
    std::string story;
    for (const auto& line : ui.Story()) story += "\n    " + line;
    return "the next backup failed:" + story;
  }
  if (const Files now = Snapshot(s.program); now != Sample(kNewBytes)) {
    return "the next backup changed the program folder:" + Differences(Sample(kNewBytes), now);
  }
  for (const auto& [name, bytes] : Snapshot(s.folder)) {
    if (IsWorkingFile(name)) return "a working file stays after the next backup: " + name;
  }
  if (!FileSystem::Default().FileExists(s.folder + "notatki.txt")) {
    return "a file of the user's went from the backup folder";
  }
  for (const std::string& name : InGenerations(s)) {
    if (!IsGenerationName(name)) return "left in the generations after the next backup: " + name;
  }
  if (RestoredSet(s, s.folder) != "new") return "the next backup's set does not restore";
  std::vector<std::string> after;
  if (auto broken = GenerationsWhole(s, {latest}, &after); !broken.empty()) {
    return broken + ", after the next backup, which found the " + latest + " set latest";
  }
  if (after.size() != static_cast<std::size_t>(kind.keep)) {
    return "the next backup keeps " + std::to_string(after.size()) + " generations";
  }
  return "";
}

std::string JudgeRestore(const RunKind& kind, Scene& s, bool after_success) {
  Recovered said;
  if (auto gave_up = Recover(kind, s, said); !gave_up.empty()) return gave_up;
  const Files now = Snapshot(s.program);
  const std::string set = WhichSet(now);
  if (set.empty()) {
    return "the program folder holds neither set: against the old" +
           Differences(Sample(kOldBytes), now) + "; against the new" +
           Differences(Sample(kNewBytes), now);
  }
  if (after_success && set != "new")
    return "the earlier files are back after the restore had succeeded";
  if (said.completed && set != "new")
    return "the recovery said it completed the restore, but the earlier files are there";
  if (said.rolled_back && set != "old")
    return "the recovery said it rolled the restore back, but the new files are there";
  return "";
}

std::string Describe(const Recording& recording, std::size_t cut) {
  if (cut == 0) return "before the first change";
  const FileEvent& event = recording.events[cut - 1];
  switch (event.kind) {
    case FileEvent::Kind::kLink:
      return "after making " + event.where + "/" + event.name;
    case FileEvent::Kind::kUnlink:
      return "after removing " + event.where + "/" + event.name;
    case FileEvent::Kind::kMakeDir:
      return "after making folder " + event.where + "/" + event.name;
    case FileEvent::Kind::kRemoveDir:
      return "after removing folder " + event.where + "/" + event.name;
    case FileEvent::Kind::kRename:
      return "after moving " + event.where + "/" + event.name + " to " +
             (event.to_folder == event.folder ? event.to : event.to_where + "/" + event.to);
    case FileEvent::Kind::kWrite:
      return "after writing " + std::to_string(event.bytes.size()) + " bytes at " +
             std::to_string(event.offset) + " of file #" + std::to_string(event.file);
    case FileEvent::Kind::kSync:
      return "after flushing file #" + std::to_string(event.file);
    case FileEvent::Kind::kSyncDir:
      return "after flushing folder " + event.where;
  }
  return "?";
}

// The files of a crash state that are not the program's own: what tells it apart.
std::string Summary(const Folders& state) {
  std::string text;
  for (const auto& [key, files] : state) {
    std::string listed;
    for (const auto& [name, bytes] : files) {
      if (key == kProgramKey && Sample(kOldBytes).contains(name)) continue;
      listed += " " + name + "(" + std::to_string(bytes.size()) + ")";
    }
    if (!listed.empty()) text += "\n    " + key + ":" + listed;
  }
  return text;
}

// How many of the new states of each cut run: all with MERO_POWER_LOSS=all, else a
// sample, thinner by the sweep stride.
std::size_t StatesPerCut(const RunKind& kind) {
  const char* text = std::getenv("MERO_POWER_LOSS");
  if (text != nullptr && std::string(text) == "all") return static_cast<std::size_t>(-1);
  const std::size_t per_cut = kind.keep > 0 ? kGenerationStatesPerCut : kStatesPerCut;
  return std::max<std::size_t>(1, per_cut / static_cast<std::size_t>(SweepStride()));
}

// A broken promise: where the power went, what the judge found, and the state that showed it.
struct Violation {
  std::string where;
  std::string broken;
  std::string state;
};

struct PowerLossResult {
  CrashStateCounts counts;
  std::vector<Violation> violations;
};

PowerLossResult CutPowerThroughout(const RunKind& kind) {
  PowerLossResult result;
  Scene s;
  Prepare(kind, s);
  RecordingFileSystem recorder([&](const std::string& dir) { return s.KeyOf(dir); });
  for (const auto& key : Scene::Keys()) recorder.Watch(key, s.PathOf(key));
  RecordedUi ui(recorder, kind.backup ? backup_msg::Text(backup_msg::kSuccess)
                                      : restore_msg::Text(restore_msg::kSuccess));
  Env env{recorder, s.drives, MachineOf(kind)};
  const RunOutcome outcome = RunOnce(kind, s, env, ui);
  const Recording& recording = recorder.recording();
  EXPECT_TRUE(outcome.done()) << ::testing::PrintToString(ui.Story());
  EXPECT_TRUE(ui.success_at.has_value());
  for (const auto& escaped : recording.unmodelled) ADD_FAILURE() << escaped;
  // The model must see the run's end as the disk holds it, or its crash states mean nothing.
  const Folders model = recorder.ModelNow();
  const Folders disk = s.Now();
  for (const auto& [key, files] : disk) {
    const auto it = model.find(key);
    EXPECT_EQ(Differences(files, it == model.end() ? Files{} : it->second), "") << key;
    EXPECT_TRUE(it != model.end()) << "a folder the model does not hold: " << key;
  }
  for (const auto& [key, files] : model) {
    EXPECT_TRUE(disk.contains(key)) << "a folder the model holds that is gone: " << key;
  }
  if (::testing::Test::HasFailure()) return result;

  CrashStateChoice choice;
  choice.max_per_cut = StatesPerCut(kind);
  result.counts = ForEachCrashState(recording, choice, [&](const Folders& state, std::size_t cut) {
    const bool after_success = cut >= *ui.success_at;
    Scene after;
    after.Lay(state);
    const std::string broken = !kind.backup    ? JudgeRestore(kind, after, after_success)
                               : kind.keep > 0 ? JudgeGenerations(kind, after, after_success)
                                               : JudgeBackup(kind, after, after_success);
    if (!broken.empty()) {
      result.violations.push_back(
          {"cut " + std::to_string(cut) + ", " + Describe(recording, cut), broken, Summary(state)});
    }
  });
  return result;
}

void Report(const RunKind& kind, const PowerLossResult& result) {
  std::printf(
      "[  POWER   ] %s: %zu cuts, %zu crash states built, %zu distinct, %zu run, %zu violations\n",
      kind.name, result.counts.cuts, result.counts.built, result.counts.distinct, result.counts.run,
      result.violations.size());
}

// Fails the test once for each moment and promise broken, with the count of states that
// showed it and one of them.
void Check(const RunKind& kind) {
  const auto result = CutPowerThroughout(kind);
  Report(kind, result);
  // The files a verdict names are left out of what groups it.
  std::map<std::string, std::vector<const Violation*>> kinds;
  for (const auto& violation : result.violations) {
    kinds[violation.where + ": " + violation.broken.substr(0, violation.broken.find(':'))]
        .push_back(&violation);
  }
  std::size_t shown = 0;
  for (const auto& [what, states] : kinds) {
    if (shown++ >= kShownViolations) continue;
    ADD_FAILURE() << what << "\n  " << states.size()
                  << " states, for example: " << states.front()->broken << states.front()->state;
  }
  if (shown > kShownViolations) {
    ADD_FAILURE() << shown - kShownViolations << " more kinds of violation";
  }
}

}  // namespace

TEST(PowerLoss, BackupToAFolder) {
  Check({.name = "folder backup", .backup = true, .media = false});
}

TEST(PowerLoss, BackupToAFolderMovingGenerations) {
  Check({.name = "folder backup with generations", .backup = true, .media = false, .keep = 1});
}

TEST(PowerLoss, RestoreFromAFolder) {
  Check({.name = "folder restore", .backup = false, .media = false});
}

TEST(PowerLoss, BackupToMedia) {
  Check({.name = "media backup", .backup = true, .media = true});
}

TEST(PowerLoss, RestoreFromMedia) {
  Check({.name = "media restore", .backup = false, .media = true});
}

}  // namespace mero::test
