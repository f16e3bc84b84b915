/*
 * Runs a restore from the command line: the parsed arguments become one request, and the flags
 * choose which of four runs gets it, undo, list, check or restore. The shared CommandLineMain is
 * given the usage text, the version and the function that makes this choice, and its result is the
 * exit code. The flags are tested in a fixed order, which decides what happens when several are
 * given together.
 */
#include "restore/cli/command_line.h"

#include "common/cli/command_line.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/list_run.h"
#include "restore/core/restore_run.h"
#include "restore/core/undo_run.h"

namespace mero {
namespace {

#ifdef _WIN32
// Spliced into `kUsage` by joining adjacent string literals, so each line needs its own quotes and
// its own \n. Folder separators are doubled here to come out as single ones.
#define MERO_EXAMPLES                                    \
  "  Odtworz --folder D:\\Kopie\n"                       \
  "  Odtworz --folder D:\\Kopie --list\n"                \
  "  Odtworz --folder D:\\Kopie --set 2026-12-16_1530\n" \
  "  Odtworz --from rclone:chmura:kopie --list\n"        \
  "  Odtworz --drive A: --check\n"
#else
// The same five examples in the same order; only the folder paths and the form of the drive letter
// differ, so a change to one list belongs in the other too.
#define MERO_EXAMPLES                                       \
  "  Odtworz --folder /media/kopie\n"                       \
  "  Odtworz --folder /media/kopie --list\n"                \
  "  Odtworz --folder /media/kopie --set 2026-12-16_1530\n" \
  "  Odtworz --from rclone:chmura:kopie --list\n"           \
  "  Odtworz --drive A --check\n"
#endif

// One literal, shown as it stands, with the option column aligned by hand. The examples macro is
// expanded inside it, so it has to be defined above and can be dropped right after.
const char* const kUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes | --check]\n"
    "        Odtworz [--program-dir FOLDER] --drive LITERA [--yes | --check]\n"
    "        Odtworz [--program-dir FOLDER] --folder FOLDER --set NAZWA [--yes | --check]\n"
    "        Odtworz [--program-dir FOLDER] --folder FOLDER --list [--check [--scheduled]]\n"
    "        Odtworz [--program-dir FOLDER] --from rclone:NAZWA:ścieżka [--set NAZWA]\n"
    "                [--yes | --check | --list]\n"
    "        Odtworz --folder FOLDER [--set NAZWA] --into FOLDER2\n"
    "        Odtworz [--program-dir FOLDER] --undo\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       odczyt kopii z wybranego foldera\n"
    "  --from rclone:NAZWA:ścieżka\n"
    "                        odczyt kopii z miejsca zdalnego programu rclone: najnowszej\n"
    "                        pełnej albo --set NAZWA, pobranej najpierw do foldera obok\n"
    "                        foldera programu i sprawdzonej (program rclone z PATH albo\n"
    "                        z klucza Rclone w sekcji [Config] pliku ustawień)\n"
    "  --drive LITERA        odczyt kopii z dyskietek w stacji LITERA (A albo A:)\n"
    "  --yes                 bez pytania o zastąpienie bieżących danych\n"
    "  --check               tylko sprawdzenie kopii i porównanie jej z folderem programu,\n"
    "                        bez żadnych zmian\n"
    "  --list                lista kopii w folderze, od najnowszej: nazwa dla --set, czas,\n"
    "                        folder programu i komputer, pliki i bajty, zgodność sum\n"
    "                        (z --check po odczycie każdego bajtu; uszkodzoną kopię\n"
    "                        oznacza plikiem Merolinta-uszkodzona.txt w jej folderze)\n"
    "  --scheduled           tak uruchamia harmonogram cotygodniowe sprawdzenie\n"
    "                        (--list --check): bez pytań, z powiadomieniem na pulpicie,\n"
    "                        gdy kopia jest uszkodzona\n"
    "  --set NAZWA           odtworzenie starszej kopii NAZWA z podfoldera Poprzednie\n"
    "                        (nazwy podaje --list; domyślnie najnowsza)\n"
    "  --into FOLDER2        odtworzenie kopii (najnowszej albo --set) do nowego albo\n"
    "                        pustego foldera FOLDER2 obok bieżących danych, bez pytania;\n"
    "                        folder programu pozostaje bez zmian\n"
    "  --undo                cofnięcie ostatniego odtwarzania: wracają pliki, które ono\n"
    "                        zastąpiło (czekają w podfolderze \"Przed odtworzeniem\" folderu\n"
    "                        programu); ponowne --undo przywraca odtworzone\n"
    "  --without-sums        odtworzenie kopii zapisanej przez wcześniejszą wersję programu\n"
    "                        obok starszego pliku sum kontrolnych, bez ich sprawdzania\n"
    "  --wait MINUTY         gdy pliki danych są otwarte w innym programie albo folder\n"
    "                        programu jest zajęty, czekaj do MINUTY minut zamiast kończyć\n"
    "  --version             wersja programu\n"
    "  -h, --help, /?        ten opis\n"
    "Na pytanie odpowiedz t (tak) albo n (nie).\n"
    "Przykłady:\n" MERO_EXAMPLES
    "Kod wyjścia: 0 dane odtworzone (przy --check: sprawdzenie bez zastrzeżeń, przy --list:\n"
    "w folderze jest kopia, a z --check żadna nie jest uszkodzona), 1 dane nie zostały\n"
    "odtworzone lub kopia jest uszkodzona (komunikat mówi dlaczego), 2 błędne argumenty.\n";
#undef MERO_EXAMPLES

RunOutcome Restore(const CommandLineArgs& args, Env& env, UserInterface& ui, const LockWait& wait) {
  // Filled by position, so the order of the values matters. A missing --set or --into becomes "":
  // with --set 2026-12-16_1530 alone, the set is that name and the other folder is "". All of this
  // is worked out before any flag is tested, so the source is asked for even with --undo, which
  // names none, and the rclone setting is looked up even for a plain folder.
  const RestoreRequest request{ChosenProgramDir(args),
                               ChosenLocation(args),
                               args.yes,
                               args.set.value_or(""),
                               args.without_sums ? WithoutSums::kAllow : WithoutSums::kRefuse,
                               LoadRcloneProgram(env.fs, DefaultSettingsLocation(), kRcloneProgram),
                               args.into.value_or("")};
  // Comes first because an undo needs only the program folder and leaves the request unused.
  if (args.undo) return RunUndo(ChosenProgramDir(args), env, ui);
  // Has to precede the test of `check`: --list --check means a list that also reads every byte, so
  // here the flag is only passed on. Tested the other way round, the pair would check a single set
  // instead.
  if (args.list) return RunList(request, args.check, env, ui);
  // Only a real restore is given `wait`; RunCheck takes its lock with an empty wait, so --wait has
  // no effect on a check.
  return args.check ? RunCheck(request, env, ui) : RunRestore(request, env, ui, wait);
}

}  // namespace

int RestoreCommandLine(int argc, char** argv) {
  return CommandLineMain(argc, argv, Program::kRestore, {kUsage, kRestoreVersion}, Restore);
}

}  // namespace mero
