/*
 * Words the Polish messages about a replacement of files that failed or was interrupted, working
 * only from the state its callers pass in. The newline-ended lines of ReplacedFileLine serve as
 * the state_lines that the longer texts insert whole. Where a Program is taken, kRestore picks the
 * restore wording and any other value the backup wording.
 */
#include "common/ui/replace_texts.h"

namespace mero {
namespace {

std::string Folder(const std::string& dir) {
  // An empty dir would leave a message ending at its colon, so the current folder is shown as ".".
  return dir.empty() ? std::string(".") : dir;
}

// Shared ending of the refused and failed recovery texts; deleting the plan comes last, after the
// files are put right.
std::string WhatToDo(const std::string& journal) {
  return "Przenieś pliki ręcznie pod ich nazwy albo odtwórz dane z innej kopii, a potem usuń "
         "plik " +
         journal + ".";
}

}  // namespace

std::string ReplacedFileLine(const std::string& name, bool at_name, bool temp,
                             const std::string& aside, const std::string& temp_name) {
  std::string line = "  " + name + ": ";
  if (at_name) {
    // While the new file still waits under its temporary name, the one standing at name must be
    // the earlier one.
    line += temp ? "poprzedni plik na miejscu" : "nowy plik na miejscu";
  } else {
    line += "brak pliku";
  }
  if (!aside.empty()) line += ", poprzedni jako " + aside;
  // Said only when name is empty of a file: "a" with aside "a.old" and temp_name "a.new" gives "
  // a: brak pliku, poprzedni jako a.old, nowy jako a.new".
  if (temp && !at_name) line += ", nowy jako " + temp_name;
  return line + '\n';
}

std::string UndoFailedText(const std::string& first_error, const std::string& undo_error,
                           const std::string& dir, const std::string& state_lines,
                           const std::string& journal) {
  // The plan sentence follows state_lines directly, so the last of those lines must bring its own
  // newline.
  return "Błąd podczas wymiany plików i błąd przy jej cofaniu.\n"
         "Pierwszy błąd: " +
         first_error + "\nBłąd cofania: " + undo_error + "\nStan plików w folderze " + dir + ":\n" +
         state_lines + "Plan wymiany został w pliku " + journal +
         "; następne uruchomienie programu dokończy ją albo cofnie.";
}

std::string RecoveryCompletedText(Program program, const std::string& dir) {
  return (program == Program::kRestore ? "Dokończono przerwane odtwarzanie danych w folderze: "
                                       : "Dokończono przerwany zapis kopii w folderze: ") +
         Folder(dir);
}

std::string RecoveryRolledBackText(Program program, const std::string& dir) {
  return (program == Program::kRestore
              ? "Przywrócono dane sprzed przerwanego odtwarzania w folderze: "
              : "Przywrócono poprzednią kopię po przerwanym zapisie w folderze: ") +
         Folder(dir);
}

std::string EarlierRunUndoneText(Program program, const std::string& dir) {
  return (program == Program::kRestore
              ? "Poprzednie odtwarzanie danych nie powiodło się i zostało cofnięte; dane w "
                "folderze są sprzed niego: "
              : "Poprzedni zapis kopii nie powiódł się i został cofnięty; w folderze jest "
                "wcześniejsza kopia: ") +
         Folder(dir);
}

std::string PlanUnusableText(const std::string& journal, const std::string& reason) {
  return "Nie można użyć pliku " + journal + " (" + reason +
         "). Usuń go i uruchom program ponownie.";
}

std::string RecoveryRefusedText(const std::string& dir, const std::string& state_lines,
                                const std::string& journal) {
  return "Nie można ani dokończyć, ani cofnąć przerwanej wymiany plików w folderze " + Folder(dir) +
         ":\n" + state_lines + WhatToDo(journal);
}

std::string RecoveryFailedText(const std::string& dir, const std::string& error,
                               const std::string& state_lines, const std::string& journal) {
  // With state_lines empty, the advice simply starts on the line after the error.
  return "Nie udało się dokończyć ani cofnąć przerwanej wymiany plików w folderze " + Folder(dir) +
         ": " + error + "\n" + state_lines +
         "Usuń przyczynę błędu i uruchom program ponownie albo: " + WhatToDo(journal);
}

}  // namespace mero
