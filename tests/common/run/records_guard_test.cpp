/*
 * Checks the guard that lets a backup read, or a restore replace, the record files only while no
 * other program is in the way. The caller calls Begin, does its work and then calls Settled; a
 * false from Settled sends it back to Begin, and a false from Begin ends the run. Scripted holders
 * supply what each look at the files finds, and a fake user interface records the boxes and gives
 * the answers. The time allowed for waiting lives in a RunWait that is handed in, so several steps
 * of one run can share it.
 */
#include "common/run/records_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/fake_ui.h"
#include "tests/support/scripted_holders.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using std::chrono::milliseconds;
using test::Changed;
using test::HeldBy;

const std::string kFile = "/p/Ferno.db";
const std::string kHeld =
    "Plik /p/Ferno.db jest otwarty do zapisu przez program merolinta (proces 4242).";
const std::string kOpen = "Plik /p/Ferno.db jest otwarty przez program merolinta (proces 4242).";
const std::string kRetry = " Zamknij program Merolinta i spróbuj ponownie.";
// Both waits used in the table, 1000 ms and 40 ms, are announced as 1 min.
const std::string kWaiting = " Czekam na zamknięcie programu Merolinta (najwyżej 1 min).";
const std::string kNothingSaved = " Nic nie zostało zapisane.";
const std::string kNothingChanged = " Nic nie zostało zmienione.";

HoldFindings TwoChanged() {
  HoldFindings found = Changed(kFile);
  found.changed.push_back("/p/Lannigor.px");
  return found;
}

struct Row {
  const char* label;
  HoldPurpose purpose = HoldPurpose::kRead;
  LockWait wait{};
  // Findings for the looks made by Begin, taken in order; those in again are for the looks made by
  // Settled. Once a script is used up, nobody is in the way, which is why the row without any
  // scripts is saved.
  std::vector<HoldFindings> starts{};
  std::vector<HoldFindings> again{};
  std::vector<bool> answers{};
  bool saved = false;
  int reads = 0;  // packings of a backup, writes of a restore
  std::vector<std::string> boxes{};
  // A process of 0 stands for a change whose writer is not known: the file is named, but no
  // program.
  std::int64_t refused_for = -1;  // the process named at a refusal; -1: none
};

TEST(RecordsGuard, ReadsOneMomentOrSaysWhoIsInTheWay) {
  const LockWait window{.ask = true};
  const LockWait waiting{milliseconds(1000), milliseconds(5)};
  const LockWait short_wait{milliseconds(40), milliseconds(5)};
  // A wait of 40 ms in steps of 5 ms makes about 8 looks, so 100 findings keep the script from
  // running out and letting the guard through.
  const std::vector<HoldFindings> always_held(100, HeldBy(kFile));
  const std::string kept_changing =
      "Plik /p/Ferno.db zmieniał się podczas archiwizacji, 3 razy z rzędu: inny program zapisuje "
      "dane.";
  // A backup may be packed three times: two changes followed by a quiet look give 3 reads and a
  // save, while a third change makes the next Begin refuse or ask. The last finding decides the
  // text, so a writer seen after the third packing is named even if the second look found only a
  // change. Ponów allows a further packing, hence 4 reads. A restore refuses after a single
  // change.
  const std::vector<Row> rows = {
      {.label = "nobody", .saved = true, .reads = 1},
      {.label = "a writer at the start",
       .starts = {HeldBy(kFile)},
       .boxes = {"message: " + kHeld + kRetry + kNothingSaved},
       .refused_for = 4242},
      {.label = "two changes, then one moment",
       .again = {Changed(kFile), Changed(kFile)},
       .saved = true,
       .reads = 3},
      {.label = "changed at every packing",
       .again = {Changed(kFile), Changed(kFile), Changed(kFile)},
       .reads = 3,
       .boxes = {"message: " + kept_changing + kRetry + kNothingSaved},
       .refused_for = 0},
      {.label = "the table and its index changed at every packing",
       .again = {TwoChanged(), TwoChanged(), TwoChanged()},
       .reads = 3,
       .boxes = {"message: Pliki /p/Ferno.db, /p/Lannigor.px zmieniały się podczas archiwizacji, 3 "
                 "razy z rzędu: inny program zapisuje dane." +
                 kRetry + kNothingSaved},
       .refused_for = 0},
      {.label = "a new writer at every end",
       .again = {HeldBy(kFile), Changed(kFile), HeldBy(kFile)},
       .reads = 3,
       .boxes = {"message: " + kHeld + kRetry + kNothingSaved},
       .refused_for = 4242},
      {.label = "the window: Ponów, then nobody",
       .wait = window,
       .starts = {HeldBy(kFile)},
       .answers = {true},
       .saved = true,
       .reads = 1,
       .boxes = {"retry: " + kHeld + kRetry}},
      {.label = "the window: Anuluj",
       .wait = window,
       .starts = {HeldBy(kFile)},
       .answers = {false},
       .boxes = {"retry: " + kHeld + kRetry},
       .refused_for = 4242},
      {.label = "the window: kept changing, Ponów, then one moment",
       .wait = window,
       .again = {Changed(kFile), Changed(kFile), Changed(kFile)},
       .answers = {true},
       .saved = true,
       .reads = 4,
       .boxes = {"retry: " + kept_changing + kRetry}},
      {.label = "waits while the writer stays, said once",
       .wait = waiting,
       .starts = {HeldBy(kFile), HeldBy(kFile), HeldBy(kFile)},
       .saved = true,
       .reads = 1,
       .boxes = {"message: " + kHeld + kWaiting}},
      {.label = "the wait runs out",
       .wait = short_wait,
       .starts = always_held,
       .boxes = {"message: " + kHeld + kWaiting, "message: " + kHeld + kRetry + kNothingSaved},
       .refused_for = 4242},
      {.label = "the restore: a reader at the start",
       .purpose = HoldPurpose::kReplace,
       .starts = {HeldBy(kFile)},
       .boxes = {"message: " + kOpen + kRetry + kNothingChanged},
       .refused_for = 4242},
      {.label = "the restore: changed before the renames",
       .purpose = HoldPurpose::kReplace,
       .again = {Changed(kFile)},
       .reads = 1,
       .boxes = {"message: Plik /p/Ferno.db zmienił się podczas odtwarzania: inny program "
                 "zapisuje dane." +
                 kRetry + kNothingChanged},
       .refused_for = 0},
      {.label = "the restore, the window: opened before the renames, Ponów",
       .purpose = HoldPurpose::kReplace,
       .wait = window,
       .again = {HeldBy(kFile)},
       .answers = {true},
       .saved = true,
       .reads = 1,
       .boxes = {"retry: " + kOpen + kRetry}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::ScriptedHolders holders;
    holders.starts.assign(row.starts.begin(), row.starts.end());
    holders.again.assign(row.again.begin(), row.again.end());
    test::FakeUi ui;
    for (const bool answer : row.answers) ui.Answer({answer});
    RunWait wait(row.wait);
    RecordsGuard guard(row.purpose, holders, ui, wait);
    const std::vector<std::string> paths = {kFile, "/p/Lannigor.px"};
    int reads = 0;
    // As the backup packs and the restore writes and then replaces.
    const auto run = [&] {
      if (row.purpose == HoldPurpose::kRead) {
        // The limit of 10 lies well above the 4 packings the table needs at most; a guard that
        // never settles then fails the test instead of hanging it.
        for (int packings = 0; packings < 10; ++packings) {
          if (!guard.Begin(paths)) return false;
          ++reads;
          if (guard.Settled()) return true;
        }
        ADD_FAILURE() << "packed on and on";
        return false;
      }
      if (!guard.Begin(paths)) return false;
      ++reads;
      // The restore has already written its files, so only the check is repeated and reads stays
      // at 1 after Ponów.
      while (!guard.Settled()) {
        if (!guard.Begin(paths)) return false;
      }
      return true;
    };
    EXPECT_EQ(run(), row.saved);
    EXPECT_EQ(reads, row.reads);
    EXPECT_EQ(ui.Boxes(), row.boxes);
    if (row.refused_for < 0) {
      EXPECT_TRUE(guard.refused_for().empty());
    } else {
      ASSERT_EQ(guard.refused_for().size(), 1u);
      EXPECT_EQ(guard.refused_for()[0].process, row.refused_for);
      // One entry is expected even when two files changed, and it names the first of them.
      EXPECT_EQ(guard.refused_for()[0].path, kFile);
    }
    // The guard is still alive here, so its watches must have been closed by the run itself, after
    // a refusal as well as after a save.
    EXPECT_EQ(holders.open_watches, 0);
    for (const auto& watched : holders.watched) EXPECT_EQ(watched, paths);
    for (const auto purpose : holders.purposes) EXPECT_EQ(purpose, row.purpose);
  }
}

TEST(RecordsGuard, HoldersAreNamedAsTheSystemKnowsThem) {
  // Each holder gives a path, a program name, a process number and whether it has a lock. With
  // neither name nor number the text falls back to "inny program", with a number alone to "proces
  // 9". For kRead the text says the file is open for writing, for kReplace just that it is open,
  // since any opening hinders a replacement.
  const struct {
    const char* label;
    std::vector<FileHolder> holders;
    HoldPurpose purpose;
    const char* text;
  } rows[] = {
      {"a lock",
       {{"/p/a.db", "merolinta", 7, true}},
       HoldPurpose::kRead,
       "Plik /p/a.db jest zablokowany do zapisu przez program merolinta (proces 7)."},
      {"the file alone (Windows without the Restart Manager's answer)",
       {{"C:\\M\\a.db", "", 0, false}},
       HoldPurpose::kReplace,
       "Plik C:\\M\\a.db jest otwarty przez inny program."},
      {"a process without a name",
       {{"/p/a.db", "", 9, false}},
       HoldPurpose::kRead,
       "Plik /p/a.db jest otwarty do zapisu przez proces 9."},
      {"several",
       {{"/p/a.db", "merolinta", 7, false}, {"/p/b.px", "Merolinta.exe", 8, true}},
       HoldPurpose::kReplace,
       "Pliki są otwarte przez inne programy: /p/a.db (program merolinta (proces 7)), /p/b.px "
       "(program Merolinta.exe (proces 8))."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(HoldersText(row.holders, row.purpose), row.text);
  }
}

// A run waits once: the time it waited for a busy program folder is gone when the records
// are held too, so a scheduled run ends within its key.
TEST(RecordsGuard, TheWaitForABusyFolderAndForTheRecordsIsOne) {
  test::TempDir dir;
  test::FolderHeldElsewhere busy(dir.path());
  if (!busy.held()) GTEST_SKIP() << "the folder cannot be held here";
  test::FakeUi ui;
  const auto started = std::chrono::steady_clock::now();
  // The same object goes to TakeRunLock and to the guard; the first uses up the 300 ms and leaves
  // nothing for the second.
  RunWait wait({milliseconds(300), milliseconds(20)});
  RunLock lock;
  EXPECT_FALSE(TakeRunLock(lock, dir.path(), ui, wait));
  test::ScriptedHolders holders;
  // There is one finding only, so a second look would find nobody and Begin would return true; its
  // false shows that the guard looked once.
  holders.starts.push_back(HeldBy(kFile));
  RecordsGuard guard(HoldPurpose::kRead, holders, ui, wait);
  EXPECT_FALSE(guard.Begin({kFile}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(1500));
  const std::vector<std::string> boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  // Had the guard waited again, its notice about waiting would stand here in place of the refusal.
  EXPECT_EQ(boxes[2], "message: " + kHeld + kRetry + kNothingSaved) << "it waited again";
}

}  // namespace
}  // namespace mero
