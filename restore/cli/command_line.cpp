#include "restore/cli/command_line.h"

#include "common/cli/command_line.h"
#include "restore/core/restore_run.h"

namespace mero {
namespace {

const char* const kUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes]\n"
    "        Odtworz [--program-dir FOLDER] --drive LITERA [--yes]\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       odczyt kopii z wybranego foldera\n"
    "  --drive LITERA        odczyt kopii z dyskietek w stacji LITERA\n"
    "  --yes                 bez pytania o zastąpienie bieżących danych\n";

bool Restore(const CommandLineArgs& args, Env& env, UserInterface& ui) {
  return RunRestore({ChosenProgramDir(args), ChosenLocation(args), args.yes}, env, ui).done;
}

}  // namespace

int RestoreCommandLine(int argc, char** argv) {
  return CommandLineMain(argc, argv, true, kUsage, Restore);
}

}  // namespace mero
