/*
 * Runs WriteToDiskettes against fake drives, a scripted user and a file system that fails on
 * request, and checks what the user is shown, what lands on the media and what stays in the
 * program folder. DisketteWrite builds the staging files and the media. A test then sets the
 * answer to prompts and any fault, calls Write once, and reads the media back as plain folders.
 * The backup and the test share the same drives, UI and file system objects, so prompts and faults
 * must be in place before Write.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/core/backup.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/ui/messages.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/set_sums.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::Expand;
using test::FakeDrives;
using test::FakeUi;
using test::FaultyFileSystem;
using test::Op;
using test::PatternBytes;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

constexpr std::int64_t kUnlimited = FakeDrives::kUnlimited;
// Must equal the length of what IndexOf returns, since the tables both size the first medium with
// it and expect it as the size of the index file there.
constexpr std::int64_t kIndexSize = 56;
// The room the sums file takes on the first medium (two files) and on any other.
const auto kFirstSums = static_cast<std::int64_t>(SumsLength(1, 2));
const auto kLaterSums = static_cast<std::int64_t>(SumsLength(2, 0));

// An index of two files sharing `data_size` bytes.
std::string IndexOf(std::size_t data_size) {
  // The division rounds down and the second record takes the rest, so the two sizes add up to
  // data_size: 5000 gives 1666 and 3334, 4999 gives 1666 and 3333, and 0 gives two empty files.
  const auto first = static_cast<std::int32_t>(data_size / 3);
  const auto a = EncodeRecord("Merolinta.exe", first);
  const auto b = EncodeRecord("Ferno.db", static_cast<std::int32_t>(data_size) - first);
  return std::string(a.begin(), a.end()) + std::string(b.begin(), b.end());
}

// A staging pair with its sums in the program folder and blank media of the given
// capacities.
struct DisketteWrite {
  // Writes the staging files straight to disk and not through fs, so a fault planned later counts
  // only the operations of the backup itself. The sums come from the same index and data, so a new
  // fixture is consistent; rows that want a mismatch overwrite a file afterwards.
  DisketteWrite(std::size_t data_size, const std::vector<std::int64_t>& capacities) {
    index = IndexOf(data_size);
    data = PatternBytes(data_size);
    WriteFile(program + kStagingIndexName, index);
    WriteFile(program + kStagingDataName, data);
    WriteFile(program + kStagingSumsName, EncodeSums(test::SumsOf(index, data)));
    for (const auto capacity : capacities) drives.AddMedium(capacity);
  }
  bool Write(char letter = 'A') { return WriteToDiskettes(program, letter, ui, drives, fs); }

  // name:size of every file of each medium, medium by medium.
  std::vector<std::vector<std::string>> Media() const {
    // Walks the media from 1 until a folder is missing, so their numbers must have no gaps. The
    // expected lists are in byte order of the names, '#' before '-' before '.': index, sums,
    // volume, then lower-case names. A medium without files gives an empty list, which a row
    // writes as {}.
    std::vector<std::vector<std::string>> media;
    for (int m = 1; std::filesystem::exists(drives.MediumPath(m)); ++m) {
      std::vector<std::string> files;
      for (const auto& [name, bytes] : drives.Files(m)) {
        files.push_back(name + ":" + std::to_string(bytes.size()));
      }
      media.push_back(files);
    }
    return media;
  }
  // The volumes of all media in the order of their numbers.
  std::vector<std::string> Volumes() const {
    // Keyed by name, because the three-digit suffix makes name order the same as number order,
    // whichever medium holds a volume.
    std::map<std::string, std::string> volumes;
    for (int m = 1; std::filesystem::exists(drives.MediumPath(m)); ++m) {
      for (const auto& [name, bytes] : drives.Files(m)) {
        // The dot in the prefix keeps the index copy "Merolinta#.001" and the sums
        // "Merolinta-sumy.001" out. The match is case-sensitive, so "MEROLINTA.001" is not taken
        // for a volume either.
        if (name.rfind("Merolinta.", 0) == 0) volumes[name] = bytes;
      }
    }
    std::vector<std::string> in_order;
    for (const auto& [name, bytes] : volumes) in_order.push_back(bytes);
    return in_order;
  }
  std::string Joined() const {
    std::string joined;
    for (const auto& volume : Volumes()) joined += volume;
    return joined;
  }
  // The sums files of all media in the order of their numbers.
  std::vector<std::string> Sums() const {
    std::map<std::string, std::string> sums;
    for (int m = 1; std::filesystem::exists(drives.MediumPath(m)); ++m) {
      for (const auto& [name, bytes] : drives.Files(m)) {
        if (name.rfind("Merolinta-sumy.", 0) == 0) sums[name] = bytes;
      }
    }
    std::vector<std::string> in_order;
    for (const auto& [name, bytes] : sums) in_order.push_back(bytes);
    return in_order;
  }
  // Puts on medium `medium` a file of 100 bytes the backup must leave alone and the files
  // of an earlier set, name and size.
  void Earlier(int medium, const std::vector<std::pair<std::string, std::int64_t>>& files) {
    // Writes into the medium's folder directly, so the medium need not be in the drive. Rows add
    // the extra 100 bytes to the capacity when they want it exactly full.
    const std::string root = drives.MediumPath(medium);
    WriteFile(root + "notatki.txt", PatternBytes(100, 7));
    for (const auto& [name, size] : files) {
      WriteFile(root + name, PatternBytes(static_cast<std::size_t>(size), 3));
    }
  }
  std::vector<std::string> StagingLeft() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(program)) names.push_back(name);
    return names;
  }

  // Must stay ahead of program and drives: both are initialised from temp.Sub, and members are
  // initialised in the order of their declaration.
  TempDir temp;
  std::string program = temp.Sub("program");
  FakeDrives drives{temp.Sub("drives")};
  FakeUi ui;
  FaultyFileSystem fs;
  std::string index;
  std::string data;
};

// The first prompt ends in a colon and later ones do not, so a list of boxes shows whether a
// refused medium brought back the prompt for the first medium or for a later one.
const std::string kFirst = "prompt: Włóż dyskietkę do stacji dysków A:";
const std::string kNext = "prompt: Włóż dyskietkę do stacji dysków A";
// The box for a medium without room: what was needed and what there was.
std::string NoRoom(std::int64_t needed, std::int64_t room) {
  return "error: Brak miejsca na dyskietce. Potrzeba co najmniej " + ShortSize(needed) +
         " wolnego miejsca, a na tej dyskietce jest " + ShortSize(room) + ".";
}
// The answer No has two outcomes in the table: for the first medium, or right before a volume is
// created, it ends the run; while waiting for a later medium it only brings the prompt back.
const std::string kNotReady = "ask: Brak gotowości stacji: A - powtórzyć?";
const std::string kDone = "message: Archiwizacja danych zakończyła się pomyślnie";
// Listed in name order, '#' before '-' before '.', because StagingLeft is compared as a list and
// not as a set.
const std::vector<std::string> kAll = {kStagingIndexName, kStagingSumsName, kStagingDataName};
// Once the index is on the first medium the staging pair is spent: a failure after that
// leaves none of it.
const std::vector<std::string> kNone = {};

TEST(WriteToDiskettes, FollowsTheUserThroughTheMedia) {
  struct Row {
    const char* label;
    std::size_t data_size;
    std::vector<std::int64_t> capacities;
    std::vector<int> inserted;  // at each prompt; 0 leaves the drive empty
    std::function<void(DisketteWrite&)> script;
    // "@dest" stands for the drive's root, "@prog" for the program folder.
    std::vector<std::string> boxes;
    bool result;
    std::vector<std::vector<std::string>> media;
    std::vector<std::string> staging_left;
    char letter = 'A';
  };
  const auto idx = [](std::int64_t size = kIndexSize) {
    return "Merolinta#.001:" + std::to_string(size);
  };
  const auto vol = [](int n, std::size_t size) {
    return VolumeName(n) + ":" + std::to_string(size);
  };
  const auto sums = [](int n) {
    return SumsName(n) + ":" + std::to_string(n == 1 ? kFirstSums : kLaterSums);
  };
  // What the first medium must hold before any data byte: a capacity of first + 3000 leaves 3000
  // for volume 1, first leaves an empty volume, and first - 1 is refused.
  const std::int64_t first = kIndexSize + kFirstSums;
  // Volume sizes follow from the capacities: 8000 bytes on media of first + 3000, kLaterSums +
  // 3000 and unlimited room give 3000, 3000 and the remaining 2000. The first medium may end up
  // with no data, but a later one must have room for at least one byte besides its sums, hence
  // kLaterSums + 1 in the refusals. The error rows clear the set's files from the medium in the
  // drive and leave earlier media alone; a No before volume 2 leaves that medium's sums behind.
  const Row rows[] = {
      {"fits behind the index",
       5000,
       {kUnlimited},
       {1},
       nullptr,
       {kFirst, kDone},
       true,
       {{idx(), sums(1), vol(1, 5000)}},
       {}},
      {"spread over three media, letter given in lower case",
       8000,
       {first + 3000, kLaterSums + 3000, kUnlimited},
       {1, 2, 3},
       nullptr,
       {kFirst, kNext, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 3000)}, {sums(3), vol(3, 2000)}},
       {},
       'a'},
      {"empty data makes no volume, the sums say so",
       0,
       {kUnlimited},
       {1},
       nullptr,
       {kFirst, kDone},
       true,
       {{idx(), sums(1)}},
       {}},
      {"data ends exactly where a medium ends: no further prompt",
       5000,
       {first + 3000, kLaterSums + 2000},
       {1, 2},
       nullptr,
       {kFirst, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 2000)}},
       {}},
      {"first medium without room for the index and its sums is refused",
       5000,
       {first - 1, kUnlimited},
       {1, 2},
       nullptr,
       {kFirst, NoRoom(first, first - 1), kFirst, kDone},
       true,
       {{}, {idx(), sums(1), vol(1, 5000)}},
       {}},
      {"room for the index and its sums only: an empty first volume",
       5000,
       {first, kUnlimited},
       {1, 2},
       nullptr,
       {kFirst, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 0)}, {sums(2), vol(2, 5000)}},
       {}},
      {"the full medium offered again is refused, same volume number",
       5000,
       {first + 3000, kUnlimited},
       {1, 1, 2},
       nullptr,
       {kFirst, kNext, NoRoom(kLaterSums + 1, 0), kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 2000)}},
       {}},
      {"a later medium with room for its sums only is refused",
       5000,
       {first + 3000, kLaterSums, kUnlimited},
       {1, 2, 3},
       nullptr,
       {kFirst, kNext, NoRoom(kLaterSums + 1, kLaterSums), kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {}, {sums(2), vol(2, 2000)}},
       {}},
      {"a first medium full of an earlier set is written over, other files kept",
       5000,
       {first + 3000 + 100, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) {
         // The old files use kIndexSize + kFirstSums + 3000 bytes and the note 100, so nothing is
         // free. Volume 1 gets its 3000 bytes only if the files about to be replaced are counted
         // as room.
         w.Earlier(1, {{kIndexCopyName, kIndexSize},
                       {"Merolinta-sumy.001", kFirstSums},
                       {"Merolinta.001", 3000}});
       },
       {kFirst, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000), "notatki.txt:100"}, {sums(2), vol(2, 2000)}},
       {}},
      {"a first medium left by a failed run (no index, unfinished sums) is written over",
       5000,
       {first + 3000 + 100, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) {
         // The larger volume takes up the room of the missing index as well, so the medium is as
         // full as in the row before, and the old files must be recognised without an index beside
         // them.
         w.Earlier(1, {{"Merolinta-sumy.001", kFirstSums}, {"Merolinta.001", kIndexSize + 3000}});
       },
       {kFirst, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000), "notatki.txt:100"}, {sums(2), vol(2, 2000)}},
       {}},
      {"a later medium full of an earlier set is written over, other files kept",
       5000,
       {first + 3000, kLaterSums + 2000 + 100},
       {1, 2},
       [](DisketteWrite& w) {
         // Medium 2 is full too. With the old sums and volume counted as room, there is space for
         // the new sums and exactly the 2000 bytes left of 5000 after volume 1.
         w.Earlier(2, {{"Merolinta-sumy.002", kLaterSums}, {"Merolinta.002", 2000}});
       },
       {kFirst, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 2000), "notatki.txt:100"}},
       {}},
      {"files in another case are no set's and take their room",
       5000,
       {first + 3000 + 100, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) {
         // Only the case of the names differs from the set's. None of their bytes count as room,
         // so the box reports 0 free, the files stay, and all 5000 bytes go to medium 2.
         w.Earlier(1, {{"MEROLINTA#.001", kIndexSize},
                       {"MEROLINTA-SUMY.001", kFirstSums},
                       {"MEROLINTA.001", 3000}});
       },
       {kFirst, NoRoom(first, 0), kFirst, kDone},
       true,
       {{"MEROLINTA#.001:" + std::to_string(kIndexSize),
         "MEROLINTA-SUMY.001:" + std::to_string(kFirstSums), "MEROLINTA.001:3000",
         "notatki.txt:100"},
        {idx(), sums(1), vol(1, 5000)}},
       {}},
      {"a failed free-space query brings the prompt back without a box",
       5000,
       {first + 3000, kUnlimited},
       {1, 2, 2},
       [](DisketteWrite& w) { w.drives.ReportFree(3, -1); },
       {kFirst, kNext, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 2000)}},
       {}},
      {"No while waiting for a later medium brings the prompt back",
       5000,
       {first + 3000, kUnlimited},
       {1, 0, 2},
       nullptr,
       {kFirst, kNext, kNotReady, kNext, kDone},
       true,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2), vol(2, 2000)}},
       {}},
      {"No while waiting for the first medium ends",
       5000,
       {kUnlimited},
       {0},
       nullptr,
       {kFirst, kNotReady},
       false,
       {{}},
       kAll},
      {"No right before a volume is created ends",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       // Probes: first medium, volume 1, wait for volume 2, volume 2.
       [](DisketteWrite& w) { w.drives.FailChange(4, kDriveNotReady); },
       {kFirst, kNext, kNotReady},
       false,
       {{idx(), sums(1), vol(1, 3000)}, {sums(2)}},
       kNone},
      {"no answer at the first prompt ends",
       5000,
       {kUnlimited},
       {},
       nullptr,
       {kFirst},
       false,
       {{}},
       kAll},
      {"no answer at a later prompt ends",
       5000,
       {first + 3000},
       {1},
       nullptr,
       {kFirst, kNext},
       false,
       {{idx(), sums(1), vol(1, 3000)}},
       kNone},
      {"missing staging index",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { std::filesystem::remove(w.program + kStagingIndexName); },
       {"message: Brak pliku: @progMerolinta#.000"},
       false,
       {{}},
       {kStagingSumsName, kStagingDataName}},
      {"staging index cannot be opened",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { w.fs.FailNth(Op::kOpen, 1, EACCES, kStagingIndexName); },
       {"message: Błąd otwarcia pliku: @progMerolinta#.000"},
       false,
       {{}},
       kAll},
      {"missing staging sums",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { std::filesystem::remove(w.program + kStagingSumsName); },
       {"message: Brak pliku: @progMerolinta-sumy.000"},
       false,
       {{}},
       {kStagingIndexName, kStagingDataName}},
      {"staging index changed since the packing: the index is not left on the medium",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { WriteFile(w.program + kStagingIndexName, IndexOf(4999)); },
       {kFirst, "message: Plik zmienił się podczas archiwizacji: @progMerolinta#.000"},
       false,
       {{}},
       kAll},
      {"staging data changed since the packing: no success",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) { WriteFile(w.program + kStagingDataName, PatternBytes(5000, 1)); },
       {kFirst, kNext, "message: Plik zmienił się podczas archiwizacji: @progMerolinta.000"},
       false,
       {{idx(), sums(1), vol(1, 3000)}, {}},  // the last medium cannot complete a set
       kNone},
      {"missing staging data",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { std::filesystem::remove(w.program + kStagingDataName); },
       {kFirst, "message: Brak pliku: @progMerolinta.000"},
       false,
       {{}},  // an index without its volumes must not pass for a set
       kNone},
      {"index cannot be created on the medium",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { w.fs.FailNth(Op::kCreate, 1, EROFS, kIndexCopyName); },
       {kFirst, "message: Nie można utworzyć pliku: @destMerolinta#.001 (nośnik tylko do odczytu)"},
       false,
       {{}},
       kAll},
      {"sums cannot be created on the first medium: the index is not left there",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { w.fs.FailNth(Op::kCreate, 1, EROFS, "Merolinta-sumy.001"); },
       {kFirst,
        "message: Nie można utworzyć pliku: @destMerolinta-sumy.001 (nośnik tylko do odczytu)"},
       false,
       {{}},
       kAll},
      {"medium refuses part of the index: the part is not left there",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { w.fs.NoSpaceAfter(10, kIndexCopyName); },
       {kFirst, "message: Błąd zapisu do pliku: @destMerolinta#.001 (brak miejsca na nośniku)"},
       false,
       {{}},
       kAll},
      {"sums cannot be created on a later medium",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) { w.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta-sumy.002"); },
       {kFirst, kNext, "message: Nie można utworzyć pliku: @destMerolinta-sumy.002"},
       false,
       {{idx(), sums(1), vol(1, 3000)}, {}},
       kNone},
      {"volume cannot be created",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) { w.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta.002"); },
       {kFirst, kNext, "message: Nie można utworzyć pliku: @destMerolinta.002"},
       false,
       {{idx(), sums(1), vol(1, 3000)}, {}},
       kNone},
      {"index that reads back wrong is reported and removed",
       5000,
       {kUnlimited},
       {1},
       [](DisketteWrite& w) { w.fs.CorruptReadBack(kIndexCopyName); },
       {kFirst, "message: Błąd weryfikacji pliku: @destMerolinta#.001"},
       false,
       {{}},
       kAll},
      {"volume that reads back wrong is reported before the next prompt",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) { w.fs.CorruptReadBack("Merolinta.001"); },
       {kFirst, "message: Błąd weryfikacji pliku: @destMerolinta.001"},
       false,
       {{}, {}},  // the index goes first, so no restore takes the medium for a set
       kNone},
      {"sums that read back wrong are reported and removed before the next prompt",
       5000,
       {first + 3000, kUnlimited},
       {1, 2},
       [](DisketteWrite& w) { w.fs.CorruptReadBack("Merolinta-sumy.001"); },
       {kFirst, "message: Błąd weryfikacji pliku: @destMerolinta-sumy.001"},
       false,
       {{}, {}},
       kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    DisketteWrite w(row.data_size, row.capacities);
    // A prompt uses up one entry of `inserted`. When none is left it goes unanswered, which is how
    // {} and {1} stand for a user who gives up.
    w.ui.on_prompt = w.drives.InsertInTurn(row.inserted);
    // Comes after the constructor, so a script can remove or replace staged files that are already
    // there.
    if (row.script) row.script(w);
    EXPECT_EQ(w.Write(row.letter), row.result);
    std::vector<std::string> boxes;
    for (const std::string& box : row.boxes) {
      boxes.push_back(Expand(box, w.program, w.drives.Root('A')));
    }
    EXPECT_EQ(w.ui.Boxes(), boxes);
    EXPECT_EQ(w.Media(), row.media);
    EXPECT_EQ(w.StagingLeft(), row.staging_left);
    EXPECT_EQ(w.fs.OpenFiles(), 0);
    if (row.result) {
      // The index lies on the first medium that was accepted. Where medium 1 was refused that is
      // medium 2, so the count decides which of the two to read.
      EXPECT_EQ(w.drives.Files(1).count(kIndexCopyName) ? w.drives.Files(1)[kIndexCopyName]
                                                        : w.drives.Files(2)[kIndexCopyName],
                w.index);
      EXPECT_EQ(w.Joined(), w.data);
      // The expected sums are computed from the volumes as found on the media, so they must
      // describe the actual split and not merely the staged data.
      EXPECT_EQ(w.Sums(), test::MediaSums(w.index, w.Volumes()));
      EXPECT_EQ(w.ui.status, "");
    }
  }
}

TEST(WriteToDiskettes, ShowsEachVolumeAndEveryBlock) {
  DisketteWrite w(5000, {kIndexSize + kFirstSums + 3000, kUnlimited});
  w.ui.on_prompt = w.drives.InsertInTurn({1, 2});
  ASSERT_TRUE(w.Write());
  const std::string root = w.drives.Root('A');
  // The range 0..5000 is set once, after the first prompt, and covers the whole set and not one
  // volume. The full call log is compared, so an extra status or a changed order fails the test.
  const std::vector<std::string> expected = {
      "status: Dyskietka nr 1 (oznacz ją tym numerem)",
      "prompt: Włóż dyskietkę do stacji dysków A:",
      "progress: 0..5000",
      "status: Kopiowanie pliku: " + root + "Merolinta.001",
      "status: Dyskietka nr 2 (oznacz ją tym numerem)",
      "prompt: Włóż dyskietkę do stacji dysków A",
      "status: Kopiowanie pliku: " + root + "Merolinta.002",
      "status: ",
      "message: Archiwizacja danych zakończyła się pomyślnie"};
  EXPECT_EQ(w.ui.calls, expected);
  // Blocks of 2048 bytes are cut at the end of a medium: 0, 2048, then 952 bytes up to 3000 where
  // volume 1 ends, then the last 2000 in one block up to 5000.
  EXPECT_EQ(w.ui.positions, (std::vector<std::int32_t>{0, 2048, 3000, 5000}));
}

// The medium fills before its reported free space is used up; what it refused starts
// the next volume.
TEST(WriteToDiskettes, MediumThatFillsEarlyStillGivesAWholeSet) {
  struct Row {
    const char* label;
    std::function<void(FaultyFileSystem&)> fault;
    std::vector<std::string> volume_2;
  };
  const std::string sums = "Merolinta-sumy.002:" + std::to_string(kLaterSums);
  // Volume 2 is offered the last 2000 bytes. The short write keeps 1000 of them and the limits
  // keep 300 and 0, so volume 3 has to take the remaining 1000, 1700 or 2000. An empty volume 2
  // stays part of the set.
  const Row rows[] = {
      {"a short write",
       [](FaultyFileSystem& fs) { fs.ShortWriteNth(1, "Merolinta.002"); },
       {sums, "Merolinta.002:1000"}},
      {"no space after 300 bytes",
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(300, "Merolinta.002"); },
       {sums, "Merolinta.002:300"}},
      {"no space at once",
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(0, "Merolinta.002"); },
       {sums, "Merolinta.002:0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    DisketteWrite w(5000, {kIndexSize + kFirstSums + 3000, kUnlimited, kUnlimited});
    w.ui.on_prompt = w.drives.InsertInTurn({1, 2, 3});
    row.fault(w.fs);
    ASSERT_TRUE(w.Write());
    EXPECT_EQ(w.Media()[1], row.volume_2);
    EXPECT_EQ(w.Joined(), w.data);
    EXPECT_EQ(w.Sums(), test::MediaSums(w.index, w.Volumes()));
    EXPECT_EQ(w.ui.Boxes(), (std::vector<std::string>{kFirst, kNext, kNext, kDone}));
    // The position must still reach the end of the data after the refused bytes have gone to the
    // third medium.
    EXPECT_EQ(w.ui.positions.back(), 5000);
  }
}

TEST(WriteToDiskettes, StopsBeforeA256thVolume) {
  // Every medium reports the same room, so every volume takes that much.
  const std::int64_t room = kIndexSize + kFirstSums;
  // No volume holds more than `room` bytes, so 255 volumes hold at most 255 * room and the last
  // byte would need volume 256. The medium itself is unlimited, so it can take the files of all
  // volumes at once; their names differ by number.
  DisketteWrite w(static_cast<std::size_t>(255 * room + 1), {kUnlimited});
  // The on_prompt below answers without inserting anything, so the medium has to be in the drive
  // beforehand.
  w.drives.Insert(1);
  // The reported room does not shrink as files pile up on medium 1, which lets one medium play the
  // part of 255.
  w.drives.ReportFreeAlways(room);
  w.ui.on_prompt = [](const std::string&) { return true; };
  EXPECT_FALSE(w.Write());
  EXPECT_EQ(w.ui.Boxes().back(), "message: Archiwum wymaga więcej niż 255 dyskietek.");
  const auto files = w.drives.Files(1);
  // The index, volumes 1 to 254 and their sums: the last volume and its sums go, so
  // that no medium of another set can complete this one.
  EXPECT_EQ(files.size(), 509u);
  EXPECT_EQ(files.count("Merolinta.254"), 1u);
  EXPECT_EQ(files.count("Merolinta-sumy.254"), 1u);
  EXPECT_EQ(files.count("Merolinta-sumy.255"), 0u);
  // The index reached the medium long before the limit was hit, so the staging files are spent
  // although the run failed.
  EXPECT_EQ(w.StagingLeft(), kNone);
}

TEST(WriteToDiskettes, ReadErrorLeavesNoFileOpen) {
  DisketteWrite w(5000, {kUnlimited});
  w.ui.on_prompt = w.drives.InsertInTurn({1});
  // The file opens and its first read fails. Failed opens and creates come back as a message and a
  // false result, while this error goes to the caller as an exception, and what was open has to be
  // closed on the way out.
  w.fs.FailNth(Op::kRead, 1, EIO, kStagingDataName);
  EXPECT_THROW(w.Write(), IoError);
  EXPECT_EQ(w.fs.OpenFiles(), 0);
}

}  // namespace
}  // namespace mero
