/*
 * Runs a backup from command-line arguments and gives back the process exit code.
 * BackupCommandLine hands the shared CommandLineMain the help text, the version and the function
 * Backup, which receives the parsed arguments. Backup joins them with the settings file into one
 * BackupRequest and passes it to RunBackup, which does the work and tells the user how it went.
 * Nothing is kept between calls, and Backup itself never looks at the scheduling or history
 * options. The help text is put together at compile time, with examples that suit the platform.
 */
#include "backup/cli/command_line.h"

#include "backup/core/backup_run.h"
#include "common/cli/command_line.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

#ifdef _WIN32
// Each backslash is doubled for the literal, so \\\\serwer\\kopie is printed as \\serwer\kopie.
// The pieces carry no commas, because kUsage joins them to its own text.
#define MERO_EXAMPLES                                               \
  "  Zabezpiecz --folder D:\\Kopie\n"                               \
  "  Zabezpiecz --folder D:\\Kopie --copy-to \\\\serwer\\kopie\n"   \
  "  Zabezpiecz --folder D:\\Kopie --copy-to rclone:chmura:kopie\n" \
  "  Zabezpiecz --program-dir C:\\Merolinta --drive A:\n"
// The 24 leading spaces put this line in the description column of the option list, where it
// continues the --schedule entry.
#define MERO_SCHEDULER "                        (zadanie Harmonogramu zadań)\n"
#else
// Both branches must define the same two names, or kUsage does not compile. Every build that is
// not for Windows gets these paths.
#define MERO_EXAMPLES                                                  \
  "  Zabezpiecz --folder /media/kopie\n"                               \
  "  Zabezpiecz --folder /media/kopie --copy-to /mnt/nas/kopie\n"      \
  "  Zabezpiecz --folder /media/kopie --copy-to rclone:chmura:kopie\n" \
  "  Zabezpiecz --program-dir /srv/merolinta --drive A\n"
#define MERO_SCHEDULER "                        (minutnik systemd użytkownika)\n"
#endif

// One string made of adjacent literals, so a comma between the pieces would break it, and a line
// without its \n runs into the next. The defaults (7 earlier copies, 30 minutes, 20 runs), the
// range 0 to 999 and the exit codes are plain text here: a change to the behaviour must be
// repeated by hand.
const char* const kUsage =
    "Użycie: Zabezpiecz [--program-dir FOLDER] --folder FOLDER [--keep N]\n"
    "                   [--keep-last N] [--keep-daily N] [--keep-weekly N]\n"
    "                   [--keep-monthly N] [--keep-yearly N] [--allow-other-source]\n"
    "                   [--copy-to CEL] [--wait MINUTY]\n"
    "        Zabezpiecz [--program-dir FOLDER] --drive LITERA [--wait MINUTY]\n"
    "        Zabezpiecz [--program-dir FOLDER] --schedule daily GG:MM --folder FOLDER\n"
    "                   [--copy-to CEL] [--keep N] [--keep-...] [--allow-other-source]\n"
    "        Zabezpiecz --unschedule\n"
    "        Zabezpiecz --history [N]\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       zapis kopii do wybranego foldera; poprzednie kopie trafiają\n"
    "                        do jego podfoldera Poprzednie\n"
    "  --keep N              ile poprzednich kopii zachować obok najnowszej (0 do 999;\n"
    "                        0: tylko najnowsza kopia)\n"
    "  --keep-last N         N najnowszych kopii, z najnowszą włącznie\n"
    "  --keep-daily N        najnowsza kopia z każdego z N ostatnich dni, w których\n"
    "                        powstała kopia; --keep-weekly, --keep-monthly,\n"
    "                        --keep-yearly N: to samo dla tygodni (od poniedziałku),\n"
    "                        miesięcy i lat. Kopia zostaje, gdy zachowuje ją któraś\n"
    "                        z zasad; najnowsza zawsze. Podane zastępują zasady z pliku\n"
    "                        ustawień (sekcja [Config]: Pokolenia, ZachowajOstatnie,\n"
    "                        ZachowajDzienne, ZachowajTygodniowe, ZachowajMiesieczne,\n"
    "                        ZachowajRoczne; bez nich 7 poprzednich kopii oraz dzienne\n"
    "                        7, tygodniowe 4, miesięczne 12)\n"
    "  --allow-other-source  zapisz kopię także do foldera, w którym jest kopia innego\n"
    "                        foldera programu lub innego komputera (tamta zostaje\n"
    "                        zachowana w Poprzednie)\n"
    "  --copy-to CEL         druga kopia, zapisywana po sprawdzeniu pierwszej: folder\n"
    "                        (udział sieciowy, NAS) albo rclone:NAZWA:ścieżka (miejsce\n"
    "                        zdalne programu rclone); domyślnie klucz DrugaKopia w sekcji\n"
    "                        [Config] pliku ustawień, bez niego żadna\n"
    "  --drive LITERA        zapis kopii na dyskietki w stacji LITERA (A albo A:)\n"
    "  --schedule daily GG:MM\n"
    "                        codzienna archiwizacja o tej godzinie do foldera "
    "--folder\n" MERO_SCHEDULER
    "                        z podanymi --keep, --keep-... i --allow-other-source,\n"
    "                        i cotygodniowe sprawdzenie kopii w tym folderze\n"
    "  --unschedule          usunięcie zaplanowanej archiwizacji i sprawdzenia\n"
    "  --wait MINUTY         gdy pliki danych są otwarte do zapisu w innym programie albo\n"
    "                        folder programu jest zajęty, czekaj do MINUTY minut zamiast\n"
    "                        kończyć\n"
    "  --scheduled           tak uruchamia program harmonogram: bez pytań, a gdy folder\n"
    "                        programu jest zajęty albo pliki danych są otwarte do zapisu,\n"
    "                        czeka do CzekajMinut minut (klucz w sekcji [Config] pliku\n"
    "                        ustawień, bez niego 30); gdy się nie uda, mówi o tym\n"
    "                        powiadomieniem na pulpicie\n"
    "  --history [N]         stan kopii i ostatnie N uruchomień obu programów\n"
    "                        (domyślnie 20)\n"
    "  --version             wersja programu\n"
    "  -h, --help, /?        ten opis\n"
    "Przykłady:\n" MERO_EXAMPLES
    "Kod wyjścia: 0 kopia zapisana, 1 kopia nie została zapisana (komunikat mówi\n"
    "dlaczego), 2 błędne argumenty, 3 kopia zapisana, druga kopia nie powiodła się.\n"
    "Z --schedule: 0 harmonogram włączony i sprawdzony, 1 harmonogram nie działa\n"
    "(komunikat mówi dlaczego).\n";
#undef MERO_EXAMPLES
#undef MERO_SCHEDULER

// An IoError from RunBackup is not caught here and goes on to the caller. Rules are not merged
// with the settings: --keep-daily 3 alone leaves no weekly or monthly rule from the file in force.
RunOutcome Backup(const CommandLineArgs& args, Env& env, UserInterface& ui, const LockWait& wait) {
  // Any rule given replaces the whole policy of the settings.
  const RetentionRules& rules = args.keep.older || args.keep.AnyRule()
                                    ? args.keep
                                    : LoadRetentionRules(env.fs, DefaultSettingsLocation());
  // Worked out once, since the first and the second copy both get this same policy.
  const std::optional<RetentionPolicy> keep = PolicyOf(rules);
  // Without the flag nobody is asked: a scheduled run has nobody to answer.
  const OtherSource other = args.allow_other_source ? OtherSource::kAllow : OtherSource::kRefuse;
  // The values fill the fields in their declared order. Leaving out the last would bring back the
  // default, kAsk, which puts a question to the user.
  BackupRequest request{ChosenProgramDir(args), ChosenLocation(args), keep, other};
  // May come from the settings even when --copy-to is absent. RunBackup uses it only for a folder
  // destination and only after the first copy succeeded, so with --drive it has no effect.
  request.second_copy = SecondCopyOf(args.copy_to, env.fs, DefaultSettingsLocation(), keep, other);
  return RunBackup(request, env, ui, wait);
}

}  // namespace

int BackupCommandLine(int argc, char** argv) {
  // Backup is passed as a function, not called here, so its parameters must stay as
  // CommandLineMain expects them.
  return CommandLineMain(argc, argv, Program::kBackup, {kUsage, kBackupVersion}, Backup);
}

}  // namespace mero
