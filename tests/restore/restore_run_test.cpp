/*
 * Drives whole restores and checks against a throwaway scene: a program folder, a backup folder,
 * scripted answers and a file system that can be told to fail. A test lays out the folders, then
 * adds the damage or fault it needs, runs RunRestore or RunCheck once, and compares the recorded
 * boxes, the outcome and the files left on disk. Snapshots that have to stay equal are taken after
 * the arranging and before the run. A restore must leave the program folder either wholly replaced
 * or exactly as it was, while a check must change nothing. Expected texts hold placeholders such
 * as @prog and @dest, which become the scene's real paths before they are compared.
 */
#include "restore/core/restore_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "tests/support/run_scene.h"
#include "tests/support/set_sums.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;
using test::RunScene;
using test::Snapshot;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// Both sets use the same names, so a restore replaces files and adds none. The contents differ in
// length as well: 15 and 13 bytes here, 21 and 9 in kBackedUp, whose sum is the 30 bytes quoted in
// the expected messages. The map sorts by name, so Ferno.db comes before Merolinta.exe wherever
// the files are walked.
const Files kCurrent = {{"Merolinta.exe", "current program"}, {"Ferno.db", "current table"}};
const Files kBackedUp = {{"Merolinta.exe", "program of the backup"}, {"Ferno.db", "its table"}};

// The transfer set of a one-volume backup of `files` in `dir`, with its sums unless it
// is a set of the earlier kind.
void WriteTransferSet(const std::string& dir, const Files& files, bool with_sums = true) {
  std::string index;
  std::string volume;
  // One pass fills both strings, so the records stand in the same order as the data. The volume
  // has no separators: for kBackedUp it is the 9 bytes of Ferno.db followed directly by the 21 of
  // Merolinta.exe, and only the sizes in the index tell where one file ends.
  for (const auto& [name, bytes] : files) {
    const RecordBytes record = EncodeRecord(name, static_cast<std::int32_t>(bytes.size()));
    index.append(record.begin(), record.end());
    volume += bytes;
  }
  WriteFile(dir + kIndexCopyName, index);
  WriteFile(dir + kFirstVolumeName, volume);
  // The sums are taken from the very strings just written, so they agree with the set until a test
  // changes a file afterwards. Passing false only skips this write; it does not delete a sums file
  // that an earlier call left in the folder.
  if (with_sums) WriteFile(dir + SumsName(1), test::MediaSums(index, {volume})[0]);
}

// One restore and what must come of it. The fields from name to faults, with damaged, set up the
// scene; story, outcome, restored, said and raises are the expectations.
struct Row {
  const char* name;
  bool confirmed;                                 // agreed beforehand, as with --yes
  std::vector<bool> answers;                      // to the warning, then to any question
  // With no value the set is read from media in the drive, and the warning then comes before any
  // reading.
  std::optional<std::string> folder;              // "@dest" is the folder of the set
  std::function<void(FaultyFileSystem&)> faults;  // none: the run goes through
  // What the user interface recorded, in exact order; a box too many, too few or out of place
  // fails the row.
  std::vector<std::string> story;
  RunOutcome outcome;  // its folder with "@dest" expanded
  // Chooses the contents the program folder must end with: kBackedUp when true, kCurrent when
  // false. There is no accepted state in between.
  bool restored;
  // Empty means that no outcome line may appear at all, as when the run ends by throwing.
  std::string said;  // the outcome line, then " | " and the error it follows
  // The run must throw IoError instead of returning an outcome.
  bool raises = false;
  bool damaged = false;  // a byte of the set's volume changed
};

// The time a run took is the one figure a test cannot know.
std::string WithoutTime(const std::string& line) {
  // Only the seconds are masked: "czas: 0 s." and "czas: 12 s." both become "czas: … s.". A line
  // without such a time, like the one for a declined run, comes back unchanged, and the rest of
  // the text is still compared exactly.
  return std::regex_replace(line, std::regex("czas: [0-9]+ s\\."), "czas: … s.");
}

// From a folder the set is found and read before the warning, so that the user is never
// asked to replace the data with a set that is not there; from media the warning comes
// first, as nothing can be read before the first medium.
TEST(RestoreRun, FindsTheSetInAFolderBeforeTheWarningThenUnpacks) {
  const std::string warning =
      "warn: Uwaga | Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
      "danymi z archiwum. Kontynuować?";
  const std::string success = "message: Odtworzenie danych zakończyło się pomyślnie.";
  const std::string declined = "Odtwarzanie anulowane. Nic nie zostało zmienione.";
  // Used with " | " and the cause after it, since a run that stops has an error to name. The
  // declined text stands alone, because there the user simply said no.
  const std::string stopped =
      "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.";
  // The files it replaced wait for its undo in a folder named by the local time.
  const std::string restored =
      "Odtworzono dane w folderze @prog z kopii w folderze @dest: 2 pliki, 30 bajtów, czas: … "
      "s. Odtwarzanie można cofnąć poleceniem Odtworz --undo (w oknie: „Cofnij odtworzenie”); "
      "zastąpione pliki czekają w folderze @progPrzed odtworzeniem@sep2026-12-16_1530.";
  // Several rows queue a yes although no warning may appear; a warning shown by mistake would then
  // turn up in the story. The "@bare" row passes the folder in another form but expects "@dest"
  // back, and "@destbrak" comes back with a separator added, so the outcome carries the path as
  // the run settled it, not as it was typed. The third member of the expected outcome is true in
  // the rows whose source folder exists.
  const std::vector<Row> rows = {
      {"warning declined once the set is read",
       false,
       {false},
       "@dest",
       nullptr,
       {"run: started", "progress: hidden", warning, "run: ended"},
       {RunEnd::kDeclined, "@dest", true},
       false,
       declined},
      {"success",
       false,
       {true},
       "@dest",
       nullptr,
       {"run: started", "progress: hidden", warning, success, "run: ended"},
       {RunEnd::kDone, "@dest", true},
       true,
       restored},
      {"agreed beforehand: no warning",
       true,
       {},
       "@bare",
       nullptr,
       {"run: started", "progress: hidden", success, "run: ended"},
       {RunEnd::kDone, "@dest", true},
       true,
       restored},
      {"empty folder: said before the warning",
       false,
       {true},
       "",
       nullptr,
       {"run: started", "message: Folder źródłowy musi być podany.", "run: ended"},
       {RunEnd::kRefused, "", false},
       false,
       stopped + " | Folder źródłowy musi być podany."},
      {"folder missing: named, before the warning",
       false,
       {true},
       "@destbrak",
       nullptr,
       {"run: started",
        "message: Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub "
        "wybierz inny folder.",
        "run: ended"},
       {RunEnd::kRefused, "@destbrak@sep", false},
       false,
       stopped +
           " | Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub wybierz "
           "inny folder."},
      {"no set in the folder: said before the warning",
       false,
       {true},
       "@prog",
       nullptr,
       {"run: started",
        "message: Brak pliku: @progMerolinta#.001 - w tym folderze nie ma kopii danych. Wskaż "
        "folder, do którego zapisano kopię.",
        "run: ended"},
       {RunEnd::kRefused, "@prog", true},
       false,
       stopped + " | Brak pliku: @progMerolinta#.001 - w tym folderze nie ma kopii danych. Wskaż "
                 "folder, do którego zapisano kopię."},
      {"a damaged set: said before the warning",
       false,
       {true},
       "@dest",
       nullptr,
       {"run: started",
        "message: Suma kontrolna się nie zgadza, plik jest uszkodzony: @destMerolinta.001",
        // Read once more to tell damage from other failures: the folder has no other set.
        "message: W folderze @dest nie ma innej całej kopii danych.", "run: ended"},
       {RunEnd::kFailed, "@dest", true},
       false,
       stopped + " | Suma kontrolna się nie zgadza, plik jest uszkodzony: @destMerolinta.001",
       false,
       true},
      {"diskette: the warning first",
       false,
       {false},
       std::nullopt,
       nullptr,
       {"run: started", warning, "run: ended"},
       {RunEnd::kDeclined, "", false},
       false,
       declined},
      {"diskette, drive never ready: the retry's No says the run stopped",
       false,
       {true, false},
       std::nullopt,
       nullptr,
       {"run: started", warning, "prompt: Włóż dyskietkę nr 1 do stacji dyskietek.",
        "ask: Brak gotowości stacji: A powtórzyć?", "run: ended"},
       {RunEnd::kFailed, "", false},
       false,
       stopped + " | Brak gotowości stacji: A"},
      {"read error while fetching: the run still ends",
       false,
       {true},
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Merolinta.001"); },
       {"run: started", "run: ended"},
       {},
       false,
       "",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh scene for each row, so that files, faults and unused answers of one row cannot reach
    // the next.
    RunScene s;
    for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
    WriteTransferSet(s.dest, kBackedUp);
    if (row.damaged) {
      std::string volume = test::ReadFile(s.dest + kFirstVolumeName);
      // Byte 3 of the volume is the space in "its table"; flipping bit 0x20 turns it into a zero
      // byte. The volume keeps its 30 bytes, so its length still agrees with the index and only
      // the sums can show the damage.
      volume[3] ^= 0x20;
      WriteFile(s.dest + kFirstVolumeName, volume);
    }
    if (row.faults) row.faults(s.fs);
    // Answers are queued one by one in the order the questions come. In the row with the drive
    // never ready, the first, true, accepts the warning and the second, false, refuses the retry.
    for (const bool answer : row.answers) s.ui.Answer({answer});
    const RestoreRequest request{s.program, s.At(row.folder), row.confirmed};
    // When the run throws, this keeps its default value, which is what the empty outcome of the
    // raising row is compared with.
    RunOutcome outcome;
    if (row.raises) {
      EXPECT_THROW(RunRestore(request, s.env, s.ui), IoError);
      // The window's status bar shows the error, not the file last copied.
      EXPECT_EQ(s.ui.status.rfind("Błąd wejścia/wyjścia (błąd urządzenia): ", 0), 0u);
    } else {
      outcome = RunRestore(request, s.env, s.ui);
    }
    // Checked after a throw too: the story must still close with "run: ended", which shows that
    // the run was wound up while the exception passed through.
    s.Expect(outcome, row.outcome, row.story);
    if (row.said.empty()) {
      EXPECT_TRUE(s.ui.outcomes.empty());
    } else {
      // Guards the index below. A failed ASSERT leaves the whole test, so the rows after this one
      // are not run.
      ASSERT_EQ(s.ui.outcomes.size(), 1u);
      EXPECT_EQ(WithoutTime(s.ui.outcomes[0]), test::Expand(row.said, s.program, s.dest));
    }
    // However the run ends, it leaves no working file of its own.
    EXPECT_EQ(Snapshot(s.program), row.restored ? kBackedUp : kCurrent);
  }
}

// Sums a later version wrote are no sign of damage: the set is restored as one without
// sums, and the user is told why it was not checked.
TEST(RestoreRun, ASetWithSumsOfALaterVersionIsRestoredUncheckedAndSaysSo) {
  RunScene s;
  for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
  WriteTransferSet(s.dest, kBackedUp);
  // Replaces the valid sums just written, so it has to come after WriteTransferSet. Index and
  // volume stay whole, which is why the restore can still succeed.
  WriteFile(s.dest + SumsName(1), "MEROLINTA-SUMY 3\nsomething new\n");
  s.ui.Answer({true});
  const RunOutcome outcome = RunRestore({s.program, s.At("@dest"), false}, s.env, s.ui);
  EXPECT_TRUE(outcome.done());
  // The notice has to be the first box, so that the user knows the set is unchecked before
  // agreeing to replace the data.
  EXPECT_EQ(s.ui.Boxes().front(),
            test::Expand("message: Nie można sprawdzić kopii: @destMerolinta-sumy.001 - sumy "
                         "kontrolne zapisała nowsza wersja programu, której ta wersja nie zna; "
                         "kopia zostanie odtworzona bez ich sprawdzenia.",
                         s.program, s.dest));
  EXPECT_EQ(Snapshot(s.program), kBackedUp);
}

// A restore refused, failed or stopped partway leaves the program folder and the set as
// they were: no staging pair, no file written beside its name, none set aside.
TEST(RestoreRun, LeavesTheFoldersAsItFoundThemWhenItFails) {
  // The rows fail at successive stages: reading the set, unpacking a name, writing the new files,
  // renaming them, flushing the folder. With two files the first two renames set the old ones
  // aside and the third puts the first new one in place, so a failure there finds both names empty
  // and has to bring both files back. At the flush the new files already bear their final names,
  // and the old ones must return all the same.
  const struct {
    const char* label;
    std::function<void(const std::string& dest, FaultyFileSystem&)> arrange;
    bool raises;
  } rows[] = {
      {"a volume shorter than its index",
       [](const std::string& dest, FaultyFileSystem&) {
         // Leaves 5 bytes where the index promises 30.
         WriteFile(dest + kFirstVolumeName, "short");
       },
       false},
      {"a name the unpacking refuses",
       [](const std::string& dest, FaultyFileSystem&) {
         // Writes a complete set with sums of its own, so the name is the only thing wrong with
         // it. Capital letters sort before small ones, so the acceptable Ferno.db comes first and
         // the refusal meets a set that is partly unpacked.
         WriteTransferSet(dest, {{"Ferno.db", "x"}, {"a:b", "y"}});
       },
       false},
      {"the disk fills while the files are written",
       [](const std::string&, FaultyFileSystem& fs) { fs.NoSpaceAfter(8, ".~odt"); }, true},
      {"a new file cannot be put in place",
       [](const std::string&, FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 3, EIO); }, true},
      {"the folder cannot be flushed after the renames",
       [](const std::string&, FaultyFileSystem& fs) { fs.FailNth(Op::kSyncDir, 2, EIO); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RunScene s;
    for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
    WriteTransferSet(s.dest, kBackedUp);
    row.arrange(s.dest, s.fs);
    // Taken after arrange, because some rows alter the set on purpose; the run is held to the
    // altered state.
    const Files set = Snapshot(s.dest);
    const RestoreRequest request{s.program, s.At("@dest"), true};
    // A fault in the set comes back as an outcome that is not done, while a failing file system
    // comes out as IoError. Both ways must pass the same checks below.
    if (row.raises) {
      EXPECT_THROW(RunRestore(request, s.env, s.ui), IoError);
    } else {
      EXPECT_FALSE(RunRestore(request, s.env, s.ui).done());
    }
    EXPECT_EQ(Snapshot(s.program), kCurrent);
    EXPECT_EQ(Snapshot(s.dest), set);
    // Files must be closed on the throwing path as well, not only after a normal return.
    EXPECT_EQ(s.fs.OpenFiles(), 0);
  }
}

// No room in the program folder: the user hears where, about how much is needed there
// (from a folder, the set's data once: it is written beside the files it replaces; from
// media, not known before they are read), and that the data there is unchanged.
TEST(RestoreRun, NoRoomSaysWhereHowMuchAndThatTheDataIsUnchanged) {
  // @need follows the word before it without a space, because the text put there brings its own.
  // When the amount is unknown it becomes nothing and the sentence still reads properly.
  const std::string advice =
      "W folderze programu @prog zabrakło miejsca na pliki robocze@need. Zwolnij miejsce na tym "
      "dysku i uruchom odtwarzanie ponownie. Dane w folderze programu nie zostały zmienione.";
  const struct {
    const char* label;
    std::optional<std::string> folder;  // none: drive A, with the set on medium 1
    std::function<void(FaultyFileSystem&)> faults;
    std::string error;  // the error box, or the last message
    // 30 B is the set's data counted once, 9 + 21 bytes. The limit of 8 in that row is one byte
    // short of Ferno.db, the first file written, so the error names that file.
    std::string need;   // what the advice says is needed
  } rows[] = {
      {"while the set is read from the media", std::nullopt,
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(4, "Merolinta.000"); },
       "Błąd zapisu do pliku: @progMerolinta.000 (brak miejsca na nośniku)", ""},
      {"while the files are written from a folder", "@dest",
       [](FaultyFileSystem& fs) { fs.NoSpaceAfter(8, ".~odt"); },
       "Błąd wejścia/wyjścia (brak miejsca na nośniku): @progFerno.db",
       " (potrzeba około 30 B wolnego miejsca)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RunScene s;
    for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
    WriteTransferSet(s.dest, kBackedUp);
    // The medium holds the same set as the folder. It goes in when the run prompts for it, so the
    // row that restores from the folder leaves it unused.
    const int medium = s.drives.AddMedium();
    WriteTransferSet(s.drives.MediumPath(medium), kBackedUp);
    s.ui.on_prompt = s.drives.InsertInTurn({medium});
    row.faults(s.fs);
    std::string said;
    // The message can reach the user in two ways: as the last two boxes of a run that returned, or
    // as the description of an IoError. Both are brought to one form, the error, a newline and the
    // advice, so that one comparison serves both.
    try {
      const RunOutcome outcome = RunRestore({s.program, s.At(row.folder), true}, s.env, s.ui);
      EXPECT_FALSE(outcome.done());
      EXPECT_TRUE(outcome.no_room);
      const auto boxes = s.ui.Boxes();
      ASSERT_GE(boxes.size(), 2u);
      // Drops the nine characters of "message: " from each box. The size check above keeps the
      // index of the last box but one in range.
      said = boxes[boxes.size() - 2].substr(9) + "\n" + boxes.back().substr(9);
    } catch (const IoError& e) {
      said = DescribeIoError(e);
    }
    const std::string expected =
        std::regex_replace(row.error + "\n" + advice, std::regex("@need"), row.need);
    EXPECT_EQ(said, test::Expand(expected, s.program, s.dest));
    EXPECT_EQ(Snapshot(s.program), kCurrent);
  }
}

// Another run holding the program folder stops this one before the warning.
TEST(RestoreRun, StopsWhileAnotherRunHoldsTheProgramFolder) {
  RunScene s;
  for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
  WriteTransferSet(s.dest, kBackedUp);
  const test::FolderHeldElsewhere other(s.program);
  // If the folder could not be held, the restore would meet no obstacle and the test would prove
  // nothing.
  ASSERT_TRUE(other.held());
  s.ui.Answer({true});
  const RunOutcome outcome = RunRestore({s.program, s.At("@dest"), false}, s.env, s.ui);
  // The refusal comes even before "run: started", and the outcome has an empty folder although the
  // request named one: the source was not looked at yet.
  s.Expect(outcome, {.end = RunEnd::kRefused, .folder = ""},
           {"message: W tym folderze programu trwa już archiwizacja lub odtwarzanie danych."});
  EXPECT_EQ(Snapshot(s.program), kCurrent);
}

// One check and what must come of it. An empty arrange leaves the scene as the loop builds it,
// with kCurrent in the program folder and a whole set with sums beside it. In these rows done is
// true only where the set could be read and the program folder matches it; missing sums alone do
// not make it false.
struct CheckRow {
  const char* name;
  std::function<void(const RunScene&)> arrange;
  std::vector<std::string> story;
  bool done;
};

// Leaves in the program folder the plan of a restore of kBackedUp that a kill cut short
// at its nth rename.
void InterruptedRestore(const RunScene& s, int kill_at) {
  std::vector<Replacement> set;
  for (const auto& [name, bytes] : kBackedUp) {
    // The new files must lie ready under their working names before ReplaceFiles is called, as it
    // only renames them. Each entry gives the final name, the name of the new file and the name
    // the old one is set aside under.
    WriteFile(s.program + name + ".~odt", bytes);
    set.push_back({name, name + ".~odt", name + ".~old"});
  }
  // A file system of its own, so that the kill and the calls made here do not count in s.fs, which
  // the check is later required not to have created any file through.
  FaultyFileSystem fs;
  // The kill comes in place of the nth rename. At 1 nothing has moved; at 2 only Ferno.db is set
  // aside and its name is empty; at 3 both old files are set aside and neither new one is in
  // place, so both names are missing.
  fs.KillAtNth(Op::kRename, kill_at);
  EXPECT_THROW(ReplaceFiles(s.program, ReplaceKind::kRestore, set, fs), test::Killed);
}

// Overwrites kCurrent under the same names, so that the program folder equals the set. Rows that
// need one difference call this first and then change a single file.
void ProgramHoldsTheSet(const RunScene& s) {
  for (const auto& [name, bytes] : kBackedUp) WriteFile(s.program + name, bytes);
}

// A check reads the whole set, says whether it is whole and which files of the program
// folder differ from it, and what an interrupted run left for the next one; it asks
// nothing, leaves the program folder exactly as it was, and ends with its verdict.
TEST(CheckRun, ReadsTheSetThenComparesItWithTheProgramFolder) {
  const std::string whole =
      "message: Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.";
  const std::string same = "message: Pliki folderu programu są takie same jak w kopii.";
  const std::string passed =
      "message: Wynik sprawdzenia: kopia jest cała, a pliki folderu programu są takie same jak "
      "w niej.";
  // The count takes in missing files as well as changed ones: one absent and one altered also make
  // 2.
  const std::string two_differ =
      "message: Wynik sprawdzenia: kopia jest cała, ale folder programu różni się od niej "
      "(plików różnych: 2).";
  const std::string failed =
      "message: Wynik sprawdzenia: BŁĄD - kopii nie da się odtworzyć albo nie dało się jej "
      "odczytać (przyczyna powyżej).";
  // The verdict comes after "run: ended", so it is the last thing the user reads.
  const CheckRow rows[] = {
      {"a whole set like the program folder",
       ProgramHoldsTheSet,
       {"run: started", "progress: hidden", whole, same, "run: ended", passed},
       true},
      {"a whole set, and a program folder whose files differ from it",
       nullptr,
       {"run: started", "progress: hidden", whole,
        "message: Plik różni się od kopii: @progFerno.db",
        "message: Plik różni się od kopii: @progMerolinta.exe",
        "message: Liczba plików różnych od kopii: 2", "run: ended", two_differ},
       false},
      {"a program folder that lacks a file of the set, and has one the same length but other",
       [](const RunScene& s) {
         std::filesystem::remove(s.program + "Ferno.db");
         // The file of kCurrent is shorter than the one in the set, 15 bytes against 21, so its
         // length alone would give it away. With 21 bytes of 'x' the lengths agree and the
         // difference shows only when the contents are compared.
         WriteFile(s.program + "Merolinta.exe",
                   std::string(kBackedUp.at("Merolinta.exe").size(), 'x'));
       },
       {"run: started", "progress: hidden", whole, "message: Brak pliku: @progFerno.db",
        "message: Plik różni się od kopii: @progMerolinta.exe",
        "message: Liczba plików różnych od kopii: 2", "run: ended", two_differ},
       false},
      {"a folder where a file of the set goes, which the restore would refuse",
       [](const RunScene& s) {
         ProgramHoldsTheSet(s);
         // The file has to go first, as a folder cannot be created under a name that a file still
         // holds.
         std::filesystem::remove(s.program + "Ferno.db");
         std::filesystem::create_directory(s.program + "Ferno.db");
       },
       {"run: started", "progress: hidden", whole,
        "message: Błąd otwarcia pliku: @progFerno.db (to jest folder)",
        "message: Liczba plików różnych od kopii: 1", "run: ended",
        "message: Wynik sprawdzenia: kopia jest cała, ale folder programu różni się od niej "
        "(plików różnych: 1)."},
       false},
#ifndef _WIN32
      {"a link where a file of the set goes: nothing is read through it",
       [](const RunScene& s) {
         ProgramHoldsTheSet(s);
         // The file behind the link holds exactly the bytes of the set. A check that followed the
         // link would find no difference, so the expected error proves that it did not.
         std::filesystem::rename(s.program + "Ferno.db", s.root.path() + "elsewhere.db");
         std::filesystem::create_symlink(s.root.path() + "elsewhere.db", s.program + "Ferno.db");
       },
       {"run: started", "progress: hidden", whole,
        "message: Błąd otwarcia pliku: @progFerno.db (to jest dowiązanie, a nie plik)",
        "message: Liczba plików różnych od kopii: 1", "run: ended",
        "message: Wynik sprawdzenia: kopia jest cała, ale folder programu różni się od niej "
        "(plików różnych: 1)."},
       false},
#endif
      {"a damaged set",
       [](const RunScene& s) {
         std::string volume = test::ReadFile(s.dest + kFirstVolumeName);
         // The same change as in the restore test: the length stays 30 and only the sums can tell.
         volume[3] ^= 0x20;
         WriteFile(s.dest + kFirstVolumeName, volume);
       },
       {"run: started",
        "message: Suma kontrolna się nie zgadza, plik jest uszkodzony: @destMerolinta.001",
        "run: ended", failed},
       false},
      {"a set without sums, each of its files found in the program folder",
       [](const RunScene& s) {
         WriteTransferSet(s.dest, kBackedUp, false);
         // The loop has already written a set with sums, and writing it again without them leaves
         // the old sums file there, so it must be removed by hand.
         std::filesystem::remove(s.dest + SumsName(1));
         ProgramHoldsTheSet(s);
       },
       {"run: started",
        "message: Nie można sprawdzić kopii, brak pliku sum kontrolnych: @destMerolinta-sumy.001",
        "progress: hidden",
        "message: Kopia została odczytana w całości, ale bez sum kontrolnych nie wiadomo, czy nie "
        "jest uszkodzona.",
        same, "run: ended",
        "message: Wynik sprawdzenia: kopia nie ma sum kontrolnych, ale wszystkie jej pliki są "
        "takie same jak w folderze programu."},
       true},
      {"a set without sums, and a program folder that differs from it",
       [](const RunScene& s) {
         std::filesystem::remove(s.dest + SumsName(1));
         ProgramHoldsTheSet(s);
         // Has to come after ProgramHoldsTheSet, which would otherwise put the matching file back.
         WriteFile(s.program + "Ferno.db", "changed since");
       },
       {"run: started",
        "message: Nie można sprawdzić kopii, brak pliku sum kontrolnych: @destMerolinta-sumy.001",
        "progress: hidden",
        "message: Kopia została odczytana w całości, ale bez sum kontrolnych nie wiadomo, czy nie "
        "jest uszkodzona.",
        "message: Plik różni się od kopii: @progFerno.db",
        "message: Liczba plików różnych od kopii: 1", "run: ended",
        "message: Wynik sprawdzenia: nie wiadomo, czy kopia jest cała (brak sum kontrolnych), a "
        "folder programu różni się od niej (plików różnych: 1)."},
       false},
      {"no set in the folder",
       [](const RunScene& s) {
         std::filesystem::remove_all(s.dest);
         // remove_all takes the folder away as well. It is made again so that the row tests an
         // empty folder and not a missing one.
         std::filesystem::create_directory(s.dest);
       },
       {"run: started",
        "message: Brak pliku: @destMerolinta#.001 - w tym folderze nie ma kopii danych. Wskaż "
        "folder, do którego zapisano kopię.",
        "run: ended", failed},
       false},
      {"an interrupted restore the next run completes, a backup's working file beside the set",
       [](const RunScene& s) {
         // Both new files still lie under their working names, so the interrupted restore can be
         // completed, and that is what the check foretells. The check itself finishes nothing and
         // reports both names as missing.
         InterruptedRestore(s, 3);
         WriteFile(s.dest + "Merolinta.001.tmp", "half a volume");
       },
       {"run: started",
        "message: Następna archiwizacja lub odtwarzanie dokończy przerwane odtwarzanie danych w "
        "folderze: @prog",
        "message: Następna archiwizacja lub odtwarzanie usunie pliki robocze przerwanego "
        "przebiegu (Merolinta.001.tmp) z folderu: @dest",
        "progress: hidden", whole, "message: Brak pliku: @progFerno.db",
        "message: Brak pliku: @progMerolinta.exe", "message: Liczba plików różnych od kopii: 2",
        "run: ended", two_differ},
       false},
      {"an interrupted restore the next run rolls back",
       [](const RunScene& s) {
         InterruptedRestore(s, 2);
         // Without its new Ferno.db the plan can no longer be completed, so the forecast turns
         // from finishing to rolling back. Merolinta.exe was not yet set aside and still has its
         // old content, hence one file missing and one different.
         std::filesystem::remove(s.program + "Ferno.db.~odt");
       },
       {"run: started",
        "message: Następna archiwizacja lub odtwarzanie cofnie przerwane odtwarzanie danych i "
        "przywróci dane sprzed niego w folderze: @prog",
        "progress: hidden", whole, "message: Brak pliku: @progFerno.db",
        "message: Plik różni się od kopii: @progMerolinta.exe",
        "message: Liczba plików różnych od kopii: 2", "run: ended", two_differ},
       false},
      {"a plan that changed nothing yet, and a staging file left in the program folder",
       [](const RunScene& s) {
         ProgramHoldsTheSet(s);
         // Killed before the first rename, so the files still equal the set and the check passes.
         // Only the plan and the working files remain to be cleared away.
         InterruptedRestore(s, 1);
         WriteFile(s.program + kStagingIndexName, "part of an index");
       },
       {"run: started",
        "message: Następna archiwizacja lub odtwarzanie usunie pliki robocze przerwanego "
        "przebiegu (Merolinta#.jrn, Merolinta#.000) z folderu: @prog",
        "progress: hidden", whole, same, "run: ended", passed},
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunScene s;
    for (const auto& [name, bytes] : kCurrent) WriteFile(s.program + name, bytes);
    WriteTransferSet(s.dest, kBackedUp);
    if (row.arrange) row.arrange(s);
    // Both snapshots follow arrange, so leftovers placed by a row count as part of the state that
    // the check must preserve.
    const Files before = Snapshot(s.program);
    const Files set_before = Snapshot(s.dest);
    const RunOutcome outcome = RunCheck({s.program, s.At("@dest"), false}, s.env, s.ui);
    s.Expect(outcome, {DoneOrFailed(row.done), "@dest", true}, row.story);
    EXPECT_EQ(Snapshot(s.program), before);
    EXPECT_EQ(Snapshot(s.dest), set_before);
    // The snapshots would miss a file that was created and removed again during the run; the count
    // of calls does not.
    EXPECT_EQ(s.fs.Calls(Op::kCreate), 0) << "nothing is written, not even a staging pair";
  }
}

// An I/O error ends the check as any failure does: reported, then the verdict last.
TEST(CheckRun, AnIoErrorIsReportedAndTheVerdictStillComesLast) {
  RunScene s;
  WriteTransferSet(s.dest, kBackedUp);
  // The same fault makes RunRestore throw. RunCheck has to turn it into an outcome and a box, so
  // no exception is expected here.
  s.fs.FailNth(Op::kRead, 1, EIO, kFirstVolumeName);
  const RunOutcome outcome = RunCheck({s.program, s.At("@dest"), false}, s.env, s.ui);
  EXPECT_FALSE(outcome.done());
  ASSERT_GE(s.ui.Boxes().size(), 2u);
  // The last box but one must be the error and the last the verdict; the size check above makes
  // the step back from the end valid.
  EXPECT_EQ(s.ui.Boxes().end()[-2].rfind("error: ", 0), 0u) << s.ui.Boxes().end()[-2];
  EXPECT_EQ(s.ui.Boxes().back(), std::string("message: ") + restore_msg::kCheckFailed);
  EXPECT_EQ(s.fs.OpenFiles(), 0);
}

// A set that lost the end of its index or of its volume, wherever it was cut, is never
// passed by the check, with its sums or without them, and nothing is changed.
TEST(CheckRun, RefusesEveryCutOfTheIndexAndOfTheVolume) {
  const std::string failed =
      "message: Wynik sprawdzenia: BŁĄD - kopii nie da się odtworzyć albo nie dało się jej "
      "odczytać (przyczyna powyżej).";
  for (const bool with_sums : {true, false}) {
    for (const char* name : {kIndexCopyName, kFirstVolumeName}) {
      // Used only to learn the full bytes of the file to be cut. Each cut then gets a scene of its
      // own, so no earlier cut can influence it.
      RunScene whole;
      WriteTransferSet(whole.dest, kBackedUp, with_sums);
      const std::string bytes = test::ReadFile(whole.dest + name);
      // The full length is left out, as that would be the whole set; for the volume the cuts run
      // from 0 to 29 bytes. An index cut right after its first record still reads as a proper list
      // of Ferno.db alone. Without sums, what betrays it is the volume, which holds 21 bytes more
      // than the 9 the index accounts for.
      for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(std::string(name) + (with_sums ? "" : " without sums") + " cut to " +
                     std::to_string(length));
        RunScene s;
        // The program folder equals the set, so the cut is the only possible reason for the check
        // to fail.
        for (const auto& [file, content] : kBackedUp) WriteFile(s.program + file, content);
        WriteTransferSet(s.dest, kBackedUp, with_sums);
        // Shortens the file after the set is complete, so the sums, when present, still describe
        // the full one.
        WriteFile(s.dest + name, bytes.substr(0, length));
        const RunOutcome outcome = RunCheck({s.program, s.At("@dest"), false}, s.env, s.ui);
        EXPECT_FALSE(outcome.done());
        ASSERT_FALSE(s.ui.Boxes().empty());
        EXPECT_EQ(s.ui.Boxes().back(), failed);
        EXPECT_EQ(Snapshot(s.program), kBackedUp);
      }
    }
  }
}

}  // namespace
}  // namespace mero
