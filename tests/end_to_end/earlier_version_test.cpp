// A set the earlier version wrote into a folder that held a set of ours: that version
// writes no sums, so our sums file stays beside its index and volume. The restore tells
// such a set from damage and restores it unchecked when the user agrees; a set of ours
// whose index or volume alone changed stays refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/platform/env.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// The transfer set of `files` in folder `dir` as a writer of the format that is not this
// program writes it, from the format's description alone: 28-byte records (the name's
// length, its characters, zeros up to 24 bytes, the size in four little-endian bytes)
// and one volume with the contents in their order. No sums.
void WriteSetAsAnotherWriter(const std::string& dir, const Files& files) {
  std::string index;
  std::string volume;
  for (const auto& [name, bytes] : files) {
    std::string record(28, '\0');
    record[0] = static_cast<char>(name.size());
    name.copy(record.data() + 1, name.size());
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) record[24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    index += record;
    volume += bytes;
  }
  WriteFile(dir + "Merolinta#.001", index);
  WriteFile(dir + "Merolinta.001", volume);
}

// Makes the file at `path` an hour older, as a sums file left by a backup made before.
void AgeByAnHour(const std::string& path) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

// Flips one bit of the byte at `at` of the file at `path`, keeping its time.
void Flip(const std::string& path, std::size_t at) {
  const auto time = fs::last_write_time(path);
  std::string bytes = ReadFile(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  WriteFile(path, bytes);
  fs::last_write_time(path, time);
}

struct EarlierVersion : ::testing::Test {
  void SetUp() override {
    WriteSampleProgramDir(ours, 200 * 1024);
    WriteSampleProgramDir(other, 150 * 1024);
    WriteFile(other + "Ferno.db", "the other office's table");
    other_files = Snapshot(other);
    ASSERT_EQ(test::RunProgram(ZABEZPIECZ_EXE, {"--program-dir", ours, "--folder", k}).code, 0);
    AgeByAnHour(k + "Merolinta-sumy.001");
  }

  TempDir root;
  std::string ours = root.Sub("nasz");
  std::string other = root.Sub("inny");
  std::string k = root.Sub("k");
  std::string restored = root.Sub("odtworzony");
  Files other_files;
};

const char* const kEarlierLead = " zapisała prawdopodobnie wcześniejsza wersja programu, która nie";

TEST_F(EarlierVersion, TheCommandLineToldFromDamageRestoresItWithItsFlag) {
  struct Row {
    const char* label;
    std::function<void(EarlierVersion&)> change;
    std::vector<std::string> flags;
    int code;
    std::string err;  // "@k" for the folder; the start of what is said
    bool restored_other;
  };
  const std::string earlier =
      "Kopię w folderze @k zapisała prawdopodobnie wcześniejsza wersja programu, która nie "
      "zapisuje sum kontrolnych: indeks i plik danych zgadzają się ze sobą, a plik sum "
      "kontrolnych @kMerolinta-sumy.001 jest starszy od nich i opisuje inną kopię.";
  const Row rows[] = {
      {"an earlier version's set over ours, without the flag",
       [](EarlierVersion& t) { WriteSetAsAnotherWriter(t.k, t.other_files); },
       {},
       1,
       earlier + " Aby odtworzyć ją bez sprawdzania sum kontrolnych, uruchom program ponownie z "
                 "opcją --without-sums.\n"
                 // Its sums do not describe it: the restore points to any other set that is whole.
                 "W folderze @k nie ma innej całej kopii danych.\n"
                 "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.\n",
       false},
      {"an earlier version's set over ours, with --without-sums",
       [](EarlierVersion& t) { WriteSetAsAnotherWriter(t.k, t.other_files); },
       {"--without-sums"},
       0,
       earlier + " Kopia zostanie odczytana bez sprawdzania sum kontrolnych.\n"
                 "Odtworzenie danych zakończyło się pomyślnie.\n",
       true},
      {"an earlier version's set that names a file outside the backup set",
       [](EarlierVersion& t) {
         Files files = t.other_files;
         files["wtyczka.dll"] = "code";
         WriteSetAsAnotherWriter(t.k, files);
       },
       {"--without-sums"},
       1,
       earlier + " Kopia zostanie odczytana bez sprawdzania sum kontrolnych.\n" +
           restore_msg::OutsideBackupSetText("wtyczka.dll", "@kMerolinta#.001") + "\n",
       false},
      {"our set whose index alone changed, in bytes no reader looks at",
       [](EarlierVersion& t) { Flip(t.k + "Merolinta#.001", 20); },
       {"--without-sums"},
       1,
       "Suma kontrolna się nie zgadza, plik jest uszkodzony: @kMerolinta#.001\n",
       false},
      {"our set whose volume alone changed",
       [](EarlierVersion& t) { Flip(t.k + "Merolinta.001", 1000); },
       {"--without-sums"},
       1,
       "Suma kontrolna się nie zgadza, plik jest uszkodzony: @kMerolinta.001\n",
       false},
      {"another writer's set whose volume holds more than its index lists",
       [](EarlierVersion& t) {
         WriteSetAsAnotherWriter(t.k, t.other_files);
         WriteFile(t.k + "Merolinta.001", ReadFile(t.k + "Merolinta.001") + "more");
       },
       {"--without-sums"},
       1,
       "Suma kontrolna się nie zgadza, plik jest uszkodzony: @kMerolinta#.001\n",
       false},
      {"a set without sums whose volume holds more than its index lists",
       [](EarlierVersion& t) {
         WriteSetAsAnotherWriter(t.k, t.other_files);
         fs::remove(t.k + "Merolinta-sumy.001");
         WriteFile(t.k + "Merolinta.001", ReadFile(t.k + "Merolinta.001") + "more");
       },
       {},
       1,
       "Nie można sprawdzić kopii, brak pliku sum kontrolnych: @kMerolinta-sumy.001\n"
       "Plik jest dłuższy, niż podaje indeks archiwum (niepełna kopia albo część innej kopii): "
       "@kMerolinta.001\n",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EarlierVersion& t = *this;
    for (const std::string& dir : {k, restored}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
    ASSERT_EQ(test::RunProgram(ZABEZPIECZ_EXE, {"--program-dir", ours, "--folder", k}).code, 0);
    AgeByAnHour(k + "Merolinta-sumy.001");
    row.change(t);
    std::vector<std::string> args = {"--program-dir", restored, "--folder", k, "--yes"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());
    const test::Outcome got = test::RunProgram(ODTWORZ_EXE, args);
    EXPECT_EQ(got.code, row.code) << got.err;
    std::string err = row.err;
    for (std::size_t at; (at = err.find("@k")) != std::string::npos;) err.replace(at, 2, k);
    EXPECT_EQ(got.err.substr(0, err.size()), err);
    EXPECT_EQ(Snapshot(restored), row.restored_other ? other_files : Files{});
  }
}

// The window asks; Yes restores the earlier version's set unchecked, No changes nothing.
TEST_F(EarlierVersion, TheWindowAsks) {
  WriteSetAsAnotherWriter(k, other_files);
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Tak" : "Nie");
    fs::remove_all(restored);
    fs::create_directories(restored);
    test::FakeDrives drives(root.Sub(yes ? "drives-yes" : "drives-no"));
    TestMachineClock machine;
    Env env{FileSystem::Default(), drives, machine};
    test::FakeUi ui;
    ui.Answer({yes});
    RestoreRequest request;
    request.program_dir = restored;
    request.source.folder = k;
    request.confirmed = true;
    EXPECT_EQ(RunRestore(request, env, ui).done(), yes);
    std::vector<std::string> asked;
    for (const auto& box : ui.Boxes()) {
      if (box.rfind("ask: ", 0) == 0) asked.push_back(box);
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(kEarlierLead), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("Odtworzyć ją bez sprawdzania sum kontrolnych?"), std::string::npos);
    EXPECT_EQ(Snapshot(restored), yes ? other_files : Files{});
  }
}

// The same on a medium: an earlier version's set in one volume over the first medium of
// ours is told from damage and read as the user says.
TEST_F(EarlierVersion, OnAMediumAsInAFolder) {
  const struct {
    const char* label;
    WithoutSums policy;
    std::vector<bool> answers;
    bool restored;
    std::string said;  // the box about the set, "@a" for the drive's root
  } rows[] = {
      {"refused without the flag",
       WithoutSums::kRefuse,
       {},
       false,
       "message: Kopię na dyskietce w stacji A zapisała prawdopodobnie wcześniejsza wersja "
       "programu, która nie zapisuje sum kontrolnych: indeks i plik danych zgadzają się ze "
       "sobą, a plik sum kontrolnych @aMerolinta-sumy.001 jest starszy od nich i opisuje inną "
       "kopię. Aby odtworzyć ją bez sprawdzania sum kontrolnych, uruchom program ponownie z "
       "opcją --without-sums."},
      {"read with the flag",
       WithoutSums::kAllow,
       {},
       true,
       "message: Kopię na dyskietce w stacji A zapisała prawdopodobnie wcześniejsza wersja "
       "programu, która nie zapisuje sum kontrolnych: indeks i plik danych zgadzają się ze "
       "sobą, a plik sum kontrolnych @aMerolinta-sumy.001 jest starszy od nich i opisuje inną "
       "kopię. Kopia zostanie odczytana bez sprawdzania sum kontrolnych."},
      {"asked, Yes",
       WithoutSums::kAsk,
       {true},
       true,
       "ask: Kopię na dyskietce w stacji A zapisała prawdopodobnie wcześniejsza wersja "
       "programu, która nie zapisuje sum kontrolnych: indeks i plik danych zgadzają się ze "
       "sobą, a plik sum kontrolnych @aMerolinta-sumy.001 jest starszy od nich i opisuje inną "
       "kopię. Odtworzyć ją bez sprawdzania sum kontrolnych?"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(restored);
    fs::create_directories(restored);
    test::FakeDrives drives(root.Sub(std::string("media-") + row.label));
    drives.AddMedium();
    TestMachineClock machine;
    Env env{FileSystem::Default(), drives, machine};
    test::FakeUi ui;
    ui.on_prompt = drives.InsertInTurn({1, 1});
    RunOutcome backed_up = RunBackup({ours, {std::nullopt, 'A'}}, env, ui);
    ASSERT_TRUE(backed_up.done()) << ::testing::PrintToString(ui.calls);
    drives.Insert(0);
    const std::string medium = drives.MediumPath(1);
    AgeByAnHour(medium + "Merolinta-sumy.001");
    WriteSetAsAnotherWriter(medium, other_files);
    ui = {};
    for (const bool answer : row.answers) ui.Answer({answer});
    ui.on_prompt = drives.InsertInTurn({1});
    RestoreRequest request;
    request.program_dir = restored;
    request.source.drive = 'A';
    request.confirmed = true;
    request.without_sums = row.policy;
    EXPECT_EQ(RunRestore(request, env, ui).done(), row.restored);
    std::string said = row.said;
    said.replace(said.find("@a"), 2, drives.Root('A'));
    const auto boxes = ui.Boxes();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), said), boxes.end())
        << ::testing::PrintToString(boxes);
    EXPECT_EQ(Snapshot(restored), row.restored ? other_files : Files{});
  }
}

}  // namespace
}  // namespace mero
