#include "backup/core/backup_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/ui/messages.h"
#include "scripts/sample_set.h"
#include "tests/support/run_scene.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;
using test::RunScene;
using test::Snapshot;

const char* const kBusy = "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";

struct Row {
  const char* name;
  bool sample;                                    // the program folder holds the set
  std::optional<std::string> folder;              // "@dest" is the destination, "@bare"
                                                  // the same without its separator
  std::function<void(FaultyFileSystem&)> faults;  // none: the run goes through
  std::vector<std::string> story;                 // "@prog" and "@dest" stand for the folders
  RunOutcome outcome;                             // its folder with "@dest" expanded
  std::string said;  // the outcome line, then " | " and the error it follows
  bool raises = false;
};

// The time a run took is the one figure a test cannot know.
std::string WithoutTime(const std::string& line) {
  return std::regex_replace(line, std::regex("czas: [0-9]+ s\\."), "czas: … s.");
}

const std::string kNotWritten = "Archiwizacja przerwana. Nic nie zostało zmienione.";

TEST(BackupRun, ChecksTheFolderThenPacksAndWritesAndSaysHowItEnded) {
  const std::string success = "message: Archiwizacja danych zakończyła się pomyślnie";
  // The scene's folders are on one disk.
  const std::string saved = std::string("Kopia zapisana w folderze @dest: @set, czas: … s.") +
                            backup_msg::kOnTheProgramDisk;
  const std::vector<Row> rows = {
      {"folder, success",
       true,
       "@dest",
       nullptr,
       {"run: started", "progress: shown", success, "progress: hidden", "run: ended"},
       {RunEnd::kDone, "@dest", true},
       saved},
      {"folder typed without its separator",
       true,
       "@bare",
       nullptr,
       {"run: started", "progress: shown", success, "progress: hidden", "run: ended"},
       {RunEnd::kDone, "@dest", true},
       saved},
      {"empty folder",
       true,
       "",
       nullptr,
       {"run: started", "message: Folder docelowy musi być podany.", "run: ended"},
       {RunEnd::kRefused, "", false},
       kNotWritten + " | Folder docelowy musi być podany."},
      {"folder missing: named",
       true,
       "@destbrak",
       nullptr,
       {"run: started",
        "message: Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub "
        "wybierz inny folder.",
        "run: ended"},
       {RunEnd::kRefused, "@destbrak@sep", false},
       kNotWritten +
           " | Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub wybierz "
           "inny folder."},
      {"a folder with none of the set: the folder is still remembered",
       false,
       "@dest",
       nullptr,
       {"run: started",
        "message: Brak pliku: @progMerolinta.exe - w tym folderze nie ma żadnego z 63 plików "
        "programu Merolinta. Czy to na pewno folder programu?",
        "progress: hidden", "run: ended"},
       {RunEnd::kRefused, "@dest", true},
       kNotWritten +
           " | Brak pliku: @progMerolinta.exe - w tym folderze nie ma żadnego z 63 plików "
           "programu Merolinta. Czy to na pewno folder programu?"},
      {"diskettes, drive never ready: the retry's No says the run stopped",
       true,
       std::nullopt,
       nullptr,
       {"run: started", "progress: shown", "prompt: Włóż dyskietkę do stacji dysków A:",
        "ask: Brak gotowości stacji: A - powtórzyć?", "progress: hidden", "run: ended"},
       {RunEnd::kFailed, "", false},
       "Archiwizacja przerwana. Folder programu pozostał bez zmian; dyskietki zapisane w tym "
       "przebiegu nie tworzą pełnej kopii. | Brak gotowości stacji: A"},
      {"read error while packing: the bar stays, the run still ends",
       true,
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); },
       {"run: started", "progress: shown", "run: ended"},
       {},
       "",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScene s;
    if (row.sample) WriteSampleProgramDir(s.program, 4096);
    if (row.faults) row.faults(s.fs);
    s.ui.Answer({false});
    const BackupRequest request{s.program, s.At(row.folder)};
    RunOutcome outcome;
    if (row.raises) {
      EXPECT_THROW(RunBackup(request, s.env, s.ui), IoError);
      // The window's status bar shows the error, not the file last copied.
      EXPECT_EQ(s.ui.status.rfind("Błąd wejścia/wyjścia (błąd urządzenia): ", 0), 0u);
    } else {
      outcome = RunBackup(request, s.env, s.ui);
    }
    s.Expect(outcome, row.outcome, row.story);
    if (row.said.empty()) {
      EXPECT_TRUE(s.ui.outcomes.empty());
    } else {
      // The count and bytes of the set as the program folder holds it.
      std::int64_t bytes = 0;
      for (const auto& [name, content] : Snapshot(s.program)) {
        bytes += static_cast<std::int64_t>(content.size());
      }
      const std::string said =
          std::regex_replace(row.said, std::regex("@set"), FilesAndBytes(63, bytes));
      ASSERT_EQ(s.ui.outcomes.size(), 1u);
      EXPECT_EQ(WithoutTime(s.ui.outcomes[0]), test::Expand(said, s.program, s.dest));
    }
  }
}

// No room: the user hears where, how much the backup needs there, and that the earlier
// backup is intact.
// Folder or media, the set's sums say when, where and by what it was made, and how much
// it holds.
TEST(BackupRun, TheSetSaysWhatItIs) {
  for (const bool to_folder : {true, false}) {
    SCOPED_TRACE(to_folder ? "folder" : "media");
    RunScene s;
    WriteSampleProgramDir(s.program, 3000);
    s.machine.offset_minutes = -90;
    s.drives.Insert(s.drives.AddMedium());
    const BackupRequest request{
        s.program, s.At(to_folder ? std::optional<std::string>("@dest") : std::nullopt)};
    ASSERT_TRUE(RunBackup(request, s.env, s.ui).done());
    const std::string sums_path = (to_folder ? s.dest : s.drives.Root('A')) + SumsName(1);
    const auto sums = DecodeSums(test::ReadFile(sums_path));
    ASSERT_TRUE(sums && sums->info);
    std::int64_t bytes = 0;
    for (const auto& [name, content] : Snapshot(s.program)) {
      bytes += static_cast<std::int64_t>(content.size());
    }
    EXPECT_EQ(*sums->info, (SetInfo{.made = TestMachineClock::kStart,
                                    .utc_offset_minutes = -90,
                                    .source = s.program,
                                    .source_resolved = s.program,
                                    .machine = "stanowisko-1",
                                    .program = "Zabezpiecz",
                                    .version = "4.0",
                                    .files = 63,
                                    .bytes = bytes}));
  }
}

TEST(BackupRun, NoRoomSaysWhereHowMuchAndThatTheEarlierSetIsIntact) {
  const struct {
    const char* label;
    std::optional<std::string> folder;  // none: drive A
    std::function<void(FaultyFileSystem&)> faults;
    std::string error;     // the error box, or the last message, with "@prog" and "@dest"
    std::string advice;    // what follows it
    bool earlier = false;  // the destination holds a set of an earlier backup
  } rows[] = {
      // Only the media's packing writes into the program folder: a folder backup packs
      // straight into the destination.
      {"the program folder's disk fills while packing for the media", std::nullopt,
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(1000, "Merolinta.000"); },
       "Błąd wejścia/wyjścia (brak miejsca na nośniku): @progMerolinta.000",
       "W folderze programu @prog zabrakło miejsca na pliki robocze (potrzeba około @need kB "
       "wolnego miejsca). Zwolnij miejsce na tym dysku i uruchom archiwizację ponownie. "
       "Wcześniejsza kopia nie została zmieniona."},
      {"the destination has room for one set, not two", "@dest",
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(100, ".tmp"); },
       "Błąd zapisu do pliku: @destMerolinta.001 (brak miejsca na nośniku)",
       "W folderze @dest zabrakło miejsca na nową kopię (@all). Nowa kopia jest zapisywana "
       "obok wcześniejszej i zastępuje ją dopiero po sprawdzeniu, więc folder musi pomieścić "
       "obie naraz. Wcześniejsza kopia pozostała nienaruszona. Zwolnij miejsce albo wybierz "
       "inny folder.",
       true},
      {"the destination has no room for the first set", "@dest",
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(100, ".tmp"); },
       "Błąd zapisu do pliku: @destMerolinta.001 (brak miejsca na nośniku)",
       "W folderze @dest zabrakło miejsca na nową kopię (@all). Zwolnij miejsce albo wybierz "
       "inny folder."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RunScene s;
    WriteSampleProgramDir(s.program, 6000);
    const BackupRequest request{s.program, s.At(row.folder)};
    if (row.earlier) {
      ASSERT_TRUE(RunBackup(request, s.env, s.ui).done());
    }
    s.ui = {};
    row.faults(s.fs);
    std::string error;
    try {
      const RunOutcome outcome = RunBackup(request, s.env, s.ui);
      EXPECT_FALSE(outcome.done());
      EXPECT_TRUE(outcome.no_room);
      const auto boxes = s.ui.Boxes();
      ASSERT_GE(boxes.size(), 2u);
      error = boxes[boxes.size() - 2].substr(9) + "\n" + boxes.back().substr(9);
    } catch (const IoError& e) {
      error = DescribeIoError(e);
    }
    // The destination must hold the whole new set: its index, data and sums, which say
    // what the set is.
    SetInfo info{.source = s.program,
                 .source_resolved = s.program,
                 .machine = "stanowisko-1",
                 .program = "Zabezpiecz",
                 .version = kVersionNumber};
    std::int64_t all = 63 * static_cast<std::int64_t>(kRecordSize) +
                       static_cast<std::int64_t>(SumsLength(1, 63, info));
    for (const auto& [name, content] : Snapshot(s.program)) {
      all += static_cast<std::int64_t>(content.size());
    }
    const std::string advice = std::regex_replace(row.advice, std::regex("@all"), ShortSize(all));
    // The program folder's figure depends on the sample; that there is one is what counts.
    EXPECT_EQ(std::regex_replace(error, std::regex("około [0-9]+,[0-9] kB"), "około @need kB"),
              test::Expand(row.error + "\n" + advice, s.program, s.dest));
  }
}

// A backup refused, failed or stopped partway leaves the program folder and the earlier
// set as they were: no staging pair, no new file beside the set, none set aside.
TEST(BackupRun, LeavesTheFoldersAsItFoundThemWhenItFails) {
  const struct {
    const char* label;
    std::function<void(FaultyFileSystem&)> faults;
    bool raises;
  } rows[] = {
      {"the new volume cannot be flushed",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kSync, 1, EIO, "Merolinta.001.tmp"); }, true},
      {"the new volume does not read back",
       [](FaultyFileSystem& fs) { fs.CorruptReadBack("Merolinta.001.tmp"); }, false},
      {"the destination fills", [](FaultyFileSystem& fs) { fs.NoSpaceAfter(100, ".tmp"); }, false},
      {"a read of a file of the set fails",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); }, true},
      {"the new index cannot be put in place",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 4, EIO); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RunScene s;
    WriteSampleProgramDir(s.program, 4096);
    const BackupRequest request{s.program, s.At("@dest")};
    ASSERT_TRUE(RunBackup(request, s.env, s.ui).done());
    WriteSampleProgramDir(s.program, 6000);
    const auto files = Snapshot(s.program);
    const auto set = Snapshot(s.dest);

    row.faults(s.fs);
    if (row.raises) {
      EXPECT_THROW(RunBackup(request, s.env, s.ui), IoError);
    } else {
      EXPECT_FALSE(RunBackup(request, s.env, s.ui).done());
    }
    EXPECT_EQ(Snapshot(s.program), files);
    EXPECT_EQ(Snapshot(s.dest), set);
    EXPECT_EQ(s.fs.OpenFiles(), 0);
  }
}

// Another run holding the program folder stops this one before anything is touched.
TEST(BackupRun, StopsWhileAnotherRunHoldsTheProgramFolder) {
  RunScene s;
  WriteSampleProgramDir(s.program, 4096);
  const auto before = Snapshot(s.program);
  const test::FolderHeldElsewhere other(s.program);
  ASSERT_TRUE(other.held());
  const RunOutcome outcome = RunBackup({s.program, s.At("@dest")}, s.env, s.ui);
  s.Expect(outcome, {.end = RunEnd::kRefused, .folder = ""}, {std::string("message: ") + kBusy});
  EXPECT_EQ(Snapshot(s.program), before);
  EXPECT_TRUE(Snapshot(s.dest).empty());
}

// A copy in the program folder is lost with the records it should protect: refused
// however the folder is named, before anything is written. One inside it, or elsewhere
// on its disk, is made, and the outcome says what it does not survive.
TEST(BackupRun, NeverWritesIntoTheProgramFolderItself) {
  namespace fs = std::filesystem;
  const std::string sep(1, kSeparator);
  struct Spelling {
    const char* name;
    std::function<std::string(const RunScene&)> folder;
  };
  std::vector<Spelling> refused = {
      {"the program folder", [](const RunScene& s) { return s.program; }},
      {"without its separator",
       [](const RunScene& s) { return s.program.substr(0, s.program.size() - 1); }},
      {"with separators doubled", [sep](const RunScene& s) { return s.program + sep + sep; }},
      {"through . and ..",
       [sep](const RunScene& s) { return s.program + "." + sep + ".." + sep + "program" + sep; }},
      {"through a link",
       [](const RunScene& s) {
         const std::string link = s.root.path() + "link";
         std::error_code error;
         fs::create_directory_symlink(s.program, link, error);
         return error ? std::string() : link;
       }},
  };
#ifdef _WIN32
  refused.push_back({"in another case", [](const RunScene& s) {
                       std::string upper = s.program;
                       for (char& c : upper) c = static_cast<char>(std::toupper(c));
                       return upper;
                     }});
#endif
  for (const auto& spelling : refused) {
    SCOPED_TRACE(spelling.name);
    RunScene s;
    WriteSampleProgramDir(s.program, 4096);
    const std::string folder = spelling.folder(s);
    if (folder.empty()) continue;  // no links here
    const auto before = test::FolderTree(s.root.path());
    const RunOutcome outcome = RunBackup({s.program, Location{folder, 'A'}}, s.env, s.ui);
    EXPECT_FALSE(outcome.done());
    EXPECT_EQ(outcome.end, RunEnd::kRefused);
    EXPECT_EQ(s.ui.Boxes(),
              std::vector<std::string>{"message: " + std::string(backup_msg::kIntoProgramFolder) +
                                       WithTrailingSeparator(folder) +
                                       backup_msg::kIntoProgramFolderNext});
    EXPECT_EQ(test::FolderTree(s.root.path()), before);
  }

  RunScene s;
  WriteSampleProgramDir(s.program, 4096);
  const std::string inside = s.program + "Kopie" + sep;
  fs::create_directory(inside);
  const RunOutcome outcome = RunBackup({s.program, Location{inside, 'A'}}, s.env, s.ui);
  EXPECT_TRUE(outcome.done());
  ASSERT_EQ(s.ui.outcomes.size(), 1u);
  EXPECT_TRUE(s.ui.outcomes[0].ends_with(backup_msg::kOnTheProgramDisk)) << s.ui.outcomes[0];
  EXPECT_TRUE(fs::exists(inside + kIndexCopyName));
}

}  // namespace
}  // namespace mero
