#include "backup/cli/command_line.h"

#include "backup/core/backup_run.h"
#include "common/cli/command_line.h"

namespace mero {
namespace {

const char* const kUsage =
    "Użycie: Zabezpiecz [--program-dir FOLDER] --folder FOLDER\n"
    "        Zabezpiecz [--program-dir FOLDER] --drive LITERA\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       zapis kopii do wybranego foldera\n"
    "  --drive LITERA        zapis kopii na dyskietki w stacji LITERA\n";

bool Backup(const CommandLineArgs& args, Env& env, UserInterface& ui) {
  return RunBackup({ChosenProgramDir(args), ChosenLocation(args)}, env, ui).done;
}

}  // namespace

int BackupCommandLine(int argc, char** argv) {
  return CommandLineMain(argc, argv, false, kUsage, Backup);
}

}  // namespace mero
