/*
 * Runs the built backup and restore programs as a user would, with arguments and typed answers,
 * and judges them by exit code, printed text and the files they leave. Backup and Restore start
 * the programs; Snapshot takes a folder's files before and after, so a test can show that nothing
 * changed or that a restored set equals the original. Most cases start from a Scene, a program
 * folder with a good backup of it already made. Messages are compared word for word, so a change
 * of wording in the programs has to be made here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/cli/history_report.h"
#include "common/platform/paths.h"
#include "common/platform/run_lock.h"
#include "common/ui/messages.h"
#include "scripts/sample_set.h"
#include "tests/support/private_mounts.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// The first line of the help text, which HelpAndVersion compares in full; an option added to that
// line must be added here.
const std::string kBackupUsage =
    "Użycie: Zabezpiecz [--program-dir FOLDER] --folder FOLDER [--keep N]";
const std::string kRestoreUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes | --check]";
// Ends with a blank and no line break, because the answer is typed on the same line. Answers given
// by a test are not echoed, so the program's next message follows straight after the blank.
const std::string kWarning =
    "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować? [t/n] ";

using test::Outcome;
using test::RunProgram;

// Input left out reaches the program as the end of input, so a question it asks gets no answer.
Outcome Backup(const std::vector<std::string>& args,
               const std::optional<std::string>& input = std::nullopt) {
  return RunProgram(ZABEZPIECZ_EXE, args, input);
}
Outcome Restore(const std::vector<std::string>& args,
                const std::optional<std::string>& input = std::nullopt) {
  return RunProgram(ODTWORZ_EXE, args, input);
}

bool StartsWith(const std::string& text, const std::string& start) {
  // Searching backwards from position 0 can match only at the very start, so the rest of a long
  // text is not scanned.
  return text.rfind(start, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The length is compared first: without that, the unsigned subtraction would wrap for a text
  // shorter than the ending and compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Drops the last character whatever it is, so it is meant for a path that ends in a separator, as
// those from TempDir::Sub do.
std::string NoSeparator(const std::string& dir) {
  return dir.substr(0, dir.size() - 1);
}

// The full round trip, made twice from one backup: once with the warning answered, once with
// --yes. The backup is given its folder without the separator at the end and the restore with it,
// so both spellings must mean the same place.
TEST(CommandLine, BackupToAFolderThenRestoreReproducesTheSet) {
  TempDir root;
  const std::string program = root.Sub("program");
  const std::string backup = root.Sub("kopia");
  const std::string restored = root.Sub("odtworzony");
  WriteSampleProgramDir(program);
  const Files set = Snapshot(program);

  const Outcome backed_up = Backup({"--program-dir", program, "--folder", NoSeparator(backup)});
  EXPECT_EQ(backed_up.code, 0);
  EXPECT_TRUE(StartsWith(backed_up.err, "Archiwizacja danych zakończyła się pomyślnie\n"))
      << backed_up.err;
  EXPECT_EQ(Snapshot(program), set) << "the staging pair is gone";

  // The success message directly after the warning shows that one answer was enough and that the
  // question was not asked again.
  const Outcome confirmed = Restore({"--program-dir", restored, "--folder", backup}, "t\n");
  EXPECT_EQ(confirmed.code, 0);
  EXPECT_TRUE(
      StartsWith(confirmed.err, kWarning + "Odtworzenie danych zakończyło się pomyślnie.\n"))
      << confirmed.err;
  EXPECT_EQ(Snapshot(restored), set);

  const std::string again = root.Sub("znowu");
  const Outcome forced = Restore({"--program-dir", again, "--folder", backup, "--yes"});
  EXPECT_EQ(forced.code, 0);
  // With --yes the output begins with the success message, so the warning was not printed at all.
  EXPECT_TRUE(StartsWith(forced.err, "Odtworzenie danych zakończyło się pomyślnie.\n"))
      << forced.err;
  EXPECT_EQ(Snapshot(again), set);
}

// Every letter of a folder's name reaches the system and comes back in the messages,
// also one that no single-byte code page of the system holds beside the Polish ones.
TEST(CommandLine, FoldersNamedWithAnyLettersWork) {
  TempDir root;
  const std::string program = root.Sub("Dane Michała");
  const std::string backup = root.Sub("Kopia zażółć gęślą jaźń");
  const std::string restored = root.Sub("Odtworzone ŹDŹBŁO Ω");
  const std::string empty = root.Sub("Pusty żłób");
  WriteSampleProgramDir(program, 64 * 1024);

  const Outcome backed_up = Backup({"--program-dir", program, "--folder", backup});
  EXPECT_EQ(backed_up.code, 0);
  EXPECT_TRUE(StartsWith(backed_up.err, "Archiwizacja danych zakończyła się pomyślnie\n"))
      << backed_up.err;
  const Outcome back = Restore({"--program-dir", restored, "--folder", backup, "--yes"});
  EXPECT_EQ(back.code, 0);
  EXPECT_TRUE(StartsWith(back.err, "Odtworzenie danych zakończyło się pomyślnie.\n")) << back.err;
  EXPECT_EQ(Snapshot(restored), Snapshot(program));

  // A restore from a folder without a set must fail, and its message has to bring back the
  // folder's Polish letters unchanged.
  const Outcome none = Restore({"--program-dir", restored, "--folder", empty, "--yes"});
  EXPECT_EQ(none.code, 1);
  EXPECT_TRUE(StartsWith(none.err, "Brak pliku: " + empty + "Merolinta#.001 - ")) << none.err;
}

// A program folder with the current data and, in the chosen folder, a backup of it.
struct Scene {
  // The members below are initialised before this body runs, so the folders are ready for the
  // backup. The check does not end the test: Google Test's fatal assertions cannot be used in a
  // constructor.
  Scene() {
    WriteSampleProgramDir(program, 64 * 1024);
    const Outcome made = Backup({"--program-dir", program, "--folder", backup});
    EXPECT_EQ(made.code, 0) << made.err;
  }
  // Must stay first: the paths below are made from it, and its end removes them all.
  TempDir root;
  std::string program = root.Sub("program");
  std::string backup = root.Sub("kopia");
  std::string empty = root.Sub("pusty");
  // Built from the path alone and not through Sub, so the folder does not exist; it also has no
  // separator at the end.
  std::string missing = root.path() + "nie-ma";
};

// One case of ExitCodesAndMessages: what to do to a fresh scene, how to run the program, and what
// must come out. Expected texts that contain a path are functions, because the scene's folders are
// known only once the row runs.
struct Row {
  const char* name;
  std::function<void(Scene&)> arrange;
  std::function<Outcome(const Scene&)> run;
  int code;
  // The first line printed, and the last one when it differs from the first ("" for
  // none: the outcome line follows the message only once a run has started).
  std::function<std::string(const Scene&)> first;
  std::string last = "";
  // The lines are a check's report, on standard output; nothing on standard error.
  bool report = false;
};

const std::string kCheckFailed =
    "Wynik sprawdzenia: BŁĄD - kopii nie da się odtworzyć albo nie dało się jej odczytać "
    "(przyczyna powyżej).";

const std::string kBackupStopped = "Archiwizacja przerwana. Nic nie zostało zmienione.";
const std::string kRestoreStopped =
    "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.";
const std::string kRestoreDeclined = "Odtwarzanie anulowane. Nic nie zostało zmienione.";

// Splits at line breaks. A break at the very end adds no empty line, while a last line without a
// break is kept: "a\nb" and "a\nb\n" both give two lines. Empty text gives no lines, so a caller
// must check before taking the first or last one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// The time a run took is the one figure a test cannot know.
std::string WithoutTime(const std::string& line) {
  // Matches the form in whole seconds alone: "czas: 7 s." becomes "czas: … s.", and the rest of
  // the line is still compared exactly.
  return std::regex_replace(line, std::regex("czas: [0-9]+ s\\."), "czas: … s.");
}

// Whatever ends a run early, the current data and the backup stay as they were; the
// first line says what happened and the last one that nothing was changed.
TEST(CommandLine, ExitCodesAndMessages) {
  const auto nothing = [](Scene&) {};
  // Flips the lowest bit of the middle byte. The length stays the same, so only the checksum can
  // reveal the damage.
  const auto corrupt_volume = [](Scene& s) {
    std::string volume = ReadFile(s.backup + "Merolinta.001");
    volume[volume.size() / 2] ^= 0x01;
    WriteFile(s.backup + "Merolinta.001", volume);
  };
#ifdef _WIN32
  // On Windows C: is taken to exist as a fixed disk and is refused for that; elsewhere there is no
  // such drive at all, so the reason given differs.
  const std::string fixed_drive =
      "Stacja C: nie jest stacją dysków wymiennych (to dysk stały). Podaj literę stacji "
      "dyskietek, np. --drive A.";
#else
  const std::string fixed_drive = "Nie ma stacji C: Podaj literę stacji dyskietek, np. --drive A.";
#endif
  // Two exit codes are expected here: 2 when the command line itself is refused, and 1 when a run
  // was started and then failed or was declined. The rows with 2 have no last line, since no run
  // began that could report an outcome.
  const Row rows[] = {
      {"backup: an option without its value", nothing,
       [](const Scene&) { return Backup({"--folder"}); }, 2,
       [](const Scene&) { return std::string("Brak wartości opcji: --folder"); }},
      {"backup: an option only the restore takes", nothing,
       [](const Scene& s) {
         return Backup({"--yes", "--folder", s.backup});
       },
       2, [](const Scene&) { return std::string("Nieznana opcja: --yes"); }},
      {"restore: a drive that is not one letter", nothing,
       [](const Scene&) {
         return Restore({"--drive", "AB", "--yes"});
       },
       2,
       [](const Scene&) {
         return std::string("Niepoprawna litera stacji dysków: AB (podaj np. A albo A:)");
       }},
      {"backup: a drive that is no removable drive, before anything starts", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--drive", "C:"});
       },
       2, [&](const Scene&) { return fixed_drive; }},
      {"restore: a drive as Windows writes it, the warning answered No", nothing,
       [](const Scene& s) {
         // The lower-case letter with a colon must pass as a valid drive. The warning comes first
         // and is declined, so the row needs no real drive.
         return Restore({"--program-dir", s.program, "--drive", "a:"}, "NIE\n");
       },
       1,
       [](const Scene&) {
         return std::string("Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych");
       },
       kRestoreDeclined},
      {"restore: a check cannot be agreed to beforehand", nothing,
       [](const Scene& s) {
         return Restore({"--folder", s.backup, "--check", "--yes"});
       },
       2, [](const Scene&) { return std::string("Opcje --yes i --check wykluczają się."); }},
      {"backup: no check of its own", nothing,
       [](const Scene& s) {
         return Backup({"--folder", s.backup, "--check"});
       },
       2, [](const Scene&) { return std::string("Nieznana opcja: --check"); }},
      {"check: a damaged set", corrupt_volume,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup, "--check"});
       },
       1,
       [](const Scene& s) {
         return "Suma kontrolna się nie zgadza, plik jest uszkodzony: " + s.backup +
                "Merolinta.001";
       },
       kCheckFailed, true},
      {"check: no set in the folder", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.empty, "--check"});
       },
       1,
       [](const Scene& s) {
         return "Brak pliku: " + s.empty +
                "Merolinta#.001 - w tym folderze nie ma kopii danych. Wskaż folder, do którego "
                "zapisano kopię.";
       },
       kCheckFailed, true},
      {"restore: both a folder and a drive", nothing,
       [](const Scene& s) {
         return Restore({"--folder", s.backup, "--drive", "A"});
       },
       2,
       [](const Scene&) {
         return std::string("Podaj jedną z opcji --folder, --from albo --drive.");
       }},
      {"backup: a folder that does not exist", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", s.missing});
       },
       1,
       [](const Scene& s) {
         return "Podana ścieżka nie istnieje. Nie ma foldera: " + s.missing +
                ". Sprawdź nazwę lub wybierz inny folder.";
       },
       kBackupStopped},
      {"restore: a folder that does not exist, before the warning", nothing,
       [](const Scene& s) {
         // The answer "t" is waiting, yet the first line must be the error: the folder is checked
         // before the user is asked to agree to anything.
         return Restore({"--program-dir", s.program, "--folder", s.missing}, "t\n");
       },
       1,
       [](const Scene& s) {
         return "Podana ścieżka nie istnieje. Nie ma foldera: " + s.missing +
                ". Sprawdź nazwę lub wybierz inny folder.";
       },
       kRestoreStopped},
      {"backup: a program folder that does not exist, named before any file", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.missing, "--folder", s.backup});
       },
       1,
       [](const Scene& s) {
         return "Nie znaleziono foldera programu Merolinta: " + WithTrailingSeparator(s.missing);
       },
       kBackupStopped},
      {"restore: into a program folder that does not exist", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.missing, "--folder", s.backup, "--yes"});
       },
       1,
       [](const Scene& s) {
         return "Nie znaleziono foldera programu Merolinta: " + WithTrailingSeparator(s.missing);
       },
       kRestoreStopped},
      {"backup: a folder that holds none of the set", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.empty, "--folder", s.backup});
       },
       1,
       [](const Scene& s) {
         return "Brak pliku: " + s.empty +
                "Merolinta.exe - w tym folderze nie ma żadnego z 63 plików programu Merolinta. "
                "Czy to na pewno folder programu?";
       },
       kBackupStopped},
      {"backup: an empty folder", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", ""});
       },
       1, [](const Scene&) { return std::string("Folder docelowy musi być podany."); },
       kBackupStopped},
      {"restore: an empty folder, before the warning", nothing,
       [](const Scene& s) {
         // Uses the form with an equals sign, which passes an empty value inside a single
         // argument.
         return Restore({"--program-dir", s.program, "--folder="}, "t\n");
       },
       1, [](const Scene&) { return std::string("Folder źródłowy musi być podany."); },
       kRestoreStopped},
      {"restore: the warning answered by the end of input", nothing,
       [](const Scene& s) {
         // No input is given, and the end of input has to count as No: a restore must not go ahead
         // on silence.
         return Restore({"--program-dir", s.program, "--folder", s.backup});
       },
       1,
       [](const Scene&) {
         return std::string("Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych");
       },
       kRestoreDeclined},
      {"restore: the warning answered No after a wrong answer", nothing,
       [](const Scene& s) {
         // The "x" is neither yes nor no, so the warning is shown again and the "n" that follows
         // declines it. The text in between is checked by AWrongAnswerIsToldWhatIsExpected.
         return Restore({"--program-dir", s.program, "--folder", s.backup}, "x\nn\n");
       },
       1,
       [](const Scene&) {
         return std::string("Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych");
       },
       kRestoreDeclined},
      {"backup: a file of the set missing",
       [](Scene& s) { std::filesystem::remove(s.program + "Ferno.px"); },
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", s.backup});
       },
       1, [](const Scene& s) { return "Brak pliku: " + s.program + "Ferno.px"; },
       "Archiwizacja przerwana. Nic nie zostało zmienione."},
      {"restore: no set in the folder, before the warning", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.empty}, "t\n");
       },
       1,
       [](const Scene& s) {
         return "Brak pliku: " + s.empty +
                "Merolinta#.001 - w tym folderze nie ma kopii danych. Wskaż folder, do którego "
                "zapisano kopię.";
       },
       kRestoreStopped},
      {"restore: a damaged set, before the warning", corrupt_volume,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup}, "t\n");
       },
       1,
       [](const Scene& s) {
         return "Suma kontrolna się nie zgadza, plik jest uszkodzony: " + s.backup +
                "Merolinta.001";
       },
       kRestoreStopped},
      {"restore: a volume shorter than its index",
       [](Scene& s) {
         const std::string volume = ReadFile(s.backup + "Merolinta.001");
         // One byte less is enough: the length is compared with the index, and the message names
         // that cause and not a failed checksum.
         WriteFile(s.backup + "Merolinta.001", volume.substr(0, volume.size() - 1));
       },
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup, "--yes"});
       },
       1,
       [](const Scene& s) {
         return "Plik jest krótszy, niż podaje indeks archiwum: " + s.backup + "Merolinta.001";
       },
       kRestoreStopped},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so that a volume damaged or a file removed by one row cannot affect
    // the next.
    Scene s;
    row.arrange(s);
    // Taken after the row's own damage, so the comparison at the end covers only what the program
    // did.
    const Files program = Snapshot(s.program);
    const Files backup = Snapshot(s.backup);
    const Outcome outcome = row.run(s);
    EXPECT_EQ(outcome.code, row.code);
    // A check reports on standard output and the other rows on standard error, so the stream to
    // read depends on the row.
    const std::string& said = row.report ? outcome.out : outcome.err;
    if (row.report) {
      EXPECT_EQ(outcome.err, "");
    }
    const auto lines = Lines(said);
    // Ends the test here if nothing was printed, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), row.first(s)) << said;
    // An answer read from a file is not echoed: the outcome follows the question.
    if (!row.last.empty()) {
      // Only the end is compared: after a question the last line is "danymi z archiwum.
      // Kontynuować? [t/n] " with the outcome joined to it.
      EXPECT_TRUE(EndsWith(lines.back(), row.last)) << said;
    }
    EXPECT_EQ(Snapshot(s.program), program);
    EXPECT_EQ(Snapshot(s.backup), backup);
  }
}

// A wrong answer is told what is expected; the warning then comes again.
TEST(CommandLine, AWrongAnswerIsToldWhatIsExpected) {
  Scene s;
  // "x" brings the hint and the warning again, then "Nie" declines; capital letters in the answer
  // make no difference.
  const Outcome outcome = Restore({"--program-dir", s.program, "--folder", s.backup}, "x\nNie\n");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err,
            kWarning + "Odpowiedz t (tak) albo n (nie).\n" + kWarning + kRestoreDeclined + "\n");
}

// Success names where the set went or came from, how many files and bytes, how long.
TEST(CommandLine, SuccessSaysWhereHowMuchAndHowLong) {
  Scene s;
  const std::string restored = s.root.Sub("odtworzony");
  const Outcome backed_up = Backup({"--program-dir", s.program, "--folder", s.backup});
  EXPECT_EQ(backed_up.code, 0);
  const auto backup_lines = Lines(backed_up.err);
  ASSERT_EQ(backup_lines.size(), 2u) << backed_up.err;
  EXPECT_EQ(backup_lines[0], "Archiwizacja danych zakończyła się pomyślnie");
  // The expected size is summed from the files themselves, so the test does not depend on how
  // large the sample files are.
  std::int64_t bytes = 0;
  for (const auto& [name, content] : Snapshot(s.program)) {
    bytes += static_cast<std::int64_t>(content.size());
  }
  const std::string how_much = FilesAndBytes(63, bytes);
  // The scene's folders are on one disk, which the line says.
  EXPECT_EQ(WithoutTime(backup_lines[1]),
            "Kopia zapisana w folderze " + s.backup + ": " + how_much +
                ", czas: … s. Kopia jest na tym samym dysku co folder programu: nie przetrwa "
                "utraty tego dysku.");

  // "TAK" shows that the whole word in capitals is accepted as well as a single "t".
  const Outcome back = Restore({"--program-dir", restored, "--folder", s.backup}, "TAK\n");
  EXPECT_EQ(back.code, 0);
  const auto restore_lines = Lines(back.err);
  // At least two lines are needed, since the index below counts two back from the end and would
  // wrap for fewer.
  ASSERT_GE(restore_lines.size(), 2u) << back.err;
  EXPECT_TRUE(EndsWith(restore_lines[restore_lines.size() - 2],
                       "[t/n] Odtworzenie danych zakończyło się pomyślnie."));
  // The set is named by when it was made.
  const std::string line = std::regex_replace(
      restore_lines.back(), std::regex(" z kopii z [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} "),
      " z kopii z … ");
  EXPECT_EQ(WithoutTime(line), "Odtworzono dane w folderze " + restored +
                                   " z kopii z … w folderze " + s.backup + ": " + how_much +
                                   ", czas: … s.");
}

// --help, -h and /? alike; --version; both on standard output.
TEST(CommandLine, HelpAndVersion) {
  // The same checks serve both programs; the restore flag picks the one to run. Only the first
  // line is compared in full, and for the help forms the main headings are then looked for.
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool restore;
    std::string first;
  } rows[] = {
      {"backup --version",
       {"--version"},
       false,
       "Zabezpiecz - Merolinta, moduł \"Archiwizacja danych\", Wersja 4.0"},
      {"restore --version",
       {"--version"},
       true,
       "Odtworz - Merolinta, moduł \"Odtwarzanie danych\", Wersja 4.0"},
      {"backup /?", {"/?"}, false, kBackupUsage},
      {"restore -h", {"-h"}, true, kRestoreUsage},
      {"restore --help", {"--help"}, true, kRestoreUsage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = row.restore ? Restore(row.args) : Backup(row.args);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Lines(outcome.out).front(), row.first);
    if (row.args.front() != "--version") {
      EXPECT_NE(outcome.out.find("Kod wyjścia: 0 "), std::string::npos);
      EXPECT_NE(outcome.out.find("Przykłady:\n"), std::string::npos);
      EXPECT_NE(outcome.out.find("\nPlik ustawień: "), std::string::npos);
      EXPECT_NE(outcome.out.find("MeroBackRes.Ini\n"), std::string::npos);
    }
  }
}

// A check reads the whole set, names what differs in the program folder and changes
// nothing there; it reports on standard output, and its exit code and last line say
// whether the set is whole and the program folder matches it.
TEST(CommandLine, CheckComparesTheSetWithTheProgramFolderAndChangesNothing) {
  Scene s;
  const std::string whole = "Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.\n";
  // Runs the same check each time, so the two results differ only because of what happened to the
  // program folder in between.
  const auto check = [&] {
    return Restore({"--program-dir", s.program, "--folder", s.backup, "--check"});
  };
  const Outcome same = check();
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(same.out, whole + "Pliki folderu programu są takie same jak w kopii.\n" +
                          "Wynik sprawdzenia: kopia jest cała, a pliki folderu programu są takie "
                          "same jak w niej.\n");

  // One file is changed and one removed, and both count as different: the report must name each
  // with its own reason and give 2 as the total.
  WriteFile(s.program + "Ferno.db", "changed since the backup");
  std::filesystem::remove(s.program + "Balto.px");
  // Taken after the two edits, so the last comparison shows that the check neither repaired nor
  // added anything.
  const Files program = Snapshot(s.program);
  const Outcome differs = check();
  EXPECT_EQ(differs.code, 1);
  EXPECT_EQ(differs.err, "");
  EXPECT_EQ(differs.out, whole + "Plik różni się od kopii: " + s.program + "Ferno.db\n" +
                             "Brak pliku: " + s.program + "Balto.px\n" +
                             "Liczba plików różnych od kopii: 2\n" +
                             "Wynik sprawdzenia: kopia jest cała, ale folder programu różni się "
                             "od niej (plików różnych: 2).\n");
  EXPECT_EQ(Snapshot(s.program), program);
}

// A second run over the same program folder would build its staging pair under the
// same names as the first; it stops before touching anything.
TEST(CommandLine, ASecondRunOverTheSameProgramFolderStopsAtOnce) {
  Scene s;
  const Files program = Snapshot(s.program);
  const Files backup = Snapshot(s.backup);
  const std::string busy =
      "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.\n";
  {
    // Held by the test's own process while the programs run as separate ones, so the lock has to
    // work between processes. It ends with this block.
    RunLock other;
    ASSERT_TRUE(other.TryTake(s.program));
    // Both programs run while the list is being built, one after the other and with the lock held;
    // the loop only inspects the results.
    for (const Outcome& second :
         {Backup({"--program-dir", s.program, "--folder", s.backup}),
          Restore({"--program-dir", s.program, "--folder", s.backup, "--yes"})}) {
      EXPECT_EQ(second.code, 1);
      EXPECT_TRUE(StartsWith(second.err, busy)) << second.err;
    }
  }
  EXPECT_EQ(Snapshot(s.program), program);
  EXPECT_EQ(Snapshot(s.backup), backup);
  // With the lock gone the same backup succeeds, so the refusals came from the lock and nothing
  // stays behind to block later runs.
  EXPECT_EQ(Backup({"--program-dir", s.program, "--folder", s.backup}).code, 0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC defines __SANITIZE_ADDRESS__. The
// tests are nested because a compiler without __has_feature could not parse a call to it on the
// same line.
#define MERO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MERO_ASAN)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Reads that fail from outside the program, through the system's fault injection.
TEST(CommandLine, AnIoErrorIsDescribedAndLeavesTheCurrentData) {
#ifdef _WIN32
  GTEST_SKIP() << "fiu-run fails system calls through a Linux preload";
#else
  if (kSanitized) {
    GTEST_SKIP() << "fiu-run loads its library before the sanitizer runtime, which then "
                    "refuses to start; the plain build runs this test";
  }
  const std::string fiu_run = "/usr/bin/fiu-run";
  if (!std::filesystem::exists(fiu_run)) GTEST_SKIP() << "fiu-run (fiu-utils) is not installed";
  Scene s;
  const Files program = Snapshot(s.program);
  // The run's start line makes the history without a read; its end line needs one, which
  // fails as well, and is said to.
  const TempDir config;
  // The whole command is started through env, so the history goes into the temporary folder and
  // not the user's own configuration. Every read made through the faulted call fails with error 5,
  // which is EIO on Linux, so the very first file the restore reads already ends the run.
  const Outcome failed =
      RunProgram("/usr/bin/env", {"XDG_CONFIG_HOME=" + config.path(), fiu_run, "-x", "-c",
                                  "enable name=posix/io/rw/read,failinfo=5", ODTWORZ_EXE,
                                  "--program-dir", s.program, "--folder", s.backup, "--yes"});
  EXPECT_EQ(failed.code, 1);
  // The first file read is the set's sums file.
  EXPECT_EQ(failed.err, "Błąd wejścia/wyjścia (błąd urządzenia): " + s.backup +
                            "Merolinta-sumy.001\n" + kHistoryUnwritten + config.path() +
                            kHistoryFileName + "\n");
  Files after = Snapshot(s.program);
  // This name may be present after the run and is left out of the comparison; erase does nothing
  // if it is not there. Everything else must equal the state before.
  after.erase("Merolinta#.000");
  EXPECT_EQ(after, program);
#endif
}

// A medium with room for one set but not for a second beside it: the new one cannot be
// written whole, and the earlier one must stay usable.
TEST(CommandLine, ABackupThatFillsTheMediumKeepsTheEarlierSet) {
  TempDir root;
  const std::string program = root.Sub("program");
  const std::string backup = root.Sub("kopia");
  const std::string earlier = root.Sub("wczesniej");
  const std::string restored = root.Sub("odtworzony");
  // Returns an empty text for success, or else the step that went wrong, and stops at the first
  // such step because each one builds on those before it. No result at all means the private
  // mounts could not be made.
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountTmpfs(backup, "size=640k") != 0) return "cannot mount tmpfs";
    // Written with the same size as the program folder, so it serves as a copy of the data the
    // first backup holds. The program folder itself is overwritten below and could not be used for
    // the comparison at the end.
    WriteSampleProgramDir(earlier, 300 * 1024);
    WriteSampleProgramDir(program, 300 * 1024);
    if (Backup({"--program-dir", program, "--folder", backup}).code != 0) return "first backup";
    const Files set = Snapshot(backup);
    // The data grow, so the new set cannot fit in the 640 KiB beside the first one.
    WriteSampleProgramDir(program, 500 * 1024);
    const Outcome full = Backup({"--program-dir", program, "--folder", backup});
    if (full.code != 1) return "second backup ended with " + std::to_string(full.code);
    // What failed, how much room is needed where, and that the earlier set is intact.
    const auto lines = Lines(full.err);
    // Exactly three lines: the file that could not be written and why, the room needed together
    // with the state of the earlier copy, and the outcome. The figures in the second line vary, so
    // only its beginning and one sentence are compared.
    if (lines.size() != 3 ||
        lines[0] != "Błąd zapisu do pliku: " + backup + "Merolinta.001 (brak miejsca na nośniku)" ||
        !StartsWith(lines[1], "W folderze " + backup + " zabrakło miejsca na nową kopię (") ||
        lines[1].find("Wcześniejsza kopia pozostała nienaruszona.") == std::string::npos ||
        lines[2] !=
            "Archiwizacja przerwana. Folder programu i wcześniejsza kopia w folderze "
            "docelowym pozostały bez zmian.") {
      return "second backup said: " + full.err;
    }
    // Comparing the files shows that nothing was overwritten or left over; the restore that
    // follows shows that the set can still be used.
    if (Snapshot(backup) != set) return "the earlier set changed";
    const Outcome back = Restore({"--program-dir", restored, "--folder", backup, "--yes"});
    if (back.code != 0) return "restore said: " + back.err;
    if (Snapshot(restored) != Snapshot(earlier)) return "the restored files differ";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "needs a small tmpfs medium; " << test::NoMountsReason();
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace mero
