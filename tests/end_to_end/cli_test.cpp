#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/run_lock.h"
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

const std::string kBackupUsage =
    "Użycie: Zabezpiecz [--program-dir FOLDER] --folder FOLDER\n"
    "        Zabezpiecz [--program-dir FOLDER] --drive LITERA\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       zapis kopii do wybranego foldera\n"
    "  --drive LITERA        zapis kopii na dyskietki w stacji LITERA\n";
const std::string kRestoreUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes | --check]\n"
    "        Odtworz [--program-dir FOLDER] --drive LITERA [--yes | --check]\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       odczyt kopii z wybranego foldera\n"
    "  --drive LITERA        odczyt kopii z dyskietek w stacji LITERA\n"
    "  --yes                 bez pytania o zastąpienie bieżących danych\n"
    "  --check               tylko sprawdzenie kopii i porównanie jej z folderem programu,\n"
    "                        bez żadnych zmian\n";
const std::string kWarning =
    "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować? [t/n] ";

using test::Outcome;
using test::RunProgram;

Outcome Backup(const std::vector<std::string>& args,
               const std::optional<std::string>& input = std::nullopt) {
  return RunProgram(ZABEZPIECZ_EXE, args, input);
}
Outcome Restore(const std::vector<std::string>& args,
                const std::optional<std::string>& input = std::nullopt) {
  return RunProgram(ODTWORZ_EXE, args, input);
}

std::string NoSeparator(const std::string& dir) {
  return dir.substr(0, dir.size() - 1);
}

TEST(CommandLine, BackupToAFolderThenRestoreReproducesTheSet) {
  TempDir root;
  const std::string program = root.Sub("program");
  const std::string backup = root.Sub("kopia");
  const std::string restored = root.Sub("odtworzony");
  WriteSampleProgramDir(program);
  const Files set = Snapshot(program);

  const Outcome backed_up = Backup({"--program-dir", program, "--folder", NoSeparator(backup)});
  EXPECT_EQ(backed_up.code, 0);
  EXPECT_EQ(backed_up.err, "Archiwizacja danych zakończyła się pomyślnie\n");
  EXPECT_EQ(Snapshot(program), set) << "the staging pair is gone";

  const Outcome confirmed = Restore({"--program-dir", restored, "--folder", backup}, "t\n");
  EXPECT_EQ(confirmed.code, 0);
  EXPECT_EQ(confirmed.err, kWarning + "Odtworzenie danych zakończyło się pomyślnie.\n");
  EXPECT_EQ(Snapshot(restored), set);

  const std::string again = root.Sub("znowu");
  const Outcome forced = Restore({"--program-dir", again, "--folder", backup, "--yes"});
  EXPECT_EQ(forced.code, 0);
  EXPECT_EQ(forced.err, "Odtworzenie danych zakończyło się pomyślnie.\n");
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
  EXPECT_EQ(backed_up.err, "Archiwizacja danych zakończyła się pomyślnie\n");
  const Outcome back = Restore({"--program-dir", restored, "--folder", backup, "--yes"});
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(back.err, "Odtworzenie danych zakończyło się pomyślnie.\n");
  EXPECT_EQ(Snapshot(restored), Snapshot(program));

  const Outcome none = Restore({"--program-dir", restored, "--folder", empty, "--yes"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "Brak pliku: " + empty + "Merolinta#.001\n");
}

// A program folder with the current data and, in the chosen folder, a backup of it.
struct Scene {
  Scene() {
    WriteSampleProgramDir(program, 64 * 1024);
    const Outcome made = Backup({"--program-dir", program, "--folder", backup});
    EXPECT_EQ(made.code, 0) << made.err;
  }
  TempDir root;
  std::string program = root.Sub("program");
  std::string backup = root.Sub("kopia");
  std::string empty = root.Sub("pusty");
  std::string missing = root.path() + "nie-ma";
};

struct Row {
  const char* name;
  std::function<void(Scene&)> arrange;
  std::function<Outcome(const Scene&)> run;
  int code;
  std::function<std::string(const Scene&)> err;
  // What a check reports on standard output; nothing for the other runs.
  std::function<std::string(const Scene&)> out = nullptr;
};

const std::string kCheckFailed =
    "Wynik sprawdzenia: BŁĄD - kopii nie da się odtworzyć albo nie dało się jej odczytać "
    "(przyczyna powyżej).\n";

// Whatever ends a run early, the current data and the backup stay as they were.
TEST(CommandLine, ExitCodesAndMessages) {
  const auto nothing = [](Scene&) {};
  const Row rows[] = {
      {"backup: an option without its value", nothing,
       [](const Scene&) { return Backup({"--folder"}); }, 2,
       [](const Scene&) { return "Brak wartości opcji: --folder\n" + kBackupUsage; }},
      {"backup: an option only the restore takes", nothing,
       [](const Scene& s) {
         return Backup({"--yes", "--folder", s.backup});
       },
       2, [](const Scene&) { return "Nieznana opcja: --yes\n" + kBackupUsage; }},
      {"restore: a drive that is not one letter", nothing,
       [](const Scene&) {
         return Restore({"--drive", "AB", "--yes"});
       },
       2, [](const Scene&) { return "Niepoprawna litera stacji dysków: AB\n" + kRestoreUsage; }},
      {"restore: a check cannot be agreed to beforehand", nothing,
       [](const Scene& s) {
         return Restore({"--folder", s.backup, "--check", "--yes"});
       },
       2, [](const Scene&) { return "Opcje --yes i --check wykluczają się.\n" + kRestoreUsage; }},
      {"backup: no check of its own", nothing,
       [](const Scene& s) {
         return Backup({"--folder", s.backup, "--check"});
       },
       2, [](const Scene&) { return "Nieznana opcja: --check\n" + kBackupUsage; }},
      {"check: a damaged set",
       [](Scene& s) {
         std::string volume = ReadFile(s.backup + "Merolinta.001");
         volume[volume.size() / 2] ^= 0x01;
         WriteFile(s.backup + "Merolinta.001", volume);
       },
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup, "--check"});
       },
       1, [](const Scene&) { return std::string(); },
       [](const Scene& s) {
         return "Suma kontrolna się nie zgadza, plik jest uszkodzony: " + s.backup +
                "Merolinta.001\n" + kCheckFailed;
       }},
      {"check: no set in the folder", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.empty, "--check"});
       },
       1, [](const Scene&) { return std::string(); },
       [](const Scene& s) { return "Brak pliku: " + s.empty + "Merolinta#.001\n" + kCheckFailed; }},
      {"restore: both a folder and a drive", nothing,
       [](const Scene& s) {
         return Restore({"--folder", s.backup, "--drive", "A"});
       },
       2,
       [](const Scene&) { return "Podaj jedną z opcji --folder albo --drive.\n" + kRestoreUsage; }},
      {"backup: a folder that does not exist", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", s.missing});
       },
       1, [](const Scene&) { return std::string("Podana ścieżka nie istnieje.\n"); }},
      {"restore: a folder that does not exist", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.missing, "--yes"});
       },
       1, [](const Scene&) { return std::string("Podana ścieżka nie istnieje.\n"); }},
      {"backup: an empty folder", nothing,
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", ""});
       },
       1, [](const Scene&) { return std::string("Folder docelowy musi być podany.\n"); }},
      {"restore: an empty folder, checked after the warning", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder="}, "t\n");
       },
       1, [](const Scene&) { return kWarning + "Folder źródłowy musi być podany.\n"; }},
      {"restore: the warning answered by the end of input", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup});
       },
       1, [](const Scene&) { return kWarning + "n\n"; }},
      {"restore: the warning answered No", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup}, "x\nn\n");
       },
       1, [](const Scene&) { return kWarning + kWarning; }},
      {"backup: a file of the set missing",
       [](Scene& s) { std::filesystem::remove(s.program + "Ferno.px"); },
       [](const Scene& s) {
         return Backup({"--program-dir", s.program, "--folder", s.backup});
       },
       1, [](const Scene& s) { return "Brak pliku: " + s.program + "Ferno.px\n"; }},
      {"restore: no set in the folder", nothing,
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.empty, "--yes"});
       },
       1, [](const Scene& s) { return "Brak pliku: " + s.empty + "Merolinta#.001\n"; }},
      {"restore: a volume shorter than its index",
       [](Scene& s) {
         const std::string volume = ReadFile(s.backup + "Merolinta.001");
         WriteFile(s.backup + "Merolinta.001", volume.substr(0, volume.size() - 1));
       },
       [](const Scene& s) {
         return Restore({"--program-dir", s.program, "--folder", s.backup, "--yes"});
       },
       1,
       [](const Scene& s) {
         return "Plik jest krótszy, niż podaje indeks archiwum: " + s.backup + "Merolinta.001\n";
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    row.arrange(s);
    const Files program = Snapshot(s.program);
    const Files backup = Snapshot(s.backup);
    const Outcome outcome = row.run(s);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_EQ(outcome.err, row.err(s));
    EXPECT_EQ(outcome.out, row.out ? row.out(s) : "");
    EXPECT_EQ(Snapshot(s.program), program);
    EXPECT_EQ(Snapshot(s.backup), backup);
  }
}

// A check reads the whole set, names what differs in the program folder and changes
// nothing there; it reports on standard output, and its exit code and last line say
// whether the set is whole and the program folder matches it.
TEST(CommandLine, CheckComparesTheSetWithTheProgramFolderAndChangesNothing) {
  Scene s;
  const std::string whole = "Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.\n";
  const auto check = [&] {
    return Restore({"--program-dir", s.program, "--folder", s.backup, "--check"});
  };
  const Outcome same = check();
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(same.out, whole + "Pliki folderu programu są takie same jak w kopii.\n" +
                          "Wynik sprawdzenia: kopia jest cała, a pliki folderu programu są takie "
                          "same jak w niej.\n");

  WriteFile(s.program + "Ferno.db", "changed since the backup");
  std::filesystem::remove(s.program + "Balto.px");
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
    RunLock other;
    ASSERT_TRUE(other.TryTake(s.program));
    for (const Outcome& second :
         {Backup({"--program-dir", s.program, "--folder", s.backup}),
          Restore({"--program-dir", s.program, "--folder", s.backup, "--yes"})}) {
      EXPECT_EQ(second.code, 1);
      EXPECT_EQ(second.err, busy);
    }
  }
  EXPECT_EQ(Snapshot(s.program), program);
  EXPECT_EQ(Snapshot(s.backup), backup);
  EXPECT_EQ(Backup({"--program-dir", s.program, "--folder", s.backup}).code, 0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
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
  const Outcome failed =
      RunProgram(fiu_run, {"-x", "-c", "enable name=posix/io/rw/read,failinfo=5", ODTWORZ_EXE,
                           "--program-dir", s.program, "--folder", s.backup, "--yes"});
  EXPECT_EQ(failed.code, 1);
  // The first file read is the set's sums file.
  EXPECT_EQ(failed.err,
            "Błąd wejścia/wyjścia (błąd urządzenia): " + s.backup + "Merolinta-sumy.001\n");
  Files after = Snapshot(s.program);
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
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountTmpfs(backup, "size=640k") != 0) return "cannot mount tmpfs";
    WriteSampleProgramDir(earlier, 300 * 1024);
    WriteSampleProgramDir(program, 300 * 1024);
    if (Backup({"--program-dir", program, "--folder", backup}).code != 0) return "first backup";
    const Files set = Snapshot(backup);
    WriteSampleProgramDir(program, 500 * 1024);
    const Outcome full = Backup({"--program-dir", program, "--folder", backup});
    if (full.code != 1) return "second backup ended with " + std::to_string(full.code);
    const std::string expected =
        "Błąd zapisu do pliku: " + backup + "Merolinta.001 (brak miejsca na nośniku)\n";
    if (full.err != expected) return "second backup said: " + full.err;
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
