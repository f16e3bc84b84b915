/*
 * Checks the command-line parser and the refusal of unfit drive letters against tables of cases. A
 * parser row holds arguments, the program they are meant for, and either the expected fields or
 * the exact Polish message. The three parser tests pass their rows through ParsedAsExpected, which
 * checks the message and gives back the parsed arguments only where success was both expected and
 * reached; the tests then compare the fields their own table covers. The last test gives
 * RefuseDrive one made-up drive type at a time. Rows share no state, so their order does not
 * matter.
 */
#include "common/cli/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_drives.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// The arguments parsed for the restore or the backup, which must say `error` ("" for
// none): what they gave where no error was expected, else nothing.
std::optional<CommandLineArgs> ParsedAsExpected(const std::vector<std::string>& args, bool restore,
                                                const std::string& error) {
  // Starts empty because "" is how a row says that no error is expected: a successful parse must
  // end with it still empty.
  std::string said;
  // The program decides which options exist: `--into=/tmp/stary` parses for the restore, while the
  // backup answers "Nieznana opcja: --into".
  auto parsed = ParseCommandLine(args, restore ? Program::kRestore : Program::kBackup, said);
  // Compared before the branch, so an unwanted message is printed even where the parse should have
  // succeeded. This is EXPECT and not ASSERT because a fatal assertion cannot be used in a
  // function that returns a value.
  EXPECT_EQ(said, error);
  // Branches on what the row expects, not on what the parser did. A parse that wrongly succeeds is
  // recorded as a failure and its value dropped, so the caller does not compare it with fields the
  // row never filled in.
  if (!error.empty()) {
    EXPECT_FALSE(parsed.has_value());
    return std::nullopt;
  }
  // Not fatal: after an unexpected refusal the empty optional is still returned, so callers must
  // test it before using `->`.
  EXPECT_TRUE(parsed.has_value());
  return parsed;
}

// The fields a successful row expects. Rows name just the ones they set, and the rest keep these
// defaults, which are compared too: an option that spills into another field fails its row.
// Designated initializers must follow the order of declaration, so moving a field here means
// reordering the rows that name it.
struct Parsed {
  // Optional, so that an option not given (nullopt) differs from one given empty. `--folder=`
  // expects the folder to be "", whereas an empty `--program-dir` is refused outright.
  std::optional<std::string> program_dir = std::nullopt;
  std::optional<std::string> folder = std::nullopt;
  // The bare capital letter, however it was typed: `a`, `A:` and `a:/` all give 'A', and `b:\`
  // gives 'B'. More after the colon, as in `A:x`, is an error.
  std::optional<char> drive = std::nullopt;
  bool yes = false;
  bool help = false;
  bool version = false;
  // `older` comes from `--keep`, the other counts from the `--keep-...` option of the same name.
  // Counts run from 0 to 999, so 1000 and -1 are refused. Daily and weekly rules of 0 alone are
  // refused because they would keep nothing, but `--keep 0 --keep-daily 0` passes, since `--keep
  // 0` asks for that openly.
  RetentionRules keep = {};
  bool allow_other_source = false;
  std::optional<std::string> into = std::nullopt;
  // Typed in minutes but held in milliseconds, so that fractions compare exactly: `0,5`, with a
  // decimal comma, is 30 seconds or 30000 ms, and 15 is 900000 ms. The upper limit is 1440
  // minutes, one day; 1441 is refused.
  std::optional<std::chrono::milliseconds> wait = std::nullopt;
};

// Covers the options that pick the place, the retention rules, the wait and the switches, along
// with the pairs that exclude each other. A run needs a folder or a drive, but `--help`, `-h`,
// `/?` and `--version` are accepted without one.
TEST(ParseCommandLine, TakesTheOptionsOrSaysWhatIsWrong) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    // True parses for the restore, false for the backup. Some messages depend on it: with no
    // source or target the restore also offers `--from`, which the backup does not know.
    bool restore;
    Parsed parsed;      // when error is empty
    // Matched whole, including the value quoted back as typed, so any change to the wording of a
    // message has to be made here as well.
    std::string error;  // the reason given, in Polish
  } rows[] = {
      {"a folder", {"--folder", "/k"}, false, {.folder = "/k"}, ""},
      {"a drive, upper-cased", {"--drive", "a"}, false, {.drive = 'A'}, ""},
      {"a drive as Windows writes it", {"--drive", "A:"}, false, {.drive = 'A'}, ""},
      {"a drive's root, lower case", {"--drive=b:\\"}, false, {.drive = 'B'}, ""},
      {"a drive's root with a slash", {"--drive", "a:/"}, false, {.drive = 'A'}, ""},
      {"/? alone", {"/?"}, false, {.help = true}, ""},
      {"--version alone", {"--version"}, true, {.version = true}, ""},
      {"values after an equals sign",
       {"--program-dir=/p", "--folder=/k"},
       false,
       {.program_dir = "/p", .folder = "/k"},
       ""},
      {"an empty folder is left to the run to refuse", {"--folder="}, false, {.folder = ""}, ""},
      {"--yes where the program takes it",
       {"--drive", "B", "--yes"},
       true,
       {.drive = 'B', .yes = true},
       ""},
      {"--help alone", {"--help"}, false, {.help = true}, ""},
      {"-h alone", {"-h"}, true, {.help = true}, ""},
      {"--help among others",
       {"--folder", "/k", "--help"},
       false,
       {.folder = "/k", .help = true},
       ""},
      {"--yes where the program does not take it",
       {"--yes", "--folder", "/k"},
       false,
       {},
       "Nieznana opcja: --yes"},
      {"an unknown option", {"--fast", "--folder", "/k"}, false, {}, "Nieznana opcja: --fast"},
      {"a bare word", {"kopia"}, false, {}, "Nieznana opcja: kopia"},
      {"a value for a switch", {"--help=1"}, false, {}, "Opcja nie przyjmuje wartości: --help"},
      {"a value missing at the end", {"--folder"}, false, {}, "Brak wartości opcji: --folder"},
      {"the folder given twice",
       {"--folder", "/a", "--folder", "/b"},
       false,
       {},
       "Opcja podana więcej niż raz: --folder"},
      {"the drive given twice",
       {"--drive", "A", "--drive=B"},
       false,
       {},
       "Opcja podana więcej niż raz: --drive"},
      {"the program folder given twice",
       {"--program-dir", "/p", "--program-dir", "/q", "--folder", "/k"},
       false,
       {},
       "Opcja podana więcej niż raz: --program-dir"},
      {"an empty program folder",
       {"--program-dir", "", "--folder", "/k"},
       false,
       {},
       "Pusta wartość opcji: --program-dir"},
      {"a drive of two letters",
       {"--drive", "AB"},
       false,
       {},
       "Niepoprawna litera stacji dysków: AB (podaj np. A albo A:)"},
      {"a drive that is no letter",
       {"--drive", "1"},
       false,
       {},
       "Niepoprawna litera stacji dysków: 1 (podaj np. A albo A:)"},
      {"a letter with something else after its colon",
       {"--drive", "A:x"},
       false,
       {},
       "Niepoprawna litera stacji dysków: A:x (podaj np. A albo A:)"},
      {"neither folder nor drive",
       {},
       true,
       {},
       "Podaj jedną z opcji --folder, --from albo --drive."},
      {"the backup's count of older sets and its flag",
       {"--folder", "/k", "--keep", "3", "--allow-other-source"},
       false,
       {.folder = "/k", .keep = {.older = 3}, .allow_other_source = true},
       ""},
      {"none kept",
       {"--keep=0", "--folder", "/k"},
       false,
       {.folder = "/k", .keep = {.older = 0}},
       ""},
      {"the rules by count and by age",
       {"--keep-last", "2", "--keep-daily=7", "--folder", "/k", "--keep-weekly", "4",
        "--keep-monthly", "0", "--keep-yearly", "3"},
       false,
       {.folder = "/k", .keep = {.last = 2, .daily = 7, .weekly = 4, .monthly = 0, .yearly = 3}},
       ""},
      {"rules beside a count of older sets",
       {"--folder", "/k", "--keep", "0", "--keep-daily", "0"},
       false,
       {.folder = "/k", .keep = {.older = 0, .daily = 0}},
       ""},
      {"rules that keep nothing",
       {"--folder", "/k", "--keep-daily", "0", "--keep-weekly", "0"},
       false,
       {},
       "Podane zasady nie zachowują żadnej starszej kopii: podaj liczbę większą od 0 (albo "
       "--keep 0, aby zostawić tylko najnowszą kopię)."},
      {"a rule twice",
       {"--folder", "/k", "--keep-weekly", "1", "--keep-weekly=2"},
       false,
       {},
       "Opcja podana więcej niż raz: --keep-weekly"},
      {"a rule that is no number",
       {"--folder", "/k", "--keep-monthly", "12m"},
       false,
       {},
       "Niepoprawna liczba zachowanych kopii: 12m (podaj od 0 do 999)"},
      {"a rule for media",
       {"--drive", "A", "--keep-yearly", "2"},
       false,
       {},
       "Opcje --keep, --keep-... i --allow-other-source dotyczą tylko zapisu do foldera "
       "(--folder)."},
      {"a rule where the restore runs",
       {"--folder", "/k", "--keep-daily", "1"},
       true,
       {},
       "Nieznana opcja: --keep-daily"},
      {"a wait in minutes, for either program",
       {"--folder", "/k", "--wait", "15"},
       true,
       {.folder = "/k", .wait = std::chrono::minutes(15)},
       ""},
      {"a wait of half a minute",
       {"--wait=0,5", "--drive", "A"},
       false,
       {.drive = 'A', .wait = std::chrono::seconds(30)},
       ""},
      {"a wait that is no number",
       {"--folder", "/k", "--wait", "długo"},
       false,
       {},
       "Niepoprawny czas czekania: długo (podaj liczbę minut od 0 do 1440)"},
      {"a wait longer than a day",
       {"--folder", "/k", "--wait", "1441"},
       true,
       {},
       "Niepoprawny czas czekania: 1441 (podaj liczbę minut od 0 do 1440)"},
      {"a count that is no number",
       {"--folder", "/k", "--keep", "dużo"},
       false,
       {},
       "Niepoprawna liczba zachowanych kopii: dużo (podaj od 0 do 999)"},
      {"a count too large",
       {"--folder", "/k", "--keep", "1000"},
       false,
       {},
       "Niepoprawna liczba zachowanych kopii: 1000 (podaj od 0 do 999)"},
      {"a negative count",
       {"--folder", "/k", "--keep", "-1"},
       false,
       {},
       "Niepoprawna liczba zachowanych kopii: -1 (podaj od 0 do 999)"},
      {"the count for media",
       {"--drive", "A", "--keep", "2"},
       false,
       {},
       "Opcje --keep, --keep-... i --allow-other-source dotyczą tylko zapisu do foldera "
       "(--folder)."},
      {"a set into a folder of its own",
       {"--folder", "/k", "--into=/tmp/stary"},
       true,
       {.folder = "/k", .into = "/tmp/stary"},
       ""},
      {"into a folder from media",
       {"--drive", "A", "--into", "/tmp/stary"},
       true,
       {},
       "Opcja --into dotyczy kopii w folderze: podaj --folder."},
      {"into a folder and a check",
       {"--folder", "/k", "--into", "/tmp/stary", "--check"},
       true,
       {},
       "Opcje --into i --check wykluczają się."},
      {"into no folder", {"--folder", "/k", "--into="}, true, {}, "Pusta wartość opcji: --into"},
      {"into where the backup runs",
       {"--folder", "/k", "--into", "/tmp/stary"},
       false,
       {},
       "Nieznana opcja: --into"},
      {"the backup's flag where the restore runs",
       {"--folder", "/k", "--allow-other-source"},
       true,
       {},
       "Nieznana opcja: --allow-other-source"},
      {"the count where the restore runs",
       {"--folder", "/k", "--keep", "1"},
       true,
       {},
       "Nieznana opcja: --keep"},
      {"both folder and drive",
       {"--folder", "/k", "--drive", "A"},
       false,
       {},
       "Podaj jedną z opcji --folder albo --drive."},
  };
  for (const auto& row : rows) {
    // Adds the row's name to failures raised until the end of this pass, those inside
    // ParsedAsExpected included; without it a failure would not tell which row it came from.
    SCOPED_TRACE(row.name);
    const auto parsed = ParsedAsExpected(row.args, row.restore, row.error);
    // Empty both for a row that expects an error and for an unexpected refusal, which has already
    // been recorded. Either way there is nothing to compare, and the remaining rows still run.
    if (!parsed) continue;
    // Optionals are compared as a whole: nullopt equals nullopt, but not an optional that holds
    // "".
    EXPECT_EQ(parsed->program_dir, row.parsed.program_dir);
    EXPECT_EQ(parsed->folder, row.parsed.folder);
    EXPECT_EQ(parsed->drive, row.parsed.drive);
    EXPECT_EQ(parsed->yes, row.parsed.yes);
    EXPECT_EQ(parsed->help, row.parsed.help);
    EXPECT_EQ(parsed->version, row.parsed.version);
    EXPECT_EQ(parsed->keep, row.parsed.keep);
    EXPECT_EQ(parsed->allow_other_source, row.parsed.allow_other_source);
    EXPECT_EQ(parsed->into, row.parsed.into);
    EXPECT_EQ(parsed->wait, row.parsed.wait);
  }
}

// The history, the schedule and the scheduled run: the backup's alone.
TEST(ParseCommandLine, TakesTheBackupsOwnOptions) {
  // Rows are filled by position and may stop early, leaving the later fields at their defaults.
  // `{}` in the place of an optional means nullopt, so the `--unschedule` row passes two of them
  // to reach its `true`. A field added in the middle would shift the values of the rows that go
  // past it.
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool restore;
    // How many entries to show: a bare `--history` gives 20, and a count may follow as the next
    // argument or after an equals sign. Zero is refused, and so is a folder beside it.
    std::optional<int> history = std::nullopt;
    // Minutes since midnight: 7:05 is 7 * 60 + 5 = 425, and 23:59 is 1439, the last one possible,
    // as 24:00 is refused. The hour may have one digit, but the minutes cannot be left out.
    std::optional<int> schedule_minutes = std::nullopt;
    // Accepted with no folder or drive, unlike `--schedule`, which needs a folder.
    bool unschedule = false;
    // The backup takes it beside a folder; the restore takes it only together with `--list
    // --check`.
    bool scheduled = false;
    // Defaults to "", so a row that stops before it is one that must parse.
    std::string error = "";
  } rows[] = {
      {"--history alone shows 20", {"--history"}, false, 20},
      {"--history with a count", {"--history", "5"}, false, 5},
      {"--history=count", {"--history=100"}, false, 100},
      {"--history of none",
       {"--history", "0"},
       false,
       {},
       {},
       false,
       false,
       "Niepoprawna liczba wpisów historii: 0"},
      {"--history with a folder",
       {"--history", "--folder", "/k"},
       false,
       {},
       {},
       false,
       false,
       "Opcja --history nie łączy się z innymi."},
      {"--schedule", {"--schedule", "daily", "7:05", "--folder", "/k"}, false, {}, 7 * 60 + 5},
      {"--schedule in Polish",
       {"--folder", "/k", "--schedule", "codziennie", "23:59"},
       false,
       {},
       23 * 60 + 59},
      {"--schedule at an hour that is none",
       {"--schedule", "daily", "24:00", "--folder", "/k"},
       false,
       {},
       {},
       false,
       false,
       "Niepoprawna godzina: 24:00 (podaj GG:MM, np. 14:30)"},
      {"--schedule without minutes",
       {"--schedule", "daily", "14", "--folder", "/k"},
       false,
       {},
       {},
       false,
       false,
       "Niepoprawna godzina: 14 (podaj GG:MM, np. 14:30)"},
      {"--schedule weekly",
       {"--schedule", "weekly", "14:30", "--folder", "/k"},
       false,
       {},
       {},
       false,
       false,
       "Po --schedule podaj daily i godzinę, np. --schedule daily 14:30"},
      {"--schedule onto media",
       {"--schedule", "daily", "14:30", "--drive", "A"},
       false,
       {},
       {},
       false,
       false,
       "Zaplanować można tylko kopię do foldera: podaj --folder."},
      {"--schedule without a folder",
       {"--schedule", "daily", "14:30"},
       false,
       {},
       {},
       false,
       false,
       "Podaj jedną z opcji --folder albo --drive."},
      {"--unschedule", {"--unschedule"}, false, {}, {}, true},
      {"--scheduled", {"--folder", "/k", "--scheduled"}, false, {}, {}, false, true},
      {"--scheduled twice",
       {"--folder", "/k", "--scheduled", "--scheduled"},
       false,
       {},
       {},
       false,
       false,
       "Opcja podana więcej niż raz: --scheduled"},
      {"the restore takes it for the check of the kept sets only",
       {"--folder", "/k", "--scheduled"},
       true,
       {},
       {},
       false,
       false,
       "Opcja --scheduled dotyczy tu tylko sprawdzenia kopii: --list --check."},
      {"the restore's check of the kept sets",
       {"--folder", "/k", "--list", "--check", "--scheduled"},
       true,
       {},
       {},
       false,
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the four fields of this table are compared below. A `--folder` in the arguments is
    // there to make them valid, and its value is not checked here.
    const auto parsed = ParsedAsExpected(row.args, row.restore, row.error);
    if (!parsed) continue;
    EXPECT_EQ(parsed->history, row.history);
    EXPECT_EQ(parsed->schedule_minutes, row.schedule_minutes);
    EXPECT_EQ(parsed->unschedule, row.unschedule);
    EXPECT_EQ(parsed->scheduled, row.scheduled);
  }
}

// The backup's second copy and the restore's remote source.
TEST(ParseCommandLine, TakesTheSecondCopyAndTheRemote) {
  // Also filled by position, with three neighbouring optionals of one type: a value put in the
  // wrong place still compiles and shows only as a failed comparison.
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool restore;
    // Kept as typed, whether a path or a remote: `rclone:s:k` stays whole, prefix included.
    // `rclone:s` is refused because the second colon and the path after it are absent.
    std::optional<std::string> copy_to = std::nullopt;
    // `--from` is sorted by its value: `rclone:s:k` lands here and leaves the folder unset, while
    // `/k` lands in `folder` just as if `--folder` had been used.
    std::optional<std::string> remote = std::nullopt;
    // `--from` and `--folder` count as the same option, so giving both is reported as `--folder`
    // given more than once, even when the first names a remote.
    std::optional<std::string> folder = std::nullopt;
    std::string error = "";
  } rows[] = {
      {"a second folder", {"--folder", "/k", "--copy-to", "/nas/k"}, false, "/nas/k", {}, "/k"},
      {"a remote", {"--folder", "/k", "--copy-to=rclone:s:k"}, false, "rclone:s:k", {}, "/k"},
      {"a remote that is none",
       {"--folder", "/k", "--copy-to", "rclone:s"},
       false,
       {},
       {},
       {},
       "Niepoprawne miejsce zdalne: rclone:s (podaj rclone:NAZWA:ścieżka, np. "
       "rclone:serwer:kopie)"},
      {"onto media",
       {"--drive", "A", "--copy-to", "/nas"},
       false,
       {},
       {},
       {},
       "Druga kopia (--copy-to) dotyczy tylko zapisu do foldera (--folder)."},
      {"twice",
       {"--folder", "/k", "--copy-to", "/a", "--copy-to", "/b"},
       false,
       {},
       {},
       {},
       "Opcja podana więcej niż raz: --copy-to"},
      {"empty",
       {"--folder", "/k", "--copy-to="},
       false,
       {},
       {},
       {},
       "Pusta wartość opcji: --copy-to"},
      {"the restore takes no second copy",
       {"--folder", "/k", "--copy-to", "/a"},
       true,
       {},
       {},
       {},
       "Nieznana opcja: --copy-to"},
      {"with the schedule",
       {"--schedule", "daily", "7:05", "--folder", "/k", "--copy-to", "rclone:s:k"},
       false,
       "rclone:s:k",
       {},
       "/k"},
      {"from a remote",
       {"--from", "rclone:s:k", "--set", "2026-12-16_1530"},
       true,
       {},
       "rclone:s:k"},
      {"from a folder, as --folder", {"--from", "/k", "--list"}, true, {}, {}, "/k"},
      {"from a remote and a folder",
       {"--from", "rclone:s:k", "--folder", "/k"},
       true,
       {},
       {},
       {},
       "Opcja podana więcej niż raz: --folder"},
      {"no source",
       {"--yes"},
       true,
       {},
       {},
       {},
       "Podaj jedną z opcji --folder, --from albo --drive."},
      {"the backup takes no remote source",
       {"--from", "rclone:s:k"},
       false,
       {},
       {},
       {},
       "Nieznana opcja: --from"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parsed = ParsedAsExpected(row.args, row.restore, row.error);
    if (!parsed) continue;
    // Exactly one of `remote` and `folder` is set in the rows that use `--from` and succeed, so
    // comparing both also catches a source stored in the wrong one.
    EXPECT_EQ(parsed->copy_to, row.copy_to);
    EXPECT_EQ(parsed->remote, row.remote);
    EXPECT_EQ(parsed->folder, row.folder);
  }
}

// A letter that names a drive that is there but is not removable is refused before the
// run starts; one without its medium yet is left to the run's prompts.
TEST(RefuseDrive, RefusesWhatIsThereAndIsNoRemovableDrive) {
  const struct {
    const char* name;
    char letter;
    // The type reported for the letter. It does not decide alone: NoRoot is accepted for A, whose
    // disk may still be put in, but refused for Q as a drive that does not exist.
    DriveType type;
    std::string refusal;  // "" when taken
  } rows[] = {
      {"a removable drive", 'A', DriveType::Removable, ""},
      {"A without its medium yet", 'A', DriveType::NoRoot, ""},
      {"a fixed disk", 'C', DriveType::Fixed,
       "Stacja C: nie jest stacją dysków wymiennych (to dysk stały). Podaj literę stacji "
       "dyskietek, np. --drive A."},
      {"a network drive", 'N', DriveType::Remote,
       "Stacja N: nie jest stacją dysków wymiennych (to dysk sieciowy). Podaj literę stacji "
       "dyskietek, np. --drive A."},
      {"a letter no drive has", 'Q', DriveType::NoRoot,
       "Nie ma stacji Q: Podaj literę stacji dyskietek, np. --drive A."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory for each row, declared before the drives that are given its path, so that it
    // is destroyed after them.
    const test::TempDir base;
    test::FakeDrives drives(base.path());
    // Replaces the whole table, so the row's letter is the one drive with a type set here.
    drives.types = {{row.letter, row.type}};
    // No refusal is turned into "", which lets accepted and refused letters share a single
    // comparison.
    EXPECT_EQ(RefuseDrive(row.letter, drives).value_or(""), row.refusal);
  }
}

}  // namespace
}  // namespace mero
