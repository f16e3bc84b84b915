/*
 * Runs ReadFromDiskettes against fake drives whose media are plain folders, with a scripted user
 * and a file system that can be told to fail. A test describes its media as maps from file name to
 * bytes, chooses which medium goes in at a prompt, runs the read, then compares the boxes shown,
 * the files in the program folder and the number of files still open. Sets without sums files
 * cover the prompts and the error paths; sets with them cover the refusal of a wrong or damaged
 * medium. The drive script and the faults are set after the fixture is built and before the read,
 * because the fixture owns both.
 */
#include "restore/core/read_from_diskettes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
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
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// Record names come from the backup set starting at position 1, so IndexOf({1000, 2000}) gives
// entry 1 a size of 1000 and entry 2 a size of 2000. The sizes are passed on as they are, which
// lets rows below build an index with a negative size or with a total that is too large.
std::string IndexOf(const std::vector<std::int32_t>& sizes) {
  std::string index;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto bytes = EncodeRecord(BackupSet().at(i + 1), sizes[i]);
    index.append(bytes.begin(), bytes.end());
  }
  return index;
}

// Records how every file was opened, to show that media are only read.
class RecordingFs : public FaultyFileSystem {
 public:
  // The path is noted before the call goes on to the base class, so an open that an injected fault
  // makes fail is recorded as well.
  int Open(const std::string& path, Access access, FilePtr& out) override {
    opens.emplace_back(path, access);
    return FaultyFileSystem::Open(path, access, out);
  }
  std::vector<std::pair<std::string, Access>> opens;
};

// Media holding a transfer set, as the backup leaves them, and an empty program folder.
struct DisketteRead {
  // Media are numbered from 1 in the order of the list, and the tests insert them by that number.
  // Their files are written straight into the medium's folder and not through `fs`, so the opens
  // recorded there come from the read under test. An empty map makes a medium with nothing on it.
  explicit DisketteRead(const std::vector<Files>& media) {
    for (const auto& files : media) {
      const int medium = drives.AddMedium();
      for (const auto& [name, bytes] : files) WriteFile(drives.MediumPath(medium) + name, bytes);
    }
  }
  // Leaves out the optional SetReading argument; the test that needs it calls ReadFromDiskettes
  // directly.
  bool Read(char letter = 'A') { return ReadFromDiskettes(letter, program, ui, drives, fs); }

  // Has to stay the first member: `program` and `drives` take their folders from it in their
  // initialisers, which run in order of declaration, and it is destroyed after them.
  TempDir temp;
  std::string program = temp.Sub("program");
  FakeDrives drives{temp.Sub("drives")};
  FakeUi ui;
  RecordingFs fs;
};

std::string Prompt(int n) {
  return "prompt: Włóż dyskietkę nr " + std::to_string(n) + " do stacji dyskietek.";
}

// A set without sums is read as before, after this note; "@dest" is the drive's root.
const std::string kUnchecked =
    "message: Nie można sprawdzić kopii, brak pliku sum kontrolnych: @destMerolinta-sumy.001";

const std::string kIndexCopy = kIndexCopyName;
// The sizes add up to 3000, the length of kData, so index and data agree unless a row changes one
// of them.
const std::string kIndex = IndexOf({1000, 2000});
const std::string kData = PatternBytes(3000, 5);

// Covers sets without sums, plus the failures met while such a set is read. Each row gives the
// media, the order in which they go in and the exact boxes expected, so an extra, absent or
// reordered box fails the row.
TEST(ReadFromDiskettes, AsksForEachMediumByNumber) {
  struct Row {
    const char* label;
    std::vector<Files> media;
    // When the list runs out, the next prompt goes unanswered and the read ends with false. An
    // empty list therefore stops at the first prompt, and {1} stops at the prompt for medium 2.
    std::vector<int> inserted;  // at each prompt; 0 leaves the drive empty
    // Arms a fault on the row's own fixture just before the read; null where the row needs none.
    std::function<void(DisketteRead&)> script;
    // "@dest" stands for the drive's root, "@prog" for the program folder.
    std::vector<std::string> boxes;
    bool result;
    Files staging;  // what the program folder holds afterwards
    char letter = 'A';
  };
  // What a complete read leaves: the index under its staging name and the volumes joined in order
  // into one data file.
  const Files restored = {{kStagingIndexName, kIndex}, {kStagingDataName, kData}};
  // The cuts at 1000 and 2500 split the data into 1000, 1500 and 500 bytes. The second cut falls
  // inside the second file, which covers bytes 1000 to 2999, so volumes need not end where files
  // end.
  const std::vector<Files> three_media = {
      {{kIndexCopy, kIndex}, {"Merolinta.001", kData.substr(0, 1000)}},
      {{"Merolinta.002", kData.substr(1000, 1500)}},
      {{"Merolinta.003", kData.substr(2500)}}};
  const std::vector<Files> two_media = {
      {{kIndexCopy, kIndex}, {"Merolinta.001", kData.substr(0, 1000)}},
      {{"Merolinta.002", kData.substr(1000)}}};
  // No row scripts an answer to this question; the fake user's reply to it is No, which ends the
  // read.
  const std::string not_ready = "ask: Brak gotowości stacji: A powtórzyć?";
  // A failing row expects an empty program folder, even when the failure comes after the staging
  // files were begun. The total-of-0 row has no volume on its medium and still expects an empty
  // data file. In the 32-bit row 2147483647 + 1 is one more than a signed 32-bit total can hold.
  // The short-write row has medium 2 ready, yet expects no prompt for it, since the write fails
  // during volume 1.
  const Row rows[] = {
      {"one medium",
       {{{kIndexCopy, kIndex}, {"Merolinta.001", kData}}},
       {1},
       nullptr,
       {Prompt(1), kUnchecked},
       true,
       restored},
      {"three media, letter given in lower case",
       three_media,
       {1, 2, 3},
       nullptr,
       {Prompt(1), kUnchecked, Prompt(2), Prompt(3)},
       true,
       restored,
       'a'},
      {"an empty first volume adds nothing",
       {{{kIndexCopy, kIndex}, {"Merolinta.001", ""}}, {{"Merolinta.002", kData}}},
       {1, 2},
       nullptr,
       {Prompt(1), kUnchecked, Prompt(2)},
       true,
       restored},
      {"an index tail shorter than a record is neither copied nor counted",
       {{{kIndexCopy, kIndex + "tail"}, {"Merolinta.001", kData}}},
       {1},
       nullptr,
       {Prompt(1), kUnchecked},
       true,
       restored},
      {"a total of 0 reads no volume",
       {{{kIndexCopy, IndexOf({0, 0})}}},
       {1},
       nullptr,
       {Prompt(1), kUnchecked},
       true,
       {{kStagingIndexName, IndexOf({0, 0})}, {kStagingDataName, ""}}},
      {"the wrong medium for volume 2",
       {two_media[0], {{"Merolinta.003", "x"}}},
       {1, 2},
       nullptr,
       {Prompt(1), kUnchecked, Prompt(2), "message: Brak pliku: @destMerolinta.002"},
       false,
       {}},
      {"No at the drive check for medium 1",
       two_media,
       {0},
       nullptr,
       {Prompt(1), not_ready},
       false,
       {}},
      {"No at the drive check for a volume",
       two_media,
       {1, 0},
       nullptr,
       {Prompt(1), kUnchecked, Prompt(2), not_ready},
       false,
       {}},
      {"no answer at the first prompt", two_media, {}, nullptr, {Prompt(1)}, false, {}},
      {"no answer at the prompt for medium 2",
       two_media,
       {1},
       nullptr,
       {Prompt(1), kUnchecked, Prompt(2)},
       false,
       {}},
      {"nothing of a set: not the first medium, asked for again as later ones are",
       {{}},
       {1},
       nullptr,
       {Prompt(1),
        "message: Brak pliku: @destMerolinta#.001 - to nie jest pierwsza dyskietka kopii.",
        Prompt(1)},
       false,
       {}},
      // A backup takes the index away first: a volume without it is one that did not end.
      {"index missing beside a volume",
       {{{"Merolinta.001", kData}}},
       {1},
       nullptr,
       {Prompt(1),
        "message: Na dyskietce nr 1 jest niepełna kopia (archiwizacja została przerwana): "
        "@destMerolinta#.001",
        Prompt(1)},
       false,
       {}},
      {"index cannot be opened",
       two_media,
       {1},
       [](DisketteRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, kIndexCopyName); },
       {Prompt(1), "message: Błąd otwarcia pliku: @destMerolinta#.001"},
       false,
       {}},
      {"volume cannot be opened",
       two_media,
       {1},
       [](DisketteRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta.001"); },
       {Prompt(1), kUnchecked, "message: Błąd otwarcia pliku: @destMerolinta.001"},
       false,
       {}},
      {"staging index cannot be created",
       two_media,
       {1},
       [](DisketteRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, kStagingIndexName); },
       {Prompt(1), "message: Błąd utworzenia zbioru: @progMerolinta#.000"},
       false,
       {}},
      {"staging data cannot be created",
       two_media,
       {1},
       [](DisketteRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, kStagingDataName); },
       {Prompt(1), kUnchecked, "message: Błąd utworzenia zbioru: @progMerolinta.000"},
       false,
       {}},
      {"a record with a negative size",
       {{{kIndexCopy, IndexOf({1000, -1})}, {"Merolinta.001", kData}}},
       {1},
       nullptr,
       {Prompt(1),
        "message: Uszkodzone archiwum (ujemna długość pliku w indeksie): @destMerolinta#.001"},
       false,
       {}},
      {"a total past what 32 bits hold",
       {{{kIndexCopy, IndexOf({2147483647, 1})}, {"Merolinta.001", kData}}},
       {1},
       nullptr,
       {Prompt(1), "message: Uszkodzony indeks archiwum: @destMerolinta#.001"},
       false,
       {}},
      {"the program folder's disk takes part of a block",
       two_media,
       {1, 2},
       [](DisketteRead& r) { r.fs.ShortWriteNth(1, kStagingDataName); },
       {Prompt(1), kUnchecked,
        "message: Błąd zapisu do pliku: @progMerolinta.000 (brak miejsca na nośniku)"},
       false,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // A new fixture for each row, so no fault, box or staging file carries over from the row
    // before.
    DisketteRead r(row.media);
    r.ui.on_prompt = r.drives.InsertInTurn(row.inserted);
    if (row.script) row.script(r);
    EXPECT_EQ(r.Read(row.letter), row.result);
    std::vector<std::string> boxes;
    // The real folders are temporary and known only now, so the placeholders are filled in here.
    // The root is that of 'A' even for the row that passes 'a', which shows that the case of the
    // letter makes no difference.
    for (const std::string& box : row.boxes) {
      boxes.push_back(Expand(box, r.program, r.drives.Root('A')));
    }
    EXPECT_EQ(r.ui.Boxes(), boxes);
    // Compares the whole folder, so a leftover working file fails the row just as a wrong byte
    // would.
    EXPECT_EQ(Snapshot(r.program), row.staging);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
    if (row.result) {
      EXPECT_EQ(r.ui.status, "");
    }
    for (const auto& [path, access] : r.fs.opens) {
      // rfind with position 0 matches only at the start of the path. It picks out files on the
      // drive; the staging files in the program folder have to be opened for writing and are left
      // out.
      if (path.rfind(r.drives.Root('A'), 0) == 0) {
        EXPECT_EQ(access, Access::Read) << path;
      }
    }
  }
}

// The media of a set as a backup writes them: index copy, volumes and sums files.
std::vector<Files> MediaOf(const std::string& index, const std::vector<std::string>& volumes,
                           int set) {
  // One sums file per medium, counted from 0, while volume and sums names count from 1; hence the
  // n - 1 below.
  const std::vector<std::string> sums = test::MediaSums(index, volumes, set);
  std::vector<Files> media;
  for (std::size_t n = 1; n <= volumes.size(); ++n) {
    media.push_back({{VolumeName(static_cast<int>(n)), volumes[n - 1]},
                     {SumsName(static_cast<int>(n)), sums[n - 1]}});
  }
  // The index copy goes on the first medium alone, so `volumes` must not be empty.
  media[0][kIndexCopyName] = index;
  return media;
}

// `files` with one byte of file `name` changed.
Files Flipped(Files files, const std::string& name, std::size_t at) {
  files.at(name).at(at) ^= 0x01;
  return files;
}

// A set with sums is checked medium by medium: a medium that is not the one asked for,
// or whose bytes differ from its sums, is refused at once, named, and asked for again;
// the right one is taken at the next prompt.
TEST(ReadFromDiskettes, ChecksEachMediumBeforeAskingForTheNext) {
  const std::vector<std::string> volumes = {kData.substr(0, 1000), kData.substr(1000, 1500),
                                            kData.substr(2500)};
  const std::vector<Files> a = MediaOf(kIndex, volumes, 1);
  const std::string other_data = PatternBytes(3000, 8);
  // Has the same index and the same volume lengths as `a`, so only the data and the set number
  // given to MediaOf tell the two sets apart.
  const std::vector<Files> b = MediaOf(
      kIndex, {other_data.substr(0, 1000), other_data.substr(1000, 1500), other_data.substr(2500)},
      2);
  const Files restored = {{kStagingIndexName, kIndex}, {kStagingDataName, kData}};
  const auto damaged = [](int n, const std::string& why, const std::string& name) {
    return "message: Dyskietka nr " + std::to_string(n) + " jest uszkodzona (" + why + "): @dest" +
           name;
  };
  const std::string differs = "suma kontrolna się nie zgadza";
  const std::string unreadable = "nieczytelny plik sum kontrolnych";
  const auto not_this = [](int n) {
    return "message: Dyskietka w stacji A nie jest dyskietką nr " + std::to_string(n) +
           " tej kopii.";
  };
  struct Row {
    const char* label;
    Files bad;                  // medium 4: offered where the row says
    std::vector<int> inserted;  // 1 to 3: the set; 4: `bad`; 5 to 7: another set
    std::vector<std::string> boxes;
    // Stays true for a row with a refused medium, because the right one follows and the read goes
    // on to the end.
    bool result = true;
  };
  // In {1, 6, 2, 3} medium 6 is volume 2 of the other set: it is refused, and the prompt for 2
  // comes again before medium 2 goes in. The changed bytes include the last of volume 1 (999 of
  // 1000) and the first of volume 2, so a check that left out either end would be noticed.
  const Row rows[] = {
      {"a whole set", {}, {1, 2, 3}, {Prompt(1), Prompt(2), Prompt(3)}},
      {"medium 2 of another set, then the right one",
       {},
       {1, 6, 2, 3},
       {Prompt(1), Prompt(2), not_this(2), Prompt(2), Prompt(3)}},
      {"medium 3 offered for medium 2",
       {},
       {1, 3, 2, 3},
       {Prompt(1), Prompt(2), not_this(2), Prompt(2), Prompt(3)}},
      {"a medium without sums offered for medium 2",
       {{VolumeName(2), volumes[1]}},
       {1, 4, 2, 3},
       {Prompt(1), Prompt(2), not_this(2), Prompt(2), Prompt(3)}},
      {"a changed byte in volume 1",
       Flipped(a[0], VolumeName(1), 999),
       {4, 1, 2, 3},
       {Prompt(1), damaged(1, differs, VolumeName(1)), Prompt(1), Prompt(2), Prompt(3)}},
      {"a changed byte in volume 2",
       Flipped(a[1], VolumeName(2), 0),
       {1, 4, 2, 3},
       {Prompt(1), Prompt(2), damaged(2, differs, VolumeName(2)), Prompt(2), Prompt(3)}},
      {"a changed byte in the last volume",
       Flipped(a[2], VolumeName(3), 250),
       {1, 2, 4, 3},
       {Prompt(1), Prompt(2), Prompt(3), damaged(3, differs, VolumeName(3)), Prompt(3)}},
      {"a changed byte in the index copy",
       Flipped(a[0], kIndexCopyName, 2),
       {4, 1, 2, 3},
       {Prompt(1), damaged(1, differs, kIndexCopyName), Prompt(1), Prompt(2), Prompt(3)}},
      {"a changed byte in the sums of medium 1",
       Flipped(a[0], SumsName(1), 100),
       {4, 1, 2, 3},
       {Prompt(1), damaged(1, unreadable, SumsName(1)), Prompt(1), Prompt(2), Prompt(3)}},
      {"a changed byte in the sums of medium 2",
       Flipped(a[1], SumsName(2), 30),
       {1, 4, 2, 3},
       {Prompt(1), Prompt(2), damaged(2, unreadable, SumsName(2)), Prompt(2), Prompt(3)}},
      {"a volume missing beside its sums",
       {{SumsName(2), a[1].at(SumsName(2))}},
       {1, 4, 2, 3},
       {Prompt(1), Prompt(2), damaged(2, "brak pliku", VolumeName(2)), Prompt(2), Prompt(3)}},
      {"no other medium after a refusal: the user gives up",
       {},
       {1, 6},
       {Prompt(1), Prompt(2), not_this(2), Prompt(2)},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The order fixes the numbers used in `inserted`: `a` becomes 1 to 3, `bad` 4 and `b` 5 to 7.
    // An unused `bad` is still added as an empty medium, or the numbers of `b` would shift.
    std::vector<Files> media = a;
    media.push_back(row.bad);
    media.insert(media.end(), b.begin(), b.end());
    DisketteRead r(media);
    r.ui.on_prompt = r.drives.InsertInTurn(row.inserted);
    SetReading reading;
    EXPECT_EQ(ReadFromDiskettes('A', r.program, r.ui, r.drives, r.fs, &reading), row.result);
    std::vector<std::string> boxes;
    for (const std::string& box : row.boxes) {
      boxes.push_back(Expand(box, r.program, r.drives.Root('A')));
    }
    EXPECT_EQ(r.ui.Boxes(), boxes);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
    if (row.result) {
      // Equal to a read without any refusal: nothing from a refused medium may stay in the staging
      // data, not even when the damage was in its last volume.
      EXPECT_EQ(Snapshot(r.program), restored);
      EXPECT_TRUE(reading.checked);
    }
  }
}

TEST(ReadFromDiskettes, ShowsEachVolumeAndEveryBlock) {
  DisketteRead r({{{kIndexCopy, kIndex}, {"Merolinta.001", kData.substr(0, 2500)}},
                  {{"Merolinta.002", kData.substr(2500)}}});
  r.ui.on_prompt = r.drives.InsertInTurn({1, 2});
  ASSERT_TRUE(r.Read());
  const std::string root = r.drives.Root('A');
  const std::vector<std::string> expected = {Prompt(1),
                                             "message: Nie można sprawdzić kopii, brak pliku sum "
                                             "kontrolnych: " +
                                                 root + "Merolinta-sumy.001",
                                             "progress: 0..3000",
                                             "status: Kopiowanie pliku: " + root + "Merolinta.001",
                                             Prompt(2),
                                             "status: Kopiowanie pliku: " + root + "Merolinta.002",
                                             "status: "};
  EXPECT_EQ(r.ui.calls, expected);
  // Blocks start afresh with each volume while the position runs on: the 2500 bytes of volume 1
  // give 2048 and 2500, and the 500 bytes of volume 2 give 3000.
  EXPECT_EQ(r.ui.positions, (std::vector<std::int32_t>{2048, 2500, 3000}));
}

TEST(ReadFromDiskettes, GivesUpAfter255Volumes) {
  // The index asks for one byte and all 255 volumes are empty, so the total is never reached and
  // the limit is what ends the read.
  Files medium = {{kIndexCopy, IndexOf({1})}};
  for (int n = 1; n <= 255; ++n) medium[VolumeName(n)] = "";
  DisketteRead r({medium});
  // Puts the medium in at the first prompt and leaves it there; it holds every volume name, so it
  // can answer the later prompts too.
  r.ui.on_prompt = [&r](const std::string&) {
    if (r.drives.InDrive() == 0) r.drives.Insert(1);
    return true;
  };
  EXPECT_FALSE(r.Read());
  EXPECT_EQ(r.ui.Boxes().size(), 257u);  // the note, 255 prompts and the refusal
  EXPECT_EQ(r.ui.Boxes().back(),
            "message: Na 255 dyskietkach jest mniej danych, niż podaje indeks archiwum.");
  EXPECT_EQ(Snapshot(r.program), Files{});
}

TEST(ReadFromDiskettes, ReadErrorLeavesNoFileOpenAndNoStagingFile) {
  DisketteRead r({{{kIndexCopy, kIndex}, {"Merolinta.001", kData}}});
  r.ui.on_prompt = r.drives.InsertInTurn({1});
  // The fault names the volume, not the index copy, whose name has a '#' before the dot. By then
  // the staging files may exist, and since the error leaves as an exception, closing and removing
  // them has to happen on that path as well.
  r.fs.FailNth(Op::kRead, 1, EIO, "Merolinta.001");
  EXPECT_THROW(r.Read(), IoError);
  EXPECT_EQ(r.fs.OpenFiles(), 0);
  EXPECT_EQ(Snapshot(r.program), Files{});
}

}  // namespace
}  // namespace mero
