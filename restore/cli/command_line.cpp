#include "restore/cli/command_line.h"

#include "common/cli/command_line.h"
#include "restore/core/restore_run.h"

namespace mero {
namespace {

const char* const kUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes | --check]\n"
    "        Odtworz [--program-dir FOLDER] --drive LITERA [--yes | --check]\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       odczyt kopii z wybranego foldera\n"
    "  --drive LITERA        odczyt kopii z dyskietek w stacji LITERA\n"
    "  --yes                 bez pytania o zastąpienie bieżących danych\n"
    "  --check               tylko sprawdzenie kopii i porównanie jej z folderem programu,\n"
    "                        bez żadnych zmian\n";

bool Restore(const CommandLineArgs& args, Env& env, UserInterface& ui) {
  const RestoreRequest request{ChosenProgramDir(args), ChosenLocation(args), args.yes};
  return (args.check ? RunCheck(request, env, ui) : RunRestore(request, env, ui)).done;
}

}  // namespace

int RestoreCommandLine(int argc, char** argv) {
  return CommandLineMain(argc, argv, true, kUsage, Restore);
}

}  // namespace mero
