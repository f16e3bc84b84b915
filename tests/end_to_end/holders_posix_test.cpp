// Real processes standing in for Merolinta while the programs run: one holding a record
// for writing or for reading only, one updating a table and its index in a loop, one
// that starts writing after the check. A backup that says it succeeded holds one moment;
// a restore never replaces a file another program has; nothing is written when refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/run/history.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/holder_process.h"
#include "tests/support/program_run.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

using test::HolderProcess;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;

constexpr std::uint64_t kSampleBytes = 64 * 1024;

// A program folder with the sample set, a backup of it, and a history of their own.
struct Scene {
  Scene() {
    WriteSampleProgramDir(program, kSampleBytes);
    const test::Ran made = Backup();
    EXPECT_EQ(made.code, 0) << made.err;
  }
  test::Ran Backup(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> command = {ZABEZPIECZ_EXE, "--program-dir", program, "--folder",
                                        transfer};
    command.insert(command.end(), more.begin(), more.end());
    return test::RunProgram(command);
  }
  test::Ran Restore(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> command = {ODTWORZ_EXE, "--program-dir", program,
                                        "--folder",  transfer,        "--yes"};
    command.insert(command.end(), more.begin(), more.end());
    return test::RunProgram(command);
  }
  // Both folders as they are now.
  std::map<std::string, std::string> Both() const {
    auto both = test::FolderTree(program);
    for (const auto& [name, contents] : test::FolderTree(transfer))
      both["kopia/" + name] = contents;
    return both;
  }

  TempDir root;
  TempDir config{root.Sub("config")};
  test::ScopedEnv history_home{"XDG_CONFIG_HOME", config.path().c_str()};
  std::string program = root.Sub("program");
  std::string transfer = root.Sub("transfer");
};

std::string Holder(const std::string& file, const char* how, pid_t pid) {
  return "Plik " + file + " jest " + how + " przez program hold_records (proces " +
         std::to_string(pid) + ").";
}

TEST(Holders, AWriterStopsBothAReaderOnlyTheRestore) {
  const struct {
    const char* label;
    const char* mode;
    bool restore;
    // The holder's sentence, "" for a run that succeeds.
    const char* how;
  } rows[] = {
      {"a writer, the backup", "write", false, "otwarty do zapisu"},
      {"a writer, the restore", "write", true, "otwarty"},
      {"a reader, the backup", "read", false, ""},
      {"a reader, the restore", "read", true, "otwarty"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const std::string file = s.program + "Ferno.db";
    HolderProcess holder(row.mode, file);
    ASSERT_GT(holder.pid(), 0);
    const auto before = s.Both();
    const test::Ran ran = row.restore ? s.Restore() : s.Backup();
    std::cout << "[ holders  ] " << row.label << ": exit " << ran.code << "\n" << ran.err;
    if (*row.how == '\0') {
      EXPECT_EQ(ran.code, 0) << ran.err;
      continue;
    }
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err, Holder(file, row.how, holder.pid()) +
                           " Zamknij program Merolinta i spróbuj ponownie. Nic nie zostało " +
                           (row.restore ? "zmienione.\nOdtwarzanie przerwane. Dane w folderze "
                                          "programu nie zostały zmienione.\n"
                                        : "zapisane.\nArchiwizacja przerwana. Nic nie zostało "
                                          "zmienione.\n"));
    EXPECT_EQ(s.Both(), before) << "something was written";
  }
}

// --wait waits for the holder to go and then runs; once the time is up it stops as
// without it.
TEST(Holders, WaitGoesOnOnceTheHolderHasGone) {
  Scene s;
  const std::string file = s.program + "Ferno.db";
  auto holder = std::make_unique<HolderProcess>("write", file);
  const pid_t pid = holder->pid();
  const test::Ran expired = s.Backup({"--wait", "0.02"});
  EXPECT_EQ(expired.code, 1);
  EXPECT_EQ(expired.err,
            Holder(file, "otwarty do zapisu", pid) +
                " Czekam na zamknięcie programu Merolinta (najwyżej 1 min).\n" +
                Holder(file, "otwarty do zapisu", pid) +
                " Zamknij program Merolinta i spróbuj ponownie. Nic nie zostało zapisane.\n"
                "Archiwizacja przerwana. Nic nie zostało zmienione.\n");

  std::thread closing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    holder.reset();
  });
  const auto started = std::chrono::steady_clock::now();
  const test::Ran waited = s.Restore({"--wait", "0.2"});
  closing.join();
  EXPECT_EQ(waited.code, 0) << waited.err;
  EXPECT_EQ(waited.err.rfind(Holder(file, "otwarty", pid) +
                                 " Czekam na zamknięcie programu Merolinta (najwyżej 1 min).\n",
                             0),
            0u)
      << waited.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A scheduled run waits up to Config/CzekajMinut, then records the refusal, naming the
// holder, in the history.
TEST(Holders, AScheduledRunWaitsUpToItsKeyThenRecordsTheHolder) {
  Scene s;
  test::WriteFile(s.config.path() + "MeroBackRes.Ini", "[Config]\nCzekajMinut=0.02\n");
  const std::string file = s.program + "Ferno.db";
  auto holder = std::make_unique<HolderProcess>("write", file);
  const auto before = s.Both();
  const auto started = std::chrono::steady_clock::now();
  const test::Ran refused = s.Backup({"--scheduled"});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(refused.code, 1);
  EXPECT_GE(took, std::chrono::milliseconds(1100));
  EXPECT_EQ(s.Both(), before);
  const auto history = ReadHistory(FileSystem::Default(), {s.config.path() + kHistoryFileName, ""});
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().front, kFrontScheduled);
  EXPECT_EQ(history.back().result, HistoryResult::kRefused);
  EXPECT_NE(history.back().message.find(Holder(file, "otwarty do zapisu", holder->pid())),
            std::string::npos)
      << history.back().message;
  EXPECT_EQ(history.back().Named(kHolderField),
            "program hold_records (proces " + std::to_string(holder->pid()) + "): " + file);

  test::WriteFile(s.config.path() + "MeroBackRes.Ini", "[Config]\nCzekajMinut=0.2\n");
  std::thread closing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    holder.reset();
  });
  const test::Ran waited = s.Backup({"--scheduled"});
  closing.join();
  EXPECT_EQ(waited.code, 0) << waited.err;
}

// The number each update of the helper writes into the table and its index.
std::string VersionOf(const std::string& path) {
  return ReadFile(path).substr(0, 10);
}

// The table and its index, updated a millisecond apart again and again, opened and
// closed each time: every backup either saves one moment of the two or is refused,
// naming the writer or the file that kept changing. Restored, the two always agree.
TEST(Holders, BackupsDuringATableAndIndexWriterSaveOneMomentOrNone) {
  Scene s;
  // Pauses between updates around the quiet a backup waits for, so that both ends are
  // seen.
  const test::ScopedEnv pauses("PAUSE_MS", "150");
  HolderProcess writer("loop", s.program.substr(0, s.program.size() - 1));
  ASSERT_GT(writer.pid(), 0);
  int saved = 0;
  int named_writer = 0;
  int named_file = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    const std::string into = s.root.Sub("kopia-" + std::to_string(run));
    const test::Ran ran =
        test::RunProgram({ZABEZPIECZ_EXE, "--program-dir", s.program, "--folder", into});
    if (ran.code != 0) {
      EXPECT_EQ(ran.code, 1);
      const bool writer_named =
          ran.err.find("hold_records (proces " + std::to_string(writer.pid()) + ")") !=
          std::string::npos;
      const bool file_named =
          ran.err.find(" się podczas archiwizacji, 3 razy z rzędu") != std::string::npos;
      EXPECT_TRUE(writer_named || file_named) << ran.err;
      named_writer += writer_named;
      named_file += file_named && !writer_named;
      EXPECT_TRUE(Snapshot(into).empty()) << "a refused backup left files";
      continue;
    }
    ++saved;
    const std::string restored = s.root.Sub("odtworzona-" + std::to_string(run));
    const test::Ran back =
        test::RunProgram({ODTWORZ_EXE, "--program-dir", restored, "--folder", into, "--yes"});
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(VersionOf(restored + "Ferno.px"), VersionOf(restored + "Lannigor.px"))
        << "a set of two moments";
  }
  std::cout << "[ moments  ] 20 backups during the writer: " << saved << " saved one moment, "
            << named_writer << " refused naming the writer, " << named_file
            << " refused naming the file that kept changing, 0 saved two moments\n";
}

// A backup that starts between the two writes of one update, the table written and its
// index not yet, with nothing held open: it waits until the files have been left alone,
// and saves the update whole.
TEST(Holders, ABackupStartedInTheMiddleOfAnUpdateSavesItWhole) {
  Scene s;
  for (const char* file : {"Ferno.px", "Lannigor.px"}) {
    std::string contents = ReadFile(s.program + file);
    contents.replace(0, 10, "0000000001");
    test::WriteFile(s.program + file, contents);
  }
  // Longer than a backup of the sample takes, shorter than the quiet it waits for.
  const test::ScopedEnv gap("PAUSE_MS", "40");
  HolderProcess writer("pair", s.program.substr(0, s.program.size() - 1));
  ASSERT_GT(writer.pid(), 0);
  const test::Ran saved = s.Backup();
  ASSERT_EQ(saved.code, 0) << saved.err;
  const std::string restored = s.root.Sub("odtworzona");
  const test::Ran back =
      test::RunProgram({ODTWORZ_EXE, "--program-dir", restored, "--folder", s.transfer, "--yes"});
  ASSERT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(VersionOf(restored + "Ferno.px"), "0000000002");
  EXPECT_EQ(VersionOf(restored + "Lannigor.px"), "0000000002");
}

// Starts a writer of Ferno.db as soon as the run opens or creates a file of this name,
// after the check found nobody.
class StartsAWriter : public ForwardingFileSystem {
 public:
  StartsAWriter(FileSystem& real, std::string trigger, std::string held)
      : ForwardingFileSystem(real), trigger_(std::move(trigger)), held_(std::move(held)) {}
  int Open(const std::string& path, Access access, FilePtr& out) override {
    Trigger(path);
    return ForwardingFileSystem::Open(path, access, out);
  }
  int Create(const std::string& path, FilePtr& out) override {
    Trigger(path);
    return ForwardingFileSystem::Create(path, out);
  }
  pid_t pid() const { return writer_ ? writer_->pid() : 0; }

 private:
  void Trigger(const std::string& path) {
    if (!writer_ && path.find(trigger_) != std::string::npos) {
      writer_ = std::make_unique<HolderProcess>("write", held_);
    }
  }
  std::string trigger_;
  std::string held_;
  std::unique_ptr<HolderProcess> writer_;
};

TEST(Holders, AWriterThatStartsAfterTheCheckIsFound) {
  const struct {
    const char* label;
    bool restore;
    const char* trigger;  // the run's file whose opening starts the writer
    const char* how;
    bool media = false;
  } rows[] = {
      {"during the backup's reads", false, "Lannigor.px", "otwarty do zapisu"},
      {"while the restore writes its files", true, "Lannigor.px.", "otwarty"},
      {"during the media's packing", false, "Lannigor.px", "otwarty do zapisu", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const std::string file = s.program + "Ferno.db";
    StartsAWriter fs(FileSystem::Default(), row.trigger, file);
    test::FakeDrives drives(s.root.Sub("drives"));
    TestMachineClock machine;
    Env env{fs, drives, machine, FileHolders::Default()};
    test::FakeUi ui;
    const auto before = s.Both();
    // The backup into a folder of its own: the set there is another machine's.
    const Location where = row.media ? Location{std::nullopt, 'A'}
                                     : Location{row.restore ? s.transfer : s.root.Sub("nowa"), 'A'};
    drives.AddMedium();
    drives.Insert(1);
    const RunOutcome outcome = row.restore ? RunRestore({s.program, where, true}, env, ui)
                                           : RunBackup({s.program, where}, env, ui);
    ASSERT_GT(fs.pid(), 0) << "the writer never started";
    EXPECT_FALSE(outcome.done());
    EXPECT_EQ(outcome.end, RunEnd::kRefused);
    ASSERT_EQ(outcome.holders.size(), 1u);
    EXPECT_EQ(outcome.holders[0].process, fs.pid());
    const std::vector<std::string> boxes = ui.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("message: " + Holder(file, row.how, fs.pid()), 0), 0u)
        << boxes.back();
    EXPECT_EQ(s.Both(), before) << "something was written";
  }
}

}  // namespace
}  // namespace mero
