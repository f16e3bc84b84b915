#include "backup/cli/command_line.h"

#include <iostream>

#include "backup/core/backup.h"
#include "common/cli/command_line.h"
#include "common/cli/terminal_ui.h"
#include "common/format/backup_set.h"
#include "common/messages.h"
#include "common/platform/process.h"
#include "common/platform/terminal.h"

namespace mero {
namespace {

const char* const kUsage =
    "Użycie: Zabezpiecz [--program-dir FOLDER] --folder FOLDER\n"
    "        Zabezpiecz [--program-dir FOLDER] --drive LITERA\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       zapis kopii do wybranego foldera\n"
    "  --drive LITERA        zapis kopii na dyskietki w stacji LITERA\n";

const char* const kFolderRequired = "Folder docelowy musi być podany.";

bool Backup(const CommandLineArgs& args, UserInterface& ui) {
  const std::string program_dir = ChosenProgramDir(args);
  if (args.folder) {
    const auto backup_dir =
        CheckedFolder(*args.folder, kFolderRequired, backup_msg::Text(backup_msg::kPathMissing), ui,
                      FileSystem::Default());
    if (!backup_dir) return false;
    return PackBackupSet(program_dir, BackupSet(), ui) &&
           WriteToFolder(program_dir, *backup_dir, ui);
  }
  return PackBackupSet(program_dir, BackupSet(), ui) &&
         WriteToDiskettes(program_dir, *args.drive, ui);
}

}  // namespace

int RunBackupCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err, bool err_is_terminal) {
  backup_msg::InitMessages();
  return RunCommand(args, false, kUsage, Backup, in, out, err, err_is_terminal);
}

int BackupCommandLine(int argc, char** argv) {
  return RunBackupCommand(ProgramArguments(argc, argv), std::cin, StandardOutput(), StandardError(),
                          StderrIsTerminal());
}

}  // namespace mero
