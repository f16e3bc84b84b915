// Both programs killed from outside (SIGKILL through strace) at every rename and flush of
// their commit step and at points spread over the rest of the run, then started once
// more: the earlier or the new data must come out whole, never a mixture, and no
// working file may stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/format/generations.h"
#include "scripts/sample_set.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/holder_process.h"
#include "tests/support/program_run.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::CopyFolder;
using test::ReadFile;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

const char* const kStrace = "/usr/bin/strace";
// Small data: what is tried is the order of the file calls, not their size.
constexpr std::uint64_t kSampleBytes = 16 * 1024;
constexpr int kSpreadPoints = 30;

struct Ended {
  int code = -1;        // the exit code, -1 when a signal ended the program
  bool killed = false;  // SIGKILL ended it
  std::string err;
};

Ended Execute(const std::vector<std::string>& command) {
  const test::Ran ran = test::RunProgram(test::AmongItsOwnProcesses(command));
  // strace ends itself with the signal that ended the program it ran.
  return {ran.code, ran.signal == SIGKILL || ran.code == 128 + SIGKILL, ran.err};
}

// One place to kill a run: the nth call of a system call.
struct KillPoint {
  std::string call;
  int nth;
  bool commit;  // a rename or flush
};

const char* const kTraced = "rename,fsync,openat,read,write,unlink,mkdir,mkdirat,rmdir";

bool Commits(const std::string& call) {
  return call == "rename" || call == "fsync" || call == "mkdir" || call == "mkdirat" ||
         call == "rmdir";
}

// The system calls of one undisturbed run, in order.
std::vector<std::string> TraceCalls(const std::vector<std::string>& command) {
  TempDir io;
  const std::string log = io.path() + "log";
  std::vector<std::string> traced = {
      kStrace, "-f", "-qq", "-o", log, "-e", std::string("trace=") + kTraced};
  traced.insert(traced.end(), test::kStraceWithoutLeakCheck.begin(),
                test::kStraceWithoutLeakCheck.end());
  traced.insert(traced.end(), command.begin(), command.end());
  const Ended ended = Execute(traced);
  EXPECT_EQ(ended.code, 0) << ended.err;
  std::vector<std::string> calls;
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of("0123456789 ");
    const auto open = line.find('(', start);
    if (start != std::string::npos && open != std::string::npos) {
      calls.push_back(line.substr(start, open - start));
    }
  }
  return calls;
}

// Every rename and flush, and kSpreadPoints other calls spread evenly over the run; with
// a sweep stride, the renames and flushes it samples and that many times fewer others.
std::vector<KillPoint> KillPoints(const std::vector<std::string>& calls) {
  const int stride = test::SweepStride();
  std::map<std::string, int> total;
  for (const auto& call : calls) ++total[call];
  std::vector<KillPoint> points;
  std::map<std::string, int> seen;
  std::vector<KillPoint> others;
  for (const auto& call : calls) {
    const int nth = ++seen[call];
    if (Commits(call)) {
      if (test::Sampled(nth, total[call], stride)) points.push_back({call, nth, true});
    } else {
      others.push_back({call, nth, false});
    }
  }
  const std::size_t spread = (kSpreadPoints + stride - 1) / stride;
  for (std::size_t i = 0; i < spread && !others.empty(); ++i) {
    points.push_back(others[others.size() * i / spread]);
  }
  return points;
}

Ended RunKilledAt(const std::vector<std::string>& command, const KillPoint& point) {
  std::vector<std::string> traced = {
      kStrace,
      "-f",
      "-qq",
      "-o",
      "/dev/null",
      "-e",
      "trace=" + point.call,
      "-e",
      "inject=" + point.call + ":signal=SIGKILL:when=" + std::to_string(point.nth)};
  traced.insert(traced.end(), test::kStraceWithoutLeakCheck.begin(),
                test::kStraceWithoutLeakCheck.end());
  traced.insert(traced.end(), command.begin(), command.end());
  return Execute(traced);
}

// The set of a transfer folder as a restore into a fresh folder gives it back.
Files Restored(const std::string& transfer, const std::string& scratch) {
  CopyFolder(scratch + "empty", scratch + "restored");
  const Ended ended =
      Execute({ODTWORZ_EXE, "--program-dir", scratch + "restored/", "--folder", transfer, "--yes"});
  if (ended.code != 0) return {{"restore failed", ended.err}};
  return Snapshot(scratch + "restored/");
}

std::string Which(const Files& files, const Files& old_set, const Files& new_set) {
  if (files == old_set) return "old";
  if (files == new_set) return "new";
  int old_count = 0;
  std::string other;
  for (const auto& [name, contents] : files) {
    const auto in_old = old_set.find(name);
    if (in_old != old_set.end() && in_old->second == contents) {
      ++old_count;
    } else if (new_set.count(name) == 0 || new_set.at(name) != contents) {
      other += " " + name;
    }
  }
  return "mixed: " + std::to_string(old_count) + " old of " + std::to_string(files.size()) +
         ", neither:" + other;
}

// What the next start said first, when it said something of a recovery.
std::string RecoveryLine(const std::string& err) {
  for (const char* lead : {"Dokończono", "Przywrócono", "Nie "}) {
    if (err.rfind(lead, 0) == 0) return err.substr(0, err.find(' ', std::string(lead).size() + 1));
  }
  return "-";
}

// Two sets of the 63 files that differ in every file, and each made into a transfer set.
struct Sets {
  // The programs' history of their own, so that no rewrite of a shared one adds a call.
  TempDir config{"/dev/shm"};
  ScopedEnv history_home{"XDG_CONFIG_HOME", config.path().c_str()};

  Sets() {
    WriteSampleProgramDir(old_dir, kSampleBytes);
    for (const auto& entry : fs::directory_iterator(old_dir)) {
      const std::string path = entry.path().string();
      WriteFile(path, "stare:" + ReadFile(path));
    }
    WriteSampleProgramDir(new_dir, kSampleBytes);
    old_files = Snapshot(old_dir);
    new_files = Snapshot(new_dir);
    for (const auto& [dir, transfer] :
         {std::pair{old_dir, old_transfer}, std::pair{new_dir, new_transfer}}) {
      const Ended made = Execute({ZABEZPIECZ_EXE, "--program-dir", dir, "--folder", transfer});
      EXPECT_EQ(made.code, 0) << made.err;
    }
    root.Sub("empty");
  }
  // Each run flushes every file it writes; in memory that costs nothing.
  TempDir root{"/dev/shm"};
  std::string old_dir = root.Sub("old");
  std::string new_dir = root.Sub("new");
  std::string old_transfer = root.Sub("old-copy");
  std::string new_transfer = root.Sub("new-copy");
  Files old_files;
  Files new_files;
};

bool StraceWorks() {
  if (::access(kStrace, X_OK) != 0) return false;
  return Execute({kStrace, "-f", "-qq", "-o", "/dev/null", "/bin/true"}).code == 0;
}

void Summarize(const std::string& program, const std::map<std::string, int>& outcomes) {
  std::cout << "[ kills    ] " << program << ":\n";
  for (const auto& [outcome, count] : outcomes) {
    std::cout << "[ kills    ]   " << count << " x " << outcome << "\n";
  }
}

std::set<std::string> FoldersIn(const std::string& dir);

// The restore over a folder whose 63 files all differ from the archive.
TEST(Crash, ARestoreKilledAnywhereLeavesAllOldOrAllNew) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  Sets sets;
  const std::string program = sets.root.path() + "program/";
  const std::string again = sets.root.path() + "again/";
  const std::vector<std::string> restore = {ODTWORZ_EXE, "--program-dir",   program,
                                            "--folder",  sets.new_transfer, "--yes"};
  CopyFolder(sets.old_dir, program);
  const std::vector<std::string> calls = TraceCalls(restore);
  // The 63 files aside into the folder kept for the undo, the 63 new ones in, that folder
  // to its name.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 127);
  const std::vector<KillPoint> points = KillPoints(calls);
  std::map<std::string, int> outcomes;
  int n = 0;
  for (const KillPoint& point : points) {
    const std::string label = point.call + " " + std::to_string(point.nth);
    SCOPED_TRACE(label);
    CopyFolder(sets.old_dir, program);
    const Ended killed = RunKilledAt(restore, point);
    ASSERT_TRUE(killed.killed) << "the run ended before " << label << ": " << killed.err;

    // The next start: in turn a backup of the folder into a fresh folder, or the restore
    // again. Either first settles what the killed run left.
    const bool backup_next = ++n % 2 == 1;
    std::string said;
    if (backup_next) {
      CopyFolder(sets.root.path() + "empty", again);
      const Ended next = Execute({ZABEZPIECZ_EXE, "--program-dir", program, "--folder", again});
      ASSERT_EQ(next.code, 0) << next.err;
      said = RecoveryLine(next.err);
      const Files after = Snapshot(program);
      const std::string which = Which(after, sets.old_files, sets.new_files);
      EXPECT_TRUE(which == "old" || which == "new") << which;
      EXPECT_EQ(Restored(again, sets.root.path()), after) << "the backup is not the folder";
      outcomes[std::string(point.commit ? "commit " : "other ") + "kill, next a backup: " + said +
               " -> " + which]++;
    } else {
      const Ended next = Execute(restore);
      ASSERT_EQ(next.code, 0) << next.err;
      said = RecoveryLine(next.err);
      EXPECT_EQ(Which(Snapshot(program), sets.old_files, sets.new_files), "new");
      outcomes[std::string(point.commit ? "commit " : "other ") +
               "kill, next the restore: " + said + " -> new"]++;
    }
    // What is kept for an undo is a whole set of the files replaced, or nothing.
    for (const std::string& kept : FoldersIn(program + "Przed odtworzeniem/")) {
      SCOPED_TRACE(kept);
      EXPECT_TRUE(IsGenerationName(kept)) << "a folder half made or dropped stayed";
      Files files = Snapshot(program + "Przed odtworzeniem/" + kept + "/");
      EXPECT_EQ(files.erase("Merolinta-odtworzone.txt"), 1u);
      const std::string which = Which(files, sets.old_files, sets.new_files);
      EXPECT_TRUE(which == "old" || which == "new") << which;
    }
    if (!backup_next) {
      EXPECT_EQ(FoldersIn(program + "Przed odtworzeniem/").size(), 1u) << "not one level kept";
    }
  }
  Summarize("Odtworz, " + std::to_string(points.size()) + " kill points", outcomes);
}

// The undo of a restore of the new set over the old files: killed at every rename and
// flush (and calls spread between them), then either a backup or the undo again settles
// it. Whichever state the records are left in, the other one waits whole for an undo.
TEST(Crash, AnUndoKilledAnywhereKeepsBothTheRestoredAndTheEarlierFiles) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  Sets sets;
  const std::string program = sets.root.path() + "program/";
  const std::string restored = sets.root.path() + "restored-state/";
  const std::string again = sets.root.path() + "again/";
  CopyFolder(sets.old_dir, program);
  const Ended restore =
      Execute({ODTWORZ_EXE, "--program-dir", program, "--folder", sets.new_transfer, "--yes"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  fs::copy(program, restored, fs::copy_options::recursive);
  const auto lay = [&] {
    fs::remove_all(program);
    fs::copy(restored, program, fs::copy_options::recursive);
  };
  const std::vector<std::string> undo = {ODTWORZ_EXE, "--program-dir", program, "--undo"};
  const std::vector<std::string> calls = TraceCalls(undo);
  // The 63 restored files aside, the 63 earlier ones back, the new folder to its name and
  // the emptied one to the name it is removed under.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 128);
  const std::vector<KillPoint> points = KillPoints(calls);
  std::map<std::string, int> outcomes;
  int n = 0;
  for (const KillPoint& point : points) {
    const std::string label = point.call + " " + std::to_string(point.nth);
    SCOPED_TRACE(label);
    lay();
    const Ended killed = RunKilledAt(undo, point);
    ASSERT_TRUE(killed.killed) << "the run ended before " << label << ": " << killed.err;
    const bool backup_next = ++n % 2 == 1;
    std::string said;
    if (backup_next) {
      CopyFolder(sets.root.path() + "empty", again);
      const Ended next = Execute({ZABEZPIECZ_EXE, "--program-dir", program, "--folder", again});
      ASSERT_EQ(next.code, 0) << next.err;
      said = RecoveryLine(next.err);
    } else {
      const Ended next = Execute(undo);
      ASSERT_EQ(next.code, 0) << next.err;
      said = RecoveryLine(next.err);
    }
    const std::string which = Which(Snapshot(program), sets.old_files, sets.new_files);
    EXPECT_TRUE(which == "old" || which == "new") << which;
    std::set<std::string> kept_sets;
    for (const std::string& kept : FoldersIn(program + "Przed odtworzeniem/")) {
      SCOPED_TRACE(kept);
      EXPECT_TRUE(IsGenerationName(kept)) << "a folder half made or dropped stayed";
      Files files = Snapshot(program + "Przed odtworzeniem/" + kept + "/");
      files.erase("Merolinta-odtworzone.txt");
      kept_sets.insert(Which(files, sets.old_files, sets.new_files));
    }
    EXPECT_TRUE(kept_sets.count(which == "old" ? "new" : "old"))
        << "the other state is not kept for an undo";
    outcomes[std::string(point.commit ? "commit " : "other ") + "kill, next " +
             (backup_next ? "a backup: " : "the undo: ") + said + " -> " + which]++;
  }
  Summarize("Odtworz --undo, " + std::to_string(points.size()) + " kill points", outcomes);
}

// The names of the sub-folders of `dir`, none when it is not there.
std::set<std::string> FoldersIn(const std::string& dir) {
  std::set<std::string> names;
  if (!fs::is_directory(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory()) names.insert(entry.path().filename().string());
  }
  return names;
}

// The backup into a folder that holds an earlier set of the same program folder; with
// generations kept, also an older generation, so that the killed run moves the earlier set
// into a generation and drops the older one.
TEST(Crash, ABackupKilledAnywhereLeavesTheEarlierOrTheNewSet) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  const struct {
    const char* label;
    const char* keep;
  } rows[] = {{"one set only", "0"}, {"a generation kept", "1"}};
  Sets sets;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const bool generations = std::string(row.keep) != "0";
    const std::string program = sets.root.path() + "program/";
    const std::string transfer = sets.root.path() + "transfer/";
    const std::string earlier = sets.root.Sub(std::string("earlier-") + row.keep);
    const std::vector<std::string> backup = {ZABEZPIECZ_EXE, "--program-dir", program, "--folder",
                                             transfer,       "--keep",        row.keep};
    // The earlier set, and with generations an older one of the same state, made from the
    // program folder the killed run saves.
    CopyFolder(sets.old_dir, program);
    for (int i = 0; i < (generations ? 2 : 1); ++i) {
      const Ended made = Execute(
          {ZABEZPIECZ_EXE, "--program-dir", program, "--folder", earlier, "--keep", row.keep});
      ASSERT_EQ(made.code, 0) << made.err;
    }
    const std::string kept = earlier + "Poprzednie/";
    ASSERT_EQ(FoldersIn(kept).size(), generations ? 1u : 0u);
    const auto lay = [&] {
      CopyFolder(sets.new_dir, program);
      fs::remove_all(transfer);
      fs::copy(earlier, transfer, fs::copy_options::recursive);
    };
    lay();
    const std::vector<std::string> calls = TraceCalls(backup);
    if (generations) {
      EXPECT_GT(std::count(calls.begin(), calls.end(), "rmdir"), 0) << "no generation dropped";
    }
    const std::vector<KillPoint> points = KillPoints(calls);
    std::map<std::string, int> outcomes;
    int n = 0;
    for (const KillPoint& point : points) {
      const std::string label = point.call + " " + std::to_string(point.nth);
      SCOPED_TRACE(label);
      lay();
      const Ended killed = RunKilledAt(backup, point);
      ASSERT_TRUE(killed.killed) << "the run ended before " << label << ": " << killed.err;

      // What the killed run left in the destination restores whole, as the earlier set or
      // the new one, once a run has settled it.
      const bool restore_next = ++n % 2 == 1;
      std::string said;
      std::string which;
      if (restore_next) {
        const Ended next =
            Execute({ODTWORZ_EXE, "--program-dir", program, "--folder", transfer, "--yes"});
        ASSERT_EQ(next.code, 0) << next.err;
        said = RecoveryLine(next.err);
        which = Which(Snapshot(program), sets.old_files, sets.new_files);
        EXPECT_TRUE(which == "old" || which == "new") << which;
      } else {
        const Ended next = Execute(backup);
        ASSERT_EQ(next.code, 0) << next.err;
        said = RecoveryLine(next.err);
        EXPECT_EQ(Snapshot(program), sets.new_files);
        which = "new";
      }
      // Nothing beside the set in either folder, and the set restores byte for byte.
      std::set<std::string> names;
      for (const auto& [name, contents] : Snapshot(transfer)) names.insert(name);
      EXPECT_EQ(names,
                (std::set<std::string>{"Merolinta#.001", "Merolinta-sumy.001", "Merolinta.001"}));
      EXPECT_EQ(Which(Restored(transfer, sets.root.path()), sets.old_files, sets.new_files), which);
      // Every generation is whole, and at most the one the killed run was yet to drop is
      // there beyond the count kept. What was being made or dropped is the next backup's
      // to settle: a restore leaves it.
      std::set<std::string> folders = FoldersIn(transfer + "Poprzednie/");
      if (restore_next) std::erase_if(folders, [](const auto& name) { return name[0] == '.'; });
      EXPECT_LE(folders.size(), generations ? 2u : 0u);
      for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_NE(folder.front(), '.') << "a generation half made or dropped stayed";
        const std::string got =
            Which(Restored(transfer + "Poprzednie/" + folder + "/", sets.root.path()),
                  sets.old_files, sets.new_files);
        EXPECT_TRUE(got == "old" || got == "new") << got;
      }
      outcomes[std::string(point.commit ? "commit " : "other ") + "kill, next " +
               (restore_next ? "a restore" : "the backup") + ": " + said + " -> " + which + ", " +
               std::to_string(folders.size()) + " kept"]++;
    }
    Summarize(std::string("Zabezpiecz (") + row.label + "), " + std::to_string(points.size()) +
                  " kill points",
              outcomes);
  }
}

// A backup killed anywhere while another program updates a table and then its index
// (Ferno.px and Lannigor.px, one version number in both): neither the killed run nor the
// next one may ever end in success with a set that holds two moments; each is whole, or
// refused because the files kept changing.
TEST(Crash, ABackupKilledAnywhereDuringATableAndIndexWriterNeverSavesTwoMoments) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  Sets sets;
  const std::string program = sets.root.path() + "program/";
  const std::string transfer = sets.root.path() + "transfer/";
  CopyFolder(sets.new_dir, program);
  const std::vector<std::string> backup = {ZABEZPIECZ_EXE, "--program-dir", program, "--folder",
                                           transfer};
  const auto empty_transfer = [&] {
    fs::remove_all(transfer);
    fs::create_directories(transfer);
  };
  empty_transfer();
  const std::vector<KillPoint> points = KillPoints(TraceCalls(backup));
  // Pauses mostly longer than the quiet a backup waits for, so that most runs reach the
  // point they are killed at rather than refuse.
  const ScopedEnv pauses("PAUSE_MS", "300");
  test::HolderProcess writer("loop", program.substr(0, program.size() - 1));
  ASSERT_GT(writer.pid(), 0);
  // What a run that ended left: "" when it is sound, else what is wrong.
  const auto judge = [&](const Ended& ended, const std::string& which) -> std::string {
    if (ended.code == 1) {
      return ended.err.find(" się podczas archiwizacji, 3 razy z rzędu") != std::string::npos
                 ? ""
                 : which + " failed otherwise: " + ended.err;
    }
    if (ended.code != 0) return which + " ended with " + std::to_string(ended.code);
    const Files restored = Restored(transfer, sets.root.path());
    const auto table = restored.find("Ferno.px");
    const auto index = restored.find("Lannigor.px");
    if (table == restored.end() || index == restored.end()) return which + ": no set restored";
    return table->second.substr(0, 10) == index->second.substr(0, 10)
               ? ""
               : which + " saved two moments: the table at " + table->second.substr(0, 10) +
                     ", its index at " + index->second.substr(0, 10);
  };
  std::map<std::string, int> outcomes;
  for (const KillPoint& point : points) {
    const std::string label = point.call + " " + std::to_string(point.nth);
    SCOPED_TRACE(label);
    empty_transfer();
    const Ended killed = RunKilledAt(backup, point);
    std::string wrong = killed.killed ? "" : judge(killed, "the run to be killed");
    if (wrong.empty()) wrong = judge(Execute(backup), "the next backup");
    EXPECT_EQ(wrong, "");
    outcomes[std::string(killed.killed ? "killed" : "ended") +
             (wrong.empty() ? ", sound" : ", WRONG")]++;
  }
  Summarize("Zabezpiecz beside the table-and-index writer, " + std::to_string(points.size()) +
                " kill points",
            outcomes);
}

// A rename that fails and whose undo fails too, injected from outside: the run says so,
// and the next start completes the replacement.
TEST(Crash, ARenameAndItsUndoFailingAreRepairedByTheNextStart) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  Sets sets;
  const std::string program = sets.root.path() + "program/";
  const std::vector<std::string> restore = {ODTWORZ_EXE, "--program-dir",   program,
                                            "--folder",  sets.new_transfer, "--yes"};
  // The 70th rename puts the 7th new file in place; the 71st is the first undo.
  for (const char* when : {"70..71", "63..64", "126..127"}) {
    SCOPED_TRACE(when);
    CopyFolder(sets.old_dir, program);
    std::vector<std::string> traced = {
        kStrace,        "-f",        "-qq",
        "-o",           "/dev/null", "-e",
        "trace=rename", "-e",        std::string("inject=rename:error=EIO:when=") + when};
    traced.insert(traced.end(), test::kStraceWithoutLeakCheck.begin(),
                  test::kStraceWithoutLeakCheck.end());
    traced.insert(traced.end(), restore.begin(), restore.end());
    const Ended failed = Execute(traced);
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err.rfind("Błąd podczas wymiany plików i błąd przy jej cofaniu.\n", 0), 0u)
        << failed.err;
    EXPECT_NE(failed.err.find("Stan plików w folderze " + program + ":\n"), std::string::npos);
    const Ended next = Execute(restore);
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(next.err.rfind("Dokończono przerwane odtwarzanie danych w folderze: " + program, 0),
              0u)
        << next.err;
    EXPECT_EQ(Snapshot(program), sets.new_files);
  }
}

}  // namespace
}  // namespace mero
