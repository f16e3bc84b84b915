#include "restore/cli/command_line.h"

#include <iostream>

#include "common/cli/command_line.h"
#include "common/cli/terminal_ui.h"
#include "common/messages.h"
#include "common/platform/process.h"
#include "common/platform/terminal.h"
#include "restore/core/wczytaj.h"

namespace mero {

const char* const kRestoreWarning =
    "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować?";

namespace {

const char* const kUsage =
    "Użycie: Odtworz [--program-dir FOLDER] --folder FOLDER [--yes]\n"
    "        Odtworz [--program-dir FOLDER] --drive LITERA [--yes]\n"
    "Bez argumentów program otwiera swoje okno.\n"
    "  --program-dir FOLDER  folder programu Merolinta (domyślnie folder tego programu)\n"
    "  --folder FOLDER       odczyt kopii z wybranego foldera\n"
    "  --drive LITERA        odczyt kopii z dyskietek w stacji LITERA\n"
    "  --yes                 bez pytania o zastąpienie bieżących danych\n";

const char* const kFolderRequired = "Folder źródłowy musi być podany.";
const char* const kPathMissing = "Podana ścieżka nie istnieje.";

bool Restore(const CommandLineArgs& args, UserInterface& ui) {
  const std::string program_dir = ChosenProgramDir(args);
  std::optional<std::string> backup_dir;
  if (args.folder) {
    backup_dir =
        CheckedFolder(*args.folder, kFolderRequired, kPathMissing, ui, FileSystem::Default());
    if (!backup_dir) return false;
  }
  if (!args.yes && !ui.AskYesNo(kRestoreWarning)) return false;
  const bool fetched = backup_dir ? ReadFromFolder(*backup_dir, program_dir, ui)
                                  : ReadFromDiskettes(*args.drive, program_dir, ui);
  return fetched && UnpackArchive(program_dir, ui);
}

}  // namespace

int RunRestoreCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err, bool err_is_terminal) {
  restore_msg::InitMessages();
  return RunCommand(args, true, kUsage, Restore, in, out, err, err_is_terminal);
}

int RestoreCommandLine(int argc, char** argv) {
  return RunRestoreCommand(ProgramArguments(argc, argv), std::cin, StandardOutput(),
                           StandardError(), StderrIsTerminal());
}

}  // namespace mero
