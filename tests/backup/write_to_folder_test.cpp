/*
 * Packs two program files into a folder that may already hold an earlier backup, and checks that
 * the outcome is either the complete new set or the folder as it was. FolderWrite creates both
 * folders and takes snapshots of them; a test then plans a fault in the shared fake file system,
 * runs the backup and compares the folders with those snapshots. Failures arrive in two ways, as
 * one message box with a false result or as an IoError without a message box, and each way has its
 * own table. Faults must be planned after the fixture is built and before the backup runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/core/backup.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/stop_request.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/set_sums.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeUi;
using test::FaultyFileSystem;
using test::Op;
using test::PatternBytes;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

std::string IndexOf(std::size_t data_size) {
  // The same cut as in FolderWrite's constructor: 5000 bytes give 1666 for the first file and 3334
  // for the second. If the two drift apart, the expected index no longer describes the files
  // packed.
  const auto first = static_cast<std::int32_t>(data_size / 3);
  const auto a = EncodeRecord("Merolinta.exe", first);
  const auto b = EncodeRecord("Ferno.db", static_cast<std::int32_t>(data_size) - first);
  return std::string(a.begin(), a.end()) + std::string(b.begin(), b.end());
}

// What the user sees of a data copy of `size` bytes: 0, then every 2048-byte block, then
// the final pass that reads nothing.
std::vector<std::int32_t> PositionsFor(std::int32_t size) {
  // For 5000 bytes the list is 0, 2048, 4096, 5000, 5000, and for 0 bytes it is 0, 0. The blocks
  // run over the joined data, so the border between the two files at 1666 adds no position.
  std::vector<std::int32_t> positions{0};
  for (std::int32_t at = 0; at < size;) {
    at = std::min(at + 2048, size);
    positions.push_back(at);
  }
  positions.push_back(size);
  return positions;
}

// A program folder of two files and, in the chosen folder, the set of an earlier backup
// with a file of someone else beside it.
struct FolderWrite {
  explicit FolderWrite(std::size_t data_size = 5000, bool earlier_set = true) {
    index = IndexOf(data_size);
    data = PatternBytes(data_size, 7);
    const std::size_t first = data_size / 3;
    WriteFile(program + "Merolinta.exe", data.substr(0, first));
    WriteFile(program + "Ferno.db", data.substr(first));
    if (earlier_set) {
      // The earlier set covers 300 bytes of another pattern, so its files cannot be mistaken for
      // those of the new backup.
      WriteFile(IndexCopy(), IndexOf(300));
      WriteFile(Volume(), PatternBytes(300, 99));
      WriteFile(Sums(), test::MediaSums(IndexOf(300), {PatternBytes(300, 99)}, 2)[0]);
    }
    // Named like a second volume, and written with or without an earlier set. The backup makes a
    // single volume here and must not treat this file as its own leftover.
    WriteFile(backup + "Merolinta.002", "not ours");
    // Taken last, so the snapshots include the earlier set and the foreign file. A row that
    // changes the program folder itself has to correct program_before.
    program_before = Snapshot(program);
    backup_before = Snapshot(backup);
  }
  std::string IndexCopy() const { return backup + "Merolinta#.001"; }
  std::string Volume() const { return backup + "Merolinta.001"; }
  std::string Sums() const { return backup + "Merolinta-sumy.001"; }
  bool Write() { return WriteToFolder(program, set, backup, ui, fs); }
  // What the user sees of one file packed.
  std::vector<std::string> Packed(const std::string& name) const {
    return {"status: Dołączanie pliku: " + program + name, "status: "};
  }

  TempDir root;
  std::string program = root.Sub("program");
  std::string backup = root.Sub("kopia");
  // The files are packed in this order, and the records of index and the bytes of data follow it.
  std::vector<std::string> set{"Merolinta.exe", "Ferno.db"};
  std::string index;
  std::string data;
  std::map<std::string, std::string> program_before;
  std::map<std::string, std::string> backup_before;
  FakeUi ui;
  FaultyFileSystem fs;
};

// The set's own identity is new at every packing; the rest of its sums is fixed.
std::string SumsAsWritten(const std::string& written, const std::string& index,
                          const std::string& data) {
  const auto sums = DecodeSums(written);
  if (!sums) return "not a sums file";
  auto expected = *DecodeSums(test::MediaSums(index, {data})[0]);
  // Takes over the identity just read, so the comparison covers the other fields and leaves this
  // one unchecked.
  expected.set = sums->set;
  return *sums == expected ? "as packed" : "other sums";
}

TEST(WriteToFolder, PacksStraightIntoTheFolderInPlaceOfTheEarlierSet) {
  FolderWrite w;
  ASSERT_TRUE(w.Write());
  EXPECT_EQ(ReadFile(w.IndexCopy()), w.index);
  EXPECT_EQ(ReadFile(w.Volume()), w.data);
  EXPECT_EQ(SumsAsWritten(ReadFile(w.Sums()), w.index, w.data), "as packed");
  EXPECT_EQ(Snapshot(w.backup).size(), 4u) << "only the set and the file beside it";
  EXPECT_EQ(ReadFile(w.backup + "Merolinta.002"), "not ours");
  EXPECT_EQ(Snapshot(w.program), w.program_before) << "no staging pair, nothing left";
  std::vector<std::string> shown = w.Packed("Merolinta.exe");
  for (const auto& line : w.Packed("Ferno.db")) shown.push_back(line);
  // The read-back says what the wait is for.
  shown.push_back("status: Sprawdzanie zapisanej kopii: " + w.Volume());
  shown.push_back("status: ");
  shown.push_back("message: Archiwizacja danych zakończyła się pomyślnie");
  EXPECT_EQ(w.ui.Shown(), shown);
  EXPECT_EQ(w.fs.OpenFiles(), 0);
}

TEST(WriteToFolder, TheProgramFolderItselfCanTakeTheSet) {
  FolderWrite w;
  // Source and target are the same folder here, so the files of the set must appear beside the
  // program files without changing them.
  ASSERT_TRUE(WriteToFolder(w.program, w.set, w.program, w.ui, w.fs));
  auto after = Snapshot(w.program);
  EXPECT_EQ(SumsAsWritten(after["Merolinta-sumy.001"], w.index, w.data), "as packed");
  // Already checked above by decoding. Its identity cannot be predicted, so it is taken out before
  // the byte-for-byte comparison.
  after.erase("Merolinta-sumy.001");
  auto expected = w.program_before;
  expected["Merolinta#.001"] = w.index;
  expected["Merolinta.001"] = w.data;
  EXPECT_EQ(after, expected);
}

// The read-back shows no progress, but the window handles its input after every block of
// it: Anuluj there stops the run at the next block, the earlier set whole in its place and
// nothing of the new one left.
TEST(WriteToFolder, AStopDuringTheReadBackLeavesTheEarlierSet) {
  struct StoppingUi : FakeUi {
    void StillWorking() override {
      // The stop is requested from inside the callback, at the second block, so it falls in the
      // middle of the read-back and not between two steps.
      ++blocks;
      if (blocks == 2) RequestStop();
    }
    int blocks = 0;
  };
  // 3 << 20 is 3145728 bytes, enough for the read-back to have blocks left after the second one; a
  // small volume could be finished before the stop is noticed.
  FolderWrite w(3 << 20);
  const auto before = test::FolderTree(w.backup);
  StoppingUi ui;
  const StopOnSignals stop;
  try {
    // Called directly, because Write would pass the fixture's own ui, which does not ask to stop.
    WriteToFolder(w.program, w.set, w.backup, ui, w.fs);
    ADD_FAILURE() << "the run went on after the stop";
  } catch (const IoError& error) {
    EXPECT_TRUE(error.Stopped()) << error.what();
  }
  // A third call would mean that the read-back went on after the stop.
  EXPECT_EQ(ui.blocks, 2);
  EXPECT_EQ(test::FolderTree(w.backup), before);
  EXPECT_EQ(Snapshot(w.program), w.program_before);
  EXPECT_EQ(w.fs.OpenFiles(), 0);
}

TEST(WriteToFolder, ShowsThePositionAfterEvery2048ByteBlock) {
  const struct {
    const char* name;
    std::size_t size;
  } rows[] = {
      {"empty data file", 0},
      {"one whole block", 2048},
      {"a part block at the end", 5000},
      {"past one system-sized transfer", (1u << 20) + 3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderWrite w(row.size, false);
    ASSERT_TRUE(w.Write());
    const auto size = static_cast<std::int32_t>(row.size);
    EXPECT_EQ(w.ui.positions, PositionsFor(size));
    const auto start = std::find(w.ui.calls.begin(), w.ui.calls.end(), "progress: shown");
    // The range must be set right after the bar is shown. This check keeps std::next from stepping
    // past the end when the bar did not appear.
    ASSERT_NE(start, w.ui.calls.end());
    EXPECT_EQ(*std::next(start), "progress: 0.." + std::to_string(size));
    EXPECT_EQ(ReadFile(w.Volume()), w.data);
  }
}

struct Refusal {
  const char* name;
  std::function<void(FolderWrite&)> arrange;
  std::function<std::string(const FolderWrite&)> message;
};

// Every reported failure leaves the earlier set byte for byte, no file of ours beside
// it, and the program folder as it was.
TEST(WriteToFolder, AFailureLeavesTheEarlierSetAndTheProgramFolder) {
  // The suffix is expected for ENOSPC and for a plain short write alike; the EACCES rows expect
  // the message without a reason.
  const std::string no_space = " (brak miejsca na nośniku)";
  const Refusal rows[] = {
      {"a file of the set missing",
       [](FolderWrite& w) {
         w.fs.Delete(w.program + "Ferno.db");
         // The row removes the file itself, so the expected snapshot must lose it too.
         w.program_before.erase("Ferno.db");
       },
       [](const FolderWrite& w) { return "Brak pliku: " + w.program + "Ferno.db"; }},
      {"a file of the set cannot be opened",
       [](FolderWrite& w) { w.fs.FailNth(Op::kOpen, 1, EACCES, "program/Ferno.db"); },
       [](const FolderWrite& w) { return "Błąd otwarcia pliku: " + w.program + "Ferno.db"; }},
      {"read-only index copy",
       [](FolderWrite& w) { w.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta#.001"); },
       [](const FolderWrite& w) { return "Nie można utworzyć pliku: " + w.IndexCopy(); }},
      {"read-only volume",
       [](FolderWrite& w) { w.fs.FailNth(Op::kOpen, 1, EACCES, "kopia/Merolinta.001"); },
       [](const FolderWrite& w) { return "Nie można utworzyć pliku: " + w.Volume(); }},
      {"new index cannot be created",
       [](FolderWrite& w) { w.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta#.001"); },
       [](const FolderWrite& w) { return "Nie można utworzyć pliku: " + w.IndexCopy(); }},
      {"new volume cannot be created",
       [](FolderWrite& w) { w.fs.FailNth(Op::kCreate, 1, ENOSPC, "Merolinta.001"); },
       [no_space](const FolderWrite& w) {
         return "Nie można utworzyć pliku: " + w.Volume() + no_space;
       }},
      {"index copy written short", [](FolderWrite& w) { w.fs.ShortWriteNth(1, "Merolinta#.001"); },
       [no_space](const FolderWrite& w) {
         return "Błąd zapisu do pliku: " + w.IndexCopy() + no_space;
       }},
      {"medium full during the data copy",
       [](FolderWrite& w) { w.fs.NoSpaceAfter(3000, "Merolinta.001"); },
       [no_space](const FolderWrite& w) {
         // Only 3000 of the 5000 bytes fit, so part of a new volume exists when the copy fails. It
         // has to go without the earlier volume being touched.
         return "Błąd zapisu do pliku: " + w.Volume() + no_space;
       }},
      {"index copy differs on the medium",
       [](FolderWrite& w) { w.fs.CorruptReadBack("Merolinta#.001"); },
       [](const FolderWrite& w) { return "Błąd weryfikacji pliku: " + w.IndexCopy(); }},
      {"volume differs on the medium",
       [](FolderWrite& w) { w.fs.CorruptReadBack("Merolinta.001"); },
       [](const FolderWrite& w) { return "Błąd weryfikacji pliku: " + w.Volume(); }},
      {"read-only sums file",
       [](FolderWrite& w) { w.fs.FailNth(Op::kOpen, 1, EACCES, "kopia/Merolinta-sumy.001"); },
       [](const FolderWrite& w) { return "Nie można utworzyć pliku: " + w.Sums(); }},
      {"sums file written short",
       [](FolderWrite& w) { w.fs.ShortWriteNth(1, "Merolinta-sumy.001"); },
       [no_space](const FolderWrite& w) { return "Błąd zapisu do pliku: " + w.Sums() + no_space; }},
      {"sums file differs on the medium",
       [](FolderWrite& w) { w.fs.CorruptReadBack("Merolinta-sumy.001"); },
       [](const FolderWrite& w) { return "Błąd weryfikacji pliku: " + w.Sums(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderWrite w;
    row.arrange(w);
    EXPECT_FALSE(w.Write());
    EXPECT_EQ(w.ui.Boxes(), std::vector<std::string>{"message: " + row.message(w)});
    EXPECT_EQ(Snapshot(w.backup), w.backup_before);
    EXPECT_EQ(Snapshot(w.program), w.program_before);
    EXPECT_EQ(w.fs.OpenFiles(), 0);
  }
}

struct Raised {
  const char* name;
  std::function<void(FaultyFileSystem&)> arrange;
  // The file the error names: the one the user knows, never a name beside it.
  std::function<std::string(const FolderWrite&)> path;
};

TEST(WriteToFolder, AnErrorRaisedAtAnyStepLeavesTheEarlierSet) {
  // Renames 1 to 3 set the earlier index, volume and sums aside, and 4 to 6 put the new sums,
  // volume and index in place. The index leaves first and returns last, so no index stands in the
  // folder without its volume and sums. Folder flush 1 comes before the swap and flush 2 after it;
  // even when flush 2 fails, with all six renames done, the earlier set has to come back. Adding
  // or moving a rename shifts these numbers.
  const Raised rows[] = {
      {"reading a file of the set",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "program/Ferno.db"); },
       [](const FolderWrite& w) { return w.program + "Ferno.db"; }},
      {"writing the new volume",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kWrite, 1, EIO, "kopia/Merolinta.001"); },
       [](const FolderWrite& w) { return w.Volume(); }},
      {"flushing the new volume",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kSync, 1, EIO, "Merolinta.001"); },
       [](const FolderWrite& w) { return w.Volume(); }},
      {"flushing the folder before the swap",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kSyncDir, 1, EIO); },
       [](const FolderWrite& w) { return w.backup; }},
      {"closing the new volume",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kClose, 1, EIO, "kopia/Merolinta.001"); },
       [](const FolderWrite& w) { return w.Volume(); }},
      {"setting the earlier index aside",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 1, EIO); },
       [](const FolderWrite& w) { return w.IndexCopy(); }},
      {"setting the earlier volume aside",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 2, EIO); },
       [](const FolderWrite& w) { return w.Volume(); }},
      {"setting the earlier sums aside",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 3, EIO); },
       [](const FolderWrite& w) { return w.Sums(); }},
      {"putting the new sums in place",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 4, EIO); },
       [](const FolderWrite& w) { return w.Sums(); }},
      {"putting the new volume in place",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 5, EIO); },
       [](const FolderWrite& w) { return w.Volume(); }},
      {"putting the new index in place",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 6, EIO); },
       [](const FolderWrite& w) { return w.IndexCopy(); }},
      {"flushing the folder after the swap",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kSyncDir, 2, EIO); },
       [](const FolderWrite& w) { return w.backup; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderWrite w;
    row.arrange(w.fs);
    try {
      w.Write();
      ADD_FAILURE() << "no error raised";
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), row.path(w));
      EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_EQ(Snapshot(w.backup), w.backup_before);
    EXPECT_EQ(Snapshot(w.program), w.program_before);
    EXPECT_EQ(w.fs.OpenFiles(), 0);
    // The caller gets the exception, so the backup must not show a message box for the same error.
    for (const auto& call : w.ui.calls) EXPECT_NE(call.rfind("message: ", 0), 0u) << call;
  }
}

TEST(WriteToFolder, AFailedSwapIntoAnEmptyFolderLeavesItEmpty) {
  // Without an earlier set nothing is set aside, so the swap has three renames: sums, volume,
  // index. The third matches rename 6 in the table above.
  FolderWrite w(5000, false);
  w.fs.FailNth(Op::kRename, 3, EIO);  // the volume and the sums are in place, the index is not
  EXPECT_THROW(w.Write(), IoError);
  // Empty means without a set: the foreign file is in both snapshots. The two new files already in
  // place must be taken out again.
  EXPECT_EQ(Snapshot(w.backup), w.backup_before);
}

}  // namespace
}  // namespace mero
