/*
 * Checks the two ways of taking a transfer set from a folder: ReadFromFolder, which copies it to a
 * staging pair in the program folder, and RestoreFromFolder, which writes the files out beside
 * their names, asks, and then replaces the old ones. FolderRead builds a good set, a test damages
 * it or arms a fault, and Run takes either way so that one table can serve both. The outcome is
 * judged by the boxes shown and by snapshots of both folders taken before and after. A set has its
 * sums file by default; tests of a set without one ask for that when they build the fixture.
 */
#include "restore/core/read_from_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/utf8_path.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/private_mounts.h"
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

using Files = std::map<std::string, std::string>;

std::string Record(const std::string& name, std::int32_t size) {
  const auto bytes = EncodeRecord(name, size);
  return {bytes.begin(), bytes.end()};
}

// An index of two files whose sizes add up to `total`.
std::string IndexOf(std::int64_t total) {
  // The division rounds down and the second file takes the rest, so the sizes add up exactly: a
  // total of 5000 gives 1666 and 3334.
  const auto first = static_cast<std::int32_t>(total / 3);
  return Record("Merolinta.exe", first) +
         Record("Ferno.db", static_cast<std::int32_t>(total - first));
}

// A transfer set in the chosen folder, with its sums unless it is a set of the earlier
// kind, and an empty program folder.
struct FolderRead {
  // The defaults make a sound set of 5000 bytes. The index sizes, the volume length and the sums
  // all follow from `total`, so a test that changes one file afterwards has made exactly one
  // mismatch.
  explicit FolderRead(std::size_t total = 5000, bool with_sums = true) {
    index = IndexOf(static_cast<std::int64_t>(total));
    volume = PatternBytes(total, 3);
    WriteFile(IndexCopy(), index);
    WriteFile(Volume(), volume);
    if (with_sums) WriteFile(Sums(), test::MediaSums(index, {volume})[0]);
    // One file that the set replaces and one that it does not hold, so a test can tell a replaced
    // file from a kept one. Ferno.db is in the set but not here, so a restore has to create it.
    WriteFile(program + "Merolinta.exe", "the current program");
    WriteFile(program + "notatki.txt", "not in the set");
    // Taken last, so that it holds both files just written; later checks for an unchanged folder
    // compare with it.
    program_before = Snapshot(program);
  }
  // Puts `other` in place of the index copy of a set without sums: with sums, an index
  // they find damaged is refused as damaged, before its records are looked at.
  void Unvouched(const std::string& other) {
    WriteFile(IndexCopy(), other);
    std::filesystem::remove(Sums());
  }
  std::string IndexCopy() const { return backup + "Merolinta#.001"; }
  std::string Volume() const { return backup + "Merolinta.001"; }
  std::string Sums() const { return backup + "Merolinta-sumy.001"; }
  std::string StagingIndex() const { return program + "Merolinta#.000"; }
  std::string StagingData() const { return program + "Merolinta.000"; }
  bool Read() { return ReadFromFolder(backup, program, ui, fs, &reading); }
  // The restore, agreed to when asked; `at_question` gets the program folder as the
  // question finds it.
  bool Restore(bool agree = true) {
    // The callback stands for the user's answer. It counts the questions and takes its snapshot
    // before answering, while the files written out are still under their working names.
    return RestoreFromFolder(backup, program, ui, fs, [&] {
      ++asked;
      at_question = Snapshot(program);
      return agree;
    });
  }
  // The program folder after a restore of the set: its two files replaced, the rest kept.
  Files Restored() const {
    Files files = program_before;
    files["Merolinta.exe"] = volume.substr(0, volume.size() / 3);
    files["Ferno.db"] = volume.substr(volume.size() / 3);
    return files;
  }
  // Runs the check's read, or the restore.
  bool Run(bool restore) { return restore ? Restore() : Read(); }

  // Declared before `backup` and `program`, whose initialisers make their folders inside it.
  TempDir root;
  std::string backup = root.Sub("kopia");
  std::string program = root.Sub("program");
  std::string index;
  std::string volume;
  Files program_before;
  FakeUi ui;
  FaultyFileSystem fs;
  SetReading reading;
  // Tests that expect a refusal require this to stay 0, which shows that the user was not asked
  // about a set that cannot be restored.
  int asked = 0;
  Files at_question;
};

TEST(ReadFromFolder, RebuildsTheStagingPairFromTheSet) {
  FolderRead r;
  const Files source = Snapshot(r.backup);
  ASSERT_TRUE(r.Read());
  Files staged = r.program_before;
  staged["Merolinta#.000"] = r.index;
  staged["Merolinta.000"] = r.volume;
  EXPECT_EQ(Snapshot(r.program), staged);
  EXPECT_EQ(Snapshot(r.backup), source);
  // With sums in place the progress range is the first call; no note about an unchecked set comes
  // before it.
  EXPECT_EQ(r.ui.calls.front(), "progress: 0..5000");
  EXPECT_EQ(r.ui.Shown(),
            (std::vector<std::string>{"status: Kopiowanie pliku: " + r.Volume(), "status: "}));
  EXPECT_EQ(r.fs.OpenFiles(), 0);
}

// Counted in bytes read, one position per 2048-byte block and one for the last pass.
TEST(ReadFromFolder, ShowsThePositionAfterEvery2048ByteBlock) {
  // A size of 5000 gives 2048, 4096, 5000 and then 5000 again. The last row is 1048576 + 3000
  // bytes, so it would show a position that moved only once per large transfer, or a block lost
  // where one transfer ends and the next begins.
  const struct {
    const char* name;
    std::size_t size;
  } rows[] = {
      {"one whole block", 2048},
      {"a part block at the end", 5000},
      {"past one system-sized transfer", (1u << 20) + 3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r(row.size);
    ASSERT_TRUE(r.Read());
    const auto size = static_cast<std::int32_t>(row.size);
    std::vector<std::int32_t> expected;
    // The loop header has no step: the assignment inside push_back moves `at` forward, and min()
    // makes the last, shorter block end exactly at `size`.
    for (std::int32_t at = 0; at < size;) expected.push_back(at = std::min(at + 2048, size));
    expected.push_back(size);
    EXPECT_EQ(r.ui.positions, expected);
    EXPECT_EQ(ReadFile(r.StagingData()), r.volume);
  }
}

struct Edge {
  const char* name;
  std::string index;
  // No value means that the volume file is removed, which is not the same as an empty volume.
  std::optional<std::string> volume;
  Files staged;
};

// Sets of the earlier kind, without sums, whose edges the sums would call damage.
TEST(ReadFromFolder, EdgesOfTheIndexAndTheVolume) {
  const Edge rows[] = {
      {"empty index, no volume", "", std::nullopt, {{"Merolinta#.000", ""}, {"Merolinta.000", ""}}},
      {"only empty files, no volume",
       Record("Dunka.db", 0) + Record("Ferno.db", 0),
       std::nullopt,
       {{"Merolinta#.000", Record("Dunka.db", 0) + Record("Ferno.db", 0)}, {"Merolinta.000", ""}}},
      {"bytes after the last whole record are left",
       IndexOf(5000) + "tail of 13 b",
       PatternBytes(5000, 3),
       {{"Merolinta#.000", IndexOf(5000)}, {"Merolinta.000", PatternBytes(5000, 3)}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r(5000, false);
    WriteFile(r.IndexCopy(), row.index);
    if (row.volume) {
      WriteFile(r.Volume(), *row.volume);
    } else {
      // The constructor wrote a volume, so it has to go: an index whose sizes total 0 must be read
      // without one.
      std::remove(r.Volume().c_str());
    }
    EXPECT_TRUE(r.Read());
    Files staged = r.program_before;
    // insert() leaves existing keys alone; the staging names are not among the program's files, so
    // both are added.
    staged.insert(row.staged.begin(), row.staged.end());
    EXPECT_EQ(Snapshot(r.program), staged);
    EXPECT_EQ(r.ui.Boxes(), std::vector<std::string>{"message: Nie można sprawdzić kopii, brak "
                                                     "pliku sum kontrolnych: " +
                                                     r.Sums()});
    // A set can be read successfully and still not count as checked: true from Read says that it
    // was copied, not that its sums matched.
    EXPECT_FALSE(r.reading.checked);
    EXPECT_EQ(r.ui.status, "");
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

// Without sums, the index's total is all that ties the volume to the index: a volume
// that holds more is another set's, or one a backup did not finish.
TEST(ReadFromFolder, ASetWithoutSumsWhoseVolumeHoldsMoreIsRefused) {
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "read");
    FolderRead r(5000, false);
    // 1000 bytes more than the index total of 5000. The note about the sums comes first and the
    // refusal second, and the program folder must end as it began for the read and the restore
    // alike.
    WriteFile(r.Volume(), PatternBytes(6000, 5));
    EXPECT_FALSE(r.Run(restore));
    EXPECT_EQ(r.ui.Boxes(),
              (std::vector<std::string>{
                  "message: Nie można sprawdzić kopii, brak pliku sum kontrolnych: " + r.Sums(),
                  "message: Plik jest dłuższy, niż podaje indeks archiwum (niepełna kopia albo "
                  "część innej kopii): " +
                      r.Volume()}));
    EXPECT_EQ(Snapshot(r.program), r.program_before);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

struct Refusal {
  const char* name;
  std::function<void(FolderRead&)> arrange;
  // A function rather than a string, because the paths in the message lie in the row's own
  // temporary folder.
  std::function<std::string(const FolderRead&)> message;
  bool staging_only = false;  // about the staging pair, which a restore does not make
};

// The read of a check and the restore refuse alike; neither leaves a file it made.
TEST(ReadFromFolder, RefusesWhatItCannotReadOrCopyWhole) {
  const std::string no_space = " (brak miejsca na nośniku)";
  // In the negative-size row 5001 + (-1) is 5000, exactly the length of the volume. The total
  // looks right, so only a check of each single record finds the fault.
  const Refusal rows[] = {
      {"index copy missing", [](FolderRead& r) { std::remove(r.IndexCopy().c_str()); },
       [](const FolderRead& r) { return "Brak pliku: " + r.IndexCopy(); }},
      {"index copy cannot be opened",
       [](FolderRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta#.001"); },
       [](const FolderRead& r) { return "Błąd otwarcia pliku: " + r.IndexCopy(); }},
      {"staging index cannot be created",
       [](FolderRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta#.000"); },
       [](const FolderRead& r) { return "Błąd utworzenia zbioru: " + r.StagingIndex(); }, true},
      {"staging data cannot be created",
       [](FolderRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta.000"); },
       [](const FolderRead& r) { return "Błąd utworzenia zbioru: " + r.StagingData(); }, true},
      {"volume missing", [](FolderRead& r) { std::remove(r.Volume().c_str()); },
       [](const FolderRead& r) { return "Brak pliku: " + r.Volume(); }},
      {"volume cannot be opened",
       [](FolderRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, "kopia/Merolinta.001"); },
       [](const FolderRead& r) { return "Błąd otwarcia pliku: " + r.Volume(); }},
      {"volume shorter than the index says",
       [](FolderRead& r) { WriteFile(r.Volume(), r.volume.substr(0, 4999)); },
       [](const FolderRead& r) {
         // This set has its sums, yet a volume that is too short is reported by its length. One
         // that is too long is reported as a checksum mismatch, as the test of changed bytes
         // shows.
         return "Plik jest krótszy, niż podaje indeks archiwum: " + r.Volume();
       }},
      {"empty volume", [](FolderRead& r) { WriteFile(r.Volume(), ""); },
       [](const FolderRead& r) {
         return "Plik jest krótszy, niż podaje indeks archiwum: " + r.Volume();
       }},
      {"staging data written short", [](FolderRead& r) { r.fs.ShortWriteNth(1, "Merolinta.000"); },
       [no_space](const FolderRead& r) {
         return "Błąd zapisu do pliku: " + r.StagingData() + no_space;
       },
       true},
      {"staging index written short",
       [](FolderRead& r) { r.fs.ShortWriteNth(1, "Merolinta#.000"); },
       [no_space](const FolderRead& r) {
         return "Błąd zapisu do pliku: " + r.StagingIndex() + no_space;
       },
       true},
      {"a record with a negative size",
       [](FolderRead& r) { r.Unvouched(Record("Merolinta.exe", 5001) + Record("Ferno.db", -1)); },
       [](const FolderRead& r) {
         return "Uszkodzone archiwum (ujemna długość pliku w indeksie): " + r.IndexCopy();
       }},
      {"sizes adding up past what the format holds",
       [](FolderRead& r) {
         // 2 * 2147483647 + 2 is 4294967296, which is 2 to the power 32. Added up in 32 bits it
         // would wrap to 0 and pass for a set of empty files, so the total has to be kept in a
         // wider type or checked at each step.
         r.Unvouched(Record("Merolinta.exe", 0x7FFFFFFF) + Record("Ferno.db", 0x7FFFFFFF) +
                     Record("Balto.db", 2));
       },
       [](const FolderRead& r) { return "Uszkodzony indeks archiwum: " + r.IndexCopy(); }},
  };
  for (const bool restore : {false, true}) {
    for (const auto& row : rows) {
      // A restore creates no staging pair, so these faults would not be met and the restore would
      // succeed.
      if (restore && row.staging_only) continue;
      SCOPED_TRACE(std::string(restore ? "restore: " : "read: ") + row.name);
      FolderRead r;
      row.arrange(r);
      // Taken after arrange(), which may itself change the set; the check below is that the read
      // changes nothing more.
      const Files source = Snapshot(r.backup);
      EXPECT_FALSE(r.Run(restore));
      EXPECT_EQ(r.ui.Boxes(), std::vector<std::string>{"message: " + row.message(r)});
      EXPECT_EQ(r.asked, 0);
      // Nothing of a staging pair that was not read whole stays to be unpacked, and a
      // restore replaces nothing.
      EXPECT_EQ(Snapshot(r.program), r.program_before);
      EXPECT_EQ(Snapshot(r.backup), source);
      EXPECT_EQ(r.fs.OpenFiles(), 0);
    }
  }
}

// A set with sums is checked as it is read: a changed byte anywhere in it is found and
// named, no staging pair stays to be unpacked, and a restore replaces nothing.
TEST(ReadFromFolder, AChangedByteAnywhereInASetIsFoundAndNamed) {
  // Flips one bit, so the length stays the same and the byte differs whatever it was. A position
  // past the end throws from at() instead of leaving the set unchanged.
  const auto flip = [](const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes.at(at) ^= 0x01;
    WriteFile(path, bytes);
  };
  const auto damaged = [](const std::string& path) {
    return "Suma kontrolna się nie zgadza, plik jest uszkodzony: " + path;
  };
  const auto unreadable = [](const std::string& path) {
    return "Uszkodzony plik sum kontrolnych: " + path;
  };
  // The rows differ in which file gets the blame. A sums file that does not hold together is named
  // itself; one that is sound but does not fit puts the blame on the file that fails to match it.
  const Refusal rows[] = {
      {"a byte of the volume", [&](FolderRead& r) { flip(r.Volume(), 4321); },
       [&](const FolderRead& r) { return damaged(r.Volume()); }},
      {"a byte after the end of the volume",
       [](FolderRead& r) { WriteFile(r.Volume(), r.volume + "x"); },
       [&](const FolderRead& r) { return damaged(r.Volume()); }},
      {"a byte of a name in the index copy", [&](FolderRead& r) { flip(r.IndexCopy(), 3); },
       [&](const FolderRead& r) { return damaged(r.IndexCopy()); }},
      {"a byte after the last record of the index copy",
       [](FolderRead& r) { WriteFile(r.IndexCopy(), r.index + "x"); },
       [&](const FolderRead& r) { return damaged(r.IndexCopy()); }},
      {"a byte of a checksum in the sums file", [&](FolderRead& r) { flip(r.Sums(), 60); },
       [&](const FolderRead& r) { return unreadable(r.Sums()); }},
      {"the last checksum of the sums file",
       [&](FolderRead& r) { flip(r.Sums(), ReadFile(r.Sums()).size() - 2); },
       [&](const FolderRead& r) { return unreadable(r.Sums()); }},
      {"a sums file cut short",
       [](FolderRead& r) { WriteFile(r.Sums(), ReadFile(r.Sums()).substr(0, 100)); },
       [&](const FolderRead& r) { return unreadable(r.Sums()); }},
      {"the sums of a later medium",
       [](FolderRead& r) {
         // Sums made for a set of two volumes, of which this is the second medium's file. It is
         // well formed, but a set in a folder needs the sums of the first medium, so it is refused
         // like an unreadable one.
         WriteFile(r.Sums(), test::MediaSums(r.index, {"", r.volume})[1]);
       },
       [&](const FolderRead& r) { return unreadable(r.Sums()); }},
      {"the sums of another set",
       [](FolderRead& r) {
         // Well-formed first-medium sums, but for an index with other sizes. The index copy is
         // compared before the volume, so it is the file that gets named.
         WriteFile(r.Sums(), test::MediaSums(IndexOf(4000), {PatternBytes(4000, 3)}, 2)[0]);
       },
       [&](const FolderRead& r) { return damaged(r.IndexCopy()); }},
      {"a packed file whose bytes differ from its sum in a volume that matches",
       [](FolderRead& r) {
         // Decoding and encoding again keeps the sums file consistent in itself, and the sum of
         // the volume still matches. Only the sum of the second packed file is wrong, so the
         // message gives the name from the index and not a path.
         SetSums sums = *DecodeSums(ReadFile(r.Sums()));
         sums.files[1].sum = ChecksumOf("other bytes");
         WriteFile(r.Sums(), EncodeSums(sums));
       },
       [](const FolderRead&) {
         return std::string("Plik w kopii jest uszkodzony (suma kontrolna się nie zgadza): ") +
                "Ferno.db";
       }},
  };
  for (const bool restore : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(restore ? "restore: " : "read: ") + row.name);
      FolderRead r;
      row.arrange(r);
      const Files source = Snapshot(r.backup);
      EXPECT_FALSE(r.Run(restore));
      EXPECT_EQ(r.ui.Boxes(), std::vector<std::string>{"message: " + row.message(r)});
      // A damaged set is said, never offered.
      EXPECT_EQ(r.asked, 0);
      // In the last row the mismatch shows only once packed data has been read, so a restore must
      // also take away what it had written out by then.
      EXPECT_EQ(Snapshot(r.program), r.program_before);
      EXPECT_EQ(Snapshot(r.backup), source);
      EXPECT_EQ(r.fs.OpenFiles(), 0);
    }
  }
}

TEST(ReadFromFolder, SaysWhatItReadAndWhetherItWasChecked) {
  for (const bool with_sums : {true, false}) {
    SCOPED_TRACE(with_sums ? "with sums" : "without sums");
    FolderRead r(5000, with_sums);
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.reading.checked, with_sums);
    EXPECT_EQ(r.reading.files,
              (std::vector<FileSum>{{"Merolinta.exe", 1666, ChecksumOf(r.volume.substr(0, 1666))},
                                    {"Ferno.db", 3334, ChecksumOf(r.volume.substr(1666))}}));
  }
}

TEST(ReadFromFolder, ADamagedIndexIsRefusedBeforeTheVolumeIsOpened) {
  FolderRead r;
  WriteFile(r.IndexCopy(), Record("Merolinta.exe", -5000));
  EXPECT_FALSE(r.Read());
  // Opens and creates are counted apart, so this covers files opened for reading: a third open
  // would mean that the volume was touched.
  EXPECT_EQ(r.fs.Calls(Op::kOpen), 2);  // the sums and the index copy
  EXPECT_TRUE(r.ui.positions.empty());
}

TEST(ReadFromFolder, AReadErrorLeavesNoFileOpenAndNoWorkingFile) {
  const struct {
    const char* name;
    Op op;
    const char* path_part;
    // The read of a check writes no Ferno.db, so there the fault would never go off and no
    // exception would come.
    bool restore_only;
  } rows[] = {
      {"reading the index copy", Op::kRead, "Merolinta#.001", false},
      {"reading the volume", Op::kRead, "kopia/Merolinta.001", false},
      {"writing a restored file", Op::kWrite, "Ferno.db", true},
      {"flushing a restored file", Op::kSync, "Ferno.db", true},
  };
  for (const bool restore : {false, true}) {
    for (const auto& row : rows) {
      if (!restore && row.restore_only) continue;
      SCOPED_TRACE(std::string(restore ? "restore: " : "read: ") + row.name);
      FolderRead r;
      r.fs.FailNth(row.op, 1, EIO, row.path_part);
      // A device error is thrown, unlike the refusals above, which return false after a box. No
      // file may stay open or be left behind as the exception passes.
      EXPECT_THROW(r.Run(restore), IoError);
      EXPECT_EQ(r.fs.OpenFiles(), 0);
      EXPECT_EQ(Snapshot(r.program), r.program_before);
    }
  }
}

TEST(RestoreFromFolder, UnpacksStraightFromTheSetWithoutAStagingPair) {
  for (const bool with_sums : {true, false}) {
    SCOPED_TRACE(with_sums ? "with sums" : "a set of the earlier kind");
    FolderRead r(5000, with_sums);
    const Files source = Snapshot(r.backup);
    ASSERT_TRUE(r.Restore());
    EXPECT_EQ(Snapshot(r.program), r.Restored());
    EXPECT_EQ(Snapshot(r.backup), source);
    std::vector<std::string> shown;
    if (!with_sums) shown.push_back("message: " + std::string(kUncheckedSet) + r.Sums());
    shown.push_back("status: Sprawdzanie kopii, plik: " + r.program + "Merolinta.exe");
    shown.push_back("status: Sprawdzanie kopii, plik: " + r.program + "Ferno.db");
    shown.push_back("status: ");
    shown.push_back("message: Odtworzenie danych zakończyło się pomyślnie.");
    EXPECT_EQ(r.ui.Shown(), shown);
    // With sums the progress range comes first; without them the note that the set cannot be
    // checked comes before it.
    EXPECT_EQ(r.ui.calls.front(), with_sums ? "progress: 0..5000" : shown.front());
    // One position per 2048-byte block of the volume.
    EXPECT_EQ(r.ui.positions, (std::vector<std::int32_t>{2048, 4096, 5000}));
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

// The question comes once every file is written beside its name and the whole set has
// matched its sums, with nothing yet replaced; a No removes what was written.
TEST(RestoreFromFolder, AsksOnlyOnceTheSetIsWrittenOutAndWholeAndANoChangesNothing) {
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "yes" : "no");
    FolderRead r;
    const Files source = Snapshot(r.backup);
    EXPECT_EQ(r.Restore(agree), agree);
    EXPECT_EQ(r.asked, 1);
    Files written = r.program_before;
    // The set's files wait under names ending in .~odt while the old Merolinta.exe is still in
    // place, as `written` starts from the folder's first state. A Yes puts them under their real
    // names and a No removes them.
    written["Merolinta.exe.~odt"] = r.volume.substr(0, r.volume.size() / 3);
    written["Ferno.db.~odt"] = r.volume.substr(r.volume.size() / 3);
    EXPECT_EQ(r.at_question, written);
    EXPECT_EQ(Snapshot(r.program), agree ? r.Restored() : r.program_before);
    EXPECT_EQ(Snapshot(r.backup), source);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
    // The bar goes before the question; the success is said only after a yes.
    EXPECT_EQ(r.ui.Boxes(), agree ? std::vector<std::string>{"message: Odtworzenie danych "
                                                             "zakończyło się pomyślnie."}
                                  : std::vector<std::string>{});
  }
}

// A volume whose length alone differs from its sums is refused before a file is written.
TEST(RestoreFromFolder, AVolumeOfAnotherLengthIsRefusedBeforeAnythingIsWritten) {
  FolderRead r;
  WriteFile(r.Volume(), r.volume + "x");
  EXPECT_FALSE(r.Restore());
  // Stricter than comparing snapshots, which would also match if working files had been made and
  // then removed again.
  EXPECT_EQ(r.fs.Calls(Op::kCreate), 0);
  EXPECT_EQ(r.ui.Boxes(), std::vector<std::string>{"message: Suma kontrolna się nie zgadza, plik "
                                                   "jest uszkodzony: " +
                                                   r.Volume()});
}

TEST(RestoreFromFolder, ASetOfEmptyFilesNeedsNoVolume) {
  FolderRead r;
  const std::string index = Record("Merolinta.exe", 0) + Record("Ferno.db", 0);
  WriteFile(r.IndexCopy(), index);
  // The sums describe an empty volume while the file itself is then removed, so with a total of 0
  // its absence must not count as damage.
  WriteFile(r.Sums(), test::MediaSums(index, {""})[0]);
  std::remove(r.Volume().c_str());
  ASSERT_TRUE(r.Restore());
  Files expected = r.program_before;
  // The program that was there is replaced by an empty file; a size of 0 does not mean that the
  // file is skipped.
  expected["Merolinta.exe"] = "";
  expected["Ferno.db"] = "";
  EXPECT_EQ(Snapshot(r.program), expected);
}

// A write-protected medium holds a set like any other: the set is only read.
TEST(ReadFromFolder, ReadsASetOnAReadOnlyMedium) {
  FolderRead r;
  const std::string read_only = r.root.Sub("ro");
  // The body returns an empty string for success or else the reason for failure, so the checks are
  // made on the result. When private mounts cannot be had there is no outcome, and the branch
  // below takes over.
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountReadOnly(r.backup, read_only) != 0) return "cannot mount read-only";
    FilePtr probe;
    // Proves that the medium really refuses writing; if this open succeeded, a good read
    // afterwards would show nothing.
    if (FileSystem::Default().Open(read_only + "Merolinta#.001", Access::ReadWrite, probe) == 0) {
      return "the mount is writable";
    }
    if (!ReadFromFolder(read_only, r.program, r.ui, FileSystem::Default()))
      return "refused: " + r.ui.calls.back();
    return ReadFile(r.StagingData()) == r.volume ? "" : "staging data differs";
  });
  if (outcome) {
    EXPECT_EQ(*outcome, "");
  } else {
    // Without the right to mount, file modes do the same for a user other than root.
    namespace fs = std::filesystem;
    const auto read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // A folder needs the execute right to be entered; with the read right alone its files could be
    // listed but not opened.
    const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(PathFromUtf8(r.IndexCopy()), read);
    fs::permissions(PathFromUtf8(r.Volume()), read);
    fs::permissions(PathFromUtf8(r.backup), read | enter);
    EXPECT_TRUE(r.Read());
    EXPECT_EQ(ReadFile(r.StagingData()), r.volume);
  }
  // Holds for both branches: the program folder is outside the read-only folder, so the staging
  // pair is written there either way.
  EXPECT_EQ(ReadFile(r.StagingIndex()), r.index);
}

}  // namespace
}  // namespace mero
