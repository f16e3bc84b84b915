// The sets a backup folder keeps, as the restore lists them and restores a chosen one.
// The generations are made as the backup leaves them: each set written by a backup into
// the folder, then moved whole into the folder of generations under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"
#include "common/run/stored_sets.h"
#include "common/run/sums_file.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/list_run.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/generations.h"
#include "tests/support/run_scene.h"
#include "tests/support/system.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunScene;
using test::Snapshot;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// Every file under `dir`, by its path below it.
Files Tree(const std::string& dir) {
  Files files;
  const fs::path top = PathFromUtf8(dir);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    // Where a run's lock is a file (Windows), it is there only while a run holds the folder.
    if (entry.is_regular_file() && entry.path().filename() != "Merolinta.lck") {
      files[Utf8FromPath(fs::relative(entry.path(), top))] = ReadFile(Utf8FromPath(entry.path()));
    }
  }
  return files;
}

std::string WithoutTime(const std::string& line) {
  return std::regex_replace(line, std::regex("czas: [0-9]+ s\\."), "czas: … s.");
}

RestoreRequest Request(const std::string& program, const std::string& folder,
                       const std::string& set, bool confirmed = true) {
  RestoreRequest request;
  request.program_dir = program;
  request.source.folder = folder;
  request.confirmed = confirmed;
  request.set = set;
  return request;
}

// A backup folder with the latest set and three generations: one of an earlier version,
// without sums; one whose sums were damaged; one of another program folder.
struct RestoreSets : ::testing::Test {
  // Backs up the sample program folder `program`, with `table` as its table, into the
  // backup folder; moves the set into the folder of generations under `name`, or under
  // the name its sums give for "", or leaves it the latest for "-". What it backed up
  // goes into `files`.
  std::string BackUp(const std::string& program, const std::string& table, Files& files,
                     std::string name = "") {
    if (!fs::exists(program + "Ferno.db")) WriteSampleProgramDir(program);
    WriteFile(program + "Ferno.db", table);
    files = Snapshot(program);
    EXPECT_TRUE(RunBackup({program, {s.dest}}, s.env, s.ui).done())
        << ::testing::PrintToString(s.ui.calls);
    if (name == "-") return kLatestSetName;
    return test::MoveIntoGenerations(s.dest, name);
  }

  void SetUp() override {
    legacy = BackUp(s.program, "first", first);
    fs::remove(SetFolder(s.dest, legacy) + SumsName(1));
    // Named as the backup that moved it would name it.
    fs::rename(SetFolder(s.dest, legacy), SetFolder(s.dest, "2026-12-16_1200_bez-opisu"));
    legacy = "2026-12-16_1200_bez-opisu";
    damaged = BackUp(s.program, "second table", second);
    WriteFile(SetFolder(s.dest, damaged) + SumsName(1), "Merolinta-sumy 2\nnot sums\n");
    foreign = BackUp(other, "another office's table", foreign_files);
    older = BackUp(s.program, "third table, longer", third);
    BackUp(s.program, "latest table", latest, "-");
    // A folder being made and a stray one are no generations.
    fs::create_directories(SetFolder(s.dest, ".nowa-2026-12-16_2359"));
    fs::create_directories(s.dest + kGenerationsFolder + kSeparator + "stare");
    s.ui = {};
  }

  static std::string HowMuch(const Files& files) {
    std::int64_t bytes = 0;
    for (const auto& [name, content] : files) bytes += static_cast<std::int64_t>(content.size());
    return FilesAndBytes(static_cast<std::int64_t>(files.size()), bytes);
  }

  Files first, second, foreign_files, third, latest;
  RunScene s;
  std::string other = s.root.Sub("inny");
  std::string legacy, damaged, foreign, older;
};

TEST_F(RestoreSets, ListShowsEachSetNewestFirstWithWhatItIsAndWhetherItsSumsCheck) {
  // What an interrupted backup left is said first, and left for the next run.
  WriteFile(s.dest + kFirstVolumeName + std::string(".tmp"), "a backup's leftover");
  ASSERT_TRUE(RunList(Request(s.program, s.dest, ""), false, s.env, s.ui).done());
  EXPECT_TRUE(fs::exists(s.dest + kFirstVolumeName + std::string(".tmp")));
  const std::vector<std::string> want = {
      "message: " + restore_msg::WillRemoveText("Merolinta.001.tmp", s.dest),
      "message: Kopie w folderze " + s.dest +
          ", od najnowszej (sprawdzone sumy i długości plików; każdy bajt sprawdza --list "
          "--check); nazwę podaj w --set:",
      "message: najnowsza - 2026-12-16 15:34, z foldera " + s.program +
          " (komputer stanowisko-1), " + HowMuch(latest) +
          " - sumy kontrolne zgodne (długości "
          "plików)",
      "message: " + older + " - 2026-12-16 15:33, z foldera " + s.program +
          " (komputer stanowisko-1), " + HowMuch(third) +
          " - sumy kontrolne zgodne (długości "
          "plików)",
      "message: " + foreign + " - 2026-12-16 15:32, z foldera " + other +
          " (komputer stanowisko-1), " + HowMuch(foreign_files) +
          ", uwaga: z innego foldera programu niż " + s.program +
          " - sumy kontrolne zgodne (długości plików)",
      "message: " + damaged +
          " - bez opisu - USZKODZONA: "
          "Uszkodzony plik sum kontrolnych: Merolinta-sumy.001",
      "message: " + legacy +
          " - bez opisu (kopia zapisana przez starszą wersję programu) - bez sum kontrolnych: "
          "nie można jej sprawdzić",
  };
  EXPECT_EQ(s.ui.Shown(), want);
  EXPECT_EQ(s.fs.OpenFiles(), 0);
}

// The quick look compares lengths only; reading every byte finds a changed one.
TEST_F(RestoreSets, EveryByteIsReadOnlyWhenAsked) {
  std::string volume = ReadFile(SetFolder(s.dest, older) + kFirstVolumeName);
  volume[0] ^= 1;
  WriteFile(SetFolder(s.dest, older) + kFirstVolumeName, volume);
  const auto verdicts = [&](bool every_byte) {
    std::vector<std::string> got;
    for (const StoredSet& set : ListStoredSets(s.fs, s.dest, every_byte)) {
      got.push_back(set.name + ": " + std::to_string(static_cast<int>(set.verdict)) + " " +
                    set.problem);
    }
    return got;
  };
  const std::vector<std::string> quick = verdicts(false);
  const std::vector<std::string> full = verdicts(true);
  ASSERT_EQ(quick.size(), 5u);
  ASSERT_EQ(full.size(), 5u);
  EXPECT_EQ(quick[1], older + ": 0 ");
  EXPECT_EQ(full[0], "najnowsza: 1 ");
  EXPECT_EQ(full[1], older + ": 4 inna zawartość pliku Merolinta.001");
  EXPECT_EQ(full[2], foreign + ": 1 ");
}

TEST_F(RestoreSets, AnOlderSetRestoresByteForByteAndItsFolderStaysAsItWas) {
  const Files before = Tree(s.dest);
  const std::string target = s.root.Sub("odtworzony");
  fs::create_directories(target);
  WriteFile(target + "Ferno.db", "current");
  const RunOutcome outcome = RunRestore(Request(target, s.dest, older), s.env, s.ui);
  EXPECT_TRUE(outcome.done()) << s.ui.Story().back();
  EXPECT_EQ(outcome.folder, s.dest);
  EXPECT_EQ(Snapshot(target), third);
  EXPECT_EQ(Tree(s.dest), before) << "nothing is written into the backup folder";
  ASSERT_EQ(s.ui.outcomes.size(), 1u);
  EXPECT_EQ(WithoutTime(s.ui.outcomes[0]),
            "Odtworzono dane w folderze " + target + " z kopii z 2026-12-16 15:33 (" +
                kGenerationsFolder + kSeparator + older + ") w folderze " + s.dest + ": " +
                HowMuch(third) +
                ", czas: … s. Odtwarzanie można cofnąć poleceniem Odtworz --undo (w oknie: "
                "„Cofnij odtworzenie”); zastąpione pliki czekają w folderze " +
                target + "Przed odtworzeniem" + kSeparator + "2026-12-16_1535.");

  // The legacy one too, after its note; the latest by its name as by default.
  s.ui = {};
  EXPECT_TRUE(RunRestore(Request(target, s.dest, legacy), s.env, s.ui).done());
  EXPECT_EQ(Snapshot(target), first);
  s.ui = {};
  EXPECT_TRUE(RunRestore(Request(target, s.dest, kLatestSetName), s.env, s.ui).done());
  EXPECT_EQ(Snapshot(target), latest);
  ASSERT_EQ(s.ui.outcomes.size(), 1u);
  EXPECT_NE(s.ui.outcomes[0].find(" z kopii z 2026-12-16 15:34 w folderze " + s.dest + ": "),
            std::string::npos)
      << s.ui.outcomes[0];
  EXPECT_EQ(Tree(s.dest), before);
}

// The backup folder is the one held, settled and cleaned, never the set's own folder:
// another run holding the backup folder stops the restore of a generation at once, and
// a backup's leftovers go from the backup folder while the generation keeps every file.
TEST_F(RestoreSets, TheBackupFolderIsHeldAndCleanedTheGenerationOnlyRead) {
  const std::string target = s.root.Sub("odtworzony");
  const std::string set_dir = SetFolder(s.dest, older);
  {
    test::FolderHeldElsewhere held(s.dest);
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(RunRestore(Request(target, s.dest, older), s.env, s.ui).done());
    EXPECT_EQ(s.ui.Boxes(),
              std::vector<std::string>{"message: " + std::string(kTransferBusy) + s.dest});
    EXPECT_TRUE(Snapshot(target).empty());
  }
  WriteFile(s.dest + kFirstVolumeName + std::string(".tmp"), "a backup's leftover");
  WriteFile(set_dir + kFirstVolumeName + std::string(".tmp"), "not a working file here");
  const Files generation = Snapshot(set_dir);
  s.ui = {};
  EXPECT_TRUE(RunRestore(Request(target, s.dest, older), s.env, s.ui).done());
  EXPECT_EQ(Snapshot(target), third);
  EXPECT_FALSE(fs::exists(s.dest + kFirstVolumeName + std::string(".tmp")));
  EXPECT_EQ(Snapshot(set_dir), generation);
}

// A name that is no set's is refused before anything: no lock, no recovery, no question,
// nothing of the program folder touched.
TEST_F(RestoreSets, ANameThatIsNoSetIsRefusedBeforeAnything) {
  struct Row {
    const char* name;
    std::string set;
    std::string said;
  };
  const std::string hint = " Kopie zapisane w folderze wymienia: Odtworz --list --folder " + s.dest;
  const std::vector<Row> rows = {
      {.name = "not a name",
       .set = "2026-12-16",
       .said = "Niepoprawna nazwa kopii: 2026-12-16 (podaj najnowsza albo nazwę w postaci "
               "RRRR-MM-DD_GGMM)." +
               hint},
      {.name = "a folder being made",
       .set = ".nowa-2026-12-16_2359",
       .said = "Niepoprawna nazwa kopii: .nowa-2026-12-16_2359 (podaj najnowsza albo nazwę w "
               "postaci RRRR-MM-DD_GGMM)." +
               hint},
      {.name = "climbing out",
       .set = "../kopia",
       .said = "Niepoprawna nazwa kopii: ../kopia (podaj najnowsza albo nazwę w postaci "
               "RRRR-MM-DD_GGMM)." +
               hint},
      {.name = "not there",
       .set = "2026-12-16_0000",
       .said = "W folderze " + s.dest + " nie ma kopii 2026-12-16_0000 (Poprzednie" + kSeparator +
               "2026-12-16_0000)." + hint},
  };
  const Files program = Snapshot(s.program);
  const Files before = Tree(s.dest);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool check : {false, true}) {
      s.ui = {};
      const RestoreRequest request = Request(s.program, s.dest, row.set, false);
      EXPECT_FALSE(
          (check ? RunCheck(request, s.env, s.ui) : RunRestore(request, s.env, s.ui)).done());
      ASSERT_FALSE(s.ui.calls.empty());
      EXPECT_EQ(s.ui.calls[0], "message: " + row.said);
      EXPECT_EQ(std::count(s.ui.calls.begin(), s.ui.calls.end(), "run: started"), 0);
    }
  }
  EXPECT_EQ(Snapshot(s.program), program);
  EXPECT_EQ(Tree(s.dest), before);
}

// The command line: the listing on standard output, a folder without a set, the options
// that do not go together.
TEST_F(RestoreSets, CommandLine) {
  const test::Outcome listed = test::RunProgram(ODTWORZ_EXE, {"--list", "--folder", s.dest});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 6) << listed.out;
  EXPECT_NE(listed.out.find("\nnajnowsza - 2026-12-16 15:34"), std::string::npos) << listed.out;

  const std::string empty = s.root.Sub("pusty");
  fs::create_directories(empty);
  const test::Outcome none = test::RunProgram(ODTWORZ_EXE, {"--list", "--folder", empty});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "W folderze " + empty + " nie ma żadnej kopii danych.\n");

  const std::string target = s.root.Sub("odtworzony");
  fs::create_directories(target);
  const test::Outcome restored = test::RunProgram(
      ODTWORZ_EXE, {"--program-dir", target, "--folder", s.dest, "--set", older, "--yes"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(Snapshot(target), third);

  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list", "--drive", "A"},
                                               {"--set", older, "--drive", "A"},
                                               {"--list", "--yes", "--folder", s.dest},
                                               {"--list", "--set", older, "--folder", s.dest},
                                               {"--set=", "--folder", s.dest}}) {
    EXPECT_EQ(test::RunProgram(ODTWORZ_EXE, args).code, 2) << args[0] << " " << args[1];
  }
}

}  // namespace
}  // namespace mero
