#pragma once

#include <cstdint>
#include <string>

#include "common/ui/version.h"

namespace mero {

// The program-wide texts of each program, in two constant tables, and the few texts
// fixed where they are used. A text that leads a message is followed directly by a path
// or a drive letter.

// Texts both programs use alike, in their tables or beside them.
inline constexpr const char* kNoFileText = "Brak pliku: ";
inline constexpr const char* kOpenErrorText = "Błąd otwarcia pliku: ";
inline constexpr const char* kWriteErrorText = "Błąd zapisu do pliku: ";
inline constexpr const char* kCopyingText = "Kopiowanie pliku: ";
inline constexpr const char* kConfirmCaptionText = "Potwierdzenie";
inline constexpr const char* kErrorCaptionText = "Błąd";
inline constexpr const char* kPathMissingText = "Podana ścieżka nie istnieje.";
inline constexpr const char* kStartText = "&Start";
inline constexpr const char* kExitText = "Za&kończ";
inline constexpr const char* kSourceFolderText = "Folder źródłowy";

// Shown when another backup or restore of the same program folder is running.
inline constexpr const char* kRunBusy =
    "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";
// Shown, followed by the folder, when another run writes or reads a copy there.
inline constexpr const char* kTransferBusy =
    "Z tego foldera kopii korzysta już inna archiwizacja lub odtwarzanie danych: ";

// Texts both programs' operations add to their tables'.
// Follows a write error when the medium had no room left.
inline constexpr const char* kNoSpaceNote = " (brak miejsca na nośniku)";
// Leads the path of a copy that did not read back from its medium as it was written.
inline constexpr const char* kVerifyError = "Błąd weryfikacji pliku: ";

// `text` followed by the system's reason for `code` in brackets when the user can act on
// it: something other than a file standing where a working file goes, a write-protected
// or a full medium, a file the system keeps from being changed (an immutable one). Other
// codes leave the text as it is.
std::string WithCause(const std::string& text, int code);

// What --version prints.
inline constexpr const char* kBackupVersion =
    "Zabezpiecz - Merolinta, moduł \"Archiwizacja danych\", Wersja " MERO_VERSION_TEXT;
inline constexpr const char* kRestoreVersion =
    "Odtworz - Merolinta, moduł \"Odtwarzanie danych\", Wersja " MERO_VERSION_TEXT;

// Texts beyond the two tables, so that a message names the thing and the next step, and
// the outcome of a run, said in one line once it has ended.

// Leads the folder named in a Start that does not exist; follows kPathMissingText.
inline constexpr const char* kNoSuchFolder = " Nie ma foldera: ";
inline constexpr const char* kNoSuchFolderNext = " Sprawdź nazwę lub wybierz inny folder.";
// Leads the program folder when it is not there; nothing of it is tried then.
// Shown instead of the toolkit's own text when no window can be opened; the window's
// own part, when it cannot be loaded, is named between the two halves.
inline constexpr const char* kNoDisplay =
    "Brak ekranu graficznego, okno programu nie może się otworzyć. "
    "Uruchom program z opcjami wiersza poleceń (--help wyświetla ich opis).";
inline constexpr const char* kNoWindowModule = "Nie można otworzyć okna programu";
inline constexpr const char* kNoWindowModuleNext =
    ". Uruchom program z opcjami wiersza poleceń (--help wyświetla ich opis).";
inline constexpr const char* kProgramDirMissing = "Nie znaleziono foldera programu Merolinta: ";
// Follows the path of a transfer set's index copy that a folder lacks.
inline constexpr const char* kNoSetInFolder =
    " - w tym folderze nie ma kopii danych. Wskaż folder, do którego zapisano kopię.";
// What a run that ended without its result left behind.
inline constexpr const char* kNothingChanged = "Nic nie zostało zmienione.";

// How much a no-space failure needed, and where. `bytes` may be 0 when not known.
std::string ProgramDirNoSpaceText(const std::string& program_dir, std::int64_t bytes, bool restore);
// `earlier`: the folder holds an earlier set, which the new one is written beside.
std::string DestinationNoSpaceText(const std::string& folder, std::int64_t bytes, bool earlier);

// "Dyskietka nr 2 (oznacz ją tym numerem)": which medium a backup asks for next, so that
// the user can label the media in the order a restore asks for them.
std::string MediumNumberText(int medium);

// "63 pliki, 1 234 567 bajtów (1,2 MB)": the count and bytes of a set of files, with the
// Polish plural forms.
std::string FilesAndBytes(std::int64_t files, std::int64_t bytes);
// "1,2 MB", "850 kB", "12 B".
std::string ShortSize(std::int64_t bytes);
// "3 s", "2 min 05 s", "1 h 02 min".
std::string Duration(std::int64_t seconds);
// The form of `word` for `n`: one, a few (2-4, not 12-14) or many.
const char* PluralForm(std::int64_t n, const char* one, const char* few, const char* many);

namespace backup_msg {
enum Id {
  kAppCaption = 1,  // "Archiwizacja danych - Merolinta"
  kSourceFolder,    // "Folder źródłowy"
  kToDiskettes,     // "na &dyskietki"
  kToFolder,        // "do &wybranego foldera"
  kDestination,     // "Archiwizacja"
  kFolderLabel,     // "&Folder docelowy"
  kStart,           // "&Start"
  kExit,            // "Za&kończ"
  kNoFile,          // "Brak pliku: "
  kOpenError,       // "Błąd otwarcia pliku: "
  kWriteError,      // "Błąd zapisu do pliku: "
  kCopying,         // "Kopiowanie pliku: "
  kCannotCreate,    // "Nie można utworzyć pliku: "
  kAppending,       // "Dołączanie pliku: "
  kInsertDiskette,  // "Włóż dyskietkę do stacji dysków "
  kNoSpace,         // "Brak miejsca na dyskietce."
  kErrorCaption,    // "Błąd"
  kConfirmCaption,  // "Potwierdzenie"
  kPathMissing,     // "Podana ścieżka nie istnieje."
  kSuccess,         // "Archiwizacja danych zakończyła się pomyślnie"
  kCount = kSuccess
};
const std::string& Text(Id id);

// Fixed where they are used, outside the table.
inline constexpr const char* kFolderRequired = "Folder docelowy musi być podany.";
// A destination that is the program folder itself, named between the two.
inline constexpr const char* kIntoProgramFolder = "Kopii nie można zapisać w folderze programu: ";
inline constexpr const char* kIntoProgramFolderNext =
    ". Zginęłaby razem z danymi, które ma chronić. Wybierz inny folder, najlepiej na innym "
    "dysku.";
// Follows the outcome of a backup onto the disk of the program folder.
inline constexpr const char* kOnTheProgramDisk =
    " Kopia jest na tym samym dysku co folder programu: nie przetrwa utraty tego dysku.";

// The outcome of a run, as the status bar and the command line's last line say it.
// `where` is "w folderze X" or MediaWhere's.
std::string SuccessOutcome(const std::string& where, std::int64_t files, std::int64_t bytes,
                           std::int64_t seconds);
// "na 1 dyskietce w stacji A", "na 3 dyskietkach w stacji A".
std::string MediaWhere(int media, char letter);
// The status while a written set is read back and compared with its sums.
inline constexpr const char* kReadingBack = "Sprawdzanie zapisanej kopii: ";
// Nothing was written anywhere: the set was not packed.
inline constexpr const char* kStoppedBeforeWriting =
    "Archiwizacja przerwana. Nic nie zostało zmienione.";
inline constexpr const char* kStoppedInFolder =
    "Archiwizacja przerwana. Folder programu i wcześniejsza kopia w folderze docelowym pozostały "
    "bez zmian.";
// The same where the folder held no set.
inline constexpr const char* kStoppedInFolderWithoutSet =
    "Archiwizacja przerwana. Folder programu i folder docelowy pozostały bez zmian.";
// A backup whose first copy is written and whose second one failed: what ends its
// outcome, and the leading words of the reason.
inline constexpr const char* kSecondCopyFailed = "Druga kopia nie powiodła się";
// The exit code of such a run, and what the help says of it.
inline constexpr int kSecondCopyFailedExit = 3;
inline constexpr const char* kSecondCopyFailedExitText =
    "kopia zapisana, druga kopia nie powiodła się";
inline constexpr const char* kStoppedOnDiskettes =
    "Archiwizacja przerwana. Folder programu pozostał bez zmian; dyskietki zapisane w tym "
    "przebiegu nie tworzą pełnej kopii.";
}  // namespace backup_msg

namespace restore_msg {
// The restore window's buttons beside the progress bar, which its texts also name.
inline constexpr const char* kIntoButton = "Odtwórz do innego foldera…";
inline constexpr const char* kUndoButton = "Cofnij odtworzenie";
enum Id {
  kAppTitle = 1,    // "Odtwarzanie danych z kopii"
  kSourceFolder,    // "Folder źródłowy"
  kTargetFolder,    // "Folder docelowy"
  kFromDiskette,    // "na dyskietce"
  kFromFolder,      // "innej lokalizacji"
  kNoFile,          // "Brak pliku: "
  kCreateError,     // "Błąd utworzenia zbioru: "
  kOpenError,       // "Błąd otwarcia pliku: "
  kCopying,         // "Kopiowanie pliku: "
  kStart,           // "&Start"
  kClose,           // "Za&kończ"
  kConfirmCaption,  // "Potwierdzenie"
  kInsertDiskette,  // "Włóż dyskietkę nr %d do stacji dyskietek."
  kCreating,        // "Tworzenie pliku: "
  kSuccess,         // "Odtworzenie danych zakończyło się pomyślnie."
  kCount = kSuccess
};
const std::string& Text(Id id);
// The prompt for diskette n: the table's prompt with n in place of "%d".
std::string InsertDisketteText(int n);

// Fixed where they are used, outside the table.
inline constexpr const char* kWindowCaption = "Odtwarzanie danych z kopii - Merolinta";
inline constexpr const char* kSourceCaption = "Odtwórz z kopii";
inline constexpr const char* kWarningCaption = "Uwaga";
inline constexpr const char* kWarning =
    "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować?";
inline constexpr const char* kFolderRequired = "Folder źródłowy musi być podany.";

// Lead the path of an index that fails the tests both the restore and the check run.
inline constexpr const char* kDamagedIndex = "Uszkodzony indeks archiwum: ";
inline constexpr const char* kEmptyName = "Uszkodzone archiwum (pusta nazwa pliku w indeksie): ";
inline constexpr const char* kNegativeSize =
    "Uszkodzone archiwum (ujemna długość pliku w indeksie): ";
inline constexpr const char* kRepeatedName =
    "Uszkodzone archiwum (nazwa pliku powtórzona w indeksie): ";
// "Kopia nie może zastąpić programu NAME (wymienia go indeks archiwum): " and the path.
std::string ReplacesProgramText(const std::string& name, const std::string& index_path);
// "Kopia nie może zapisać pliku NAME, który nie należy do archiwizowanych danych (wymienia go
// indeks archiwum): " and the path.
std::string OutsideBackupSetText(const std::string& name, const std::string& index_path);

// The check of a set (--check), which changes nothing.
inline constexpr const char* kSetWhole =
    "Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.";
inline constexpr const char* kSetReadUnchecked =
    "Kopia została odczytana w całości, ale bez sum kontrolnych nie wiadomo, czy nie jest "
    "uszkodzona.";
inline constexpr const char* kComparing = "Porównywanie pliku: ";
// The status while a set is unpacked beside the records and checked, before the warning.
inline constexpr const char* kCheckingSet = "Sprawdzanie kopii, plik: ";
inline constexpr const char* kFileDiffers = "Plik różni się od kopii: ";
inline constexpr const char* kFolderMatches = "Pliki folderu programu są takie same jak w kopii.";
inline constexpr const char* kFilesDiffer = "Liczba plików różnych od kopii: ";
// What an earlier run left in a folder, and what the next backup or restore does about
// it; each leads the folder.
inline constexpr const char* kWillCompleteRestore =
    "Następna archiwizacja lub odtwarzanie dokończy przerwane odtwarzanie danych w folderze: ";
inline constexpr const char* kWillRollBackRestore =
    "Następna archiwizacja lub odtwarzanie cofnie przerwane odtwarzanie danych i przywróci dane "
    "sprzed niego w folderze: ";
inline constexpr const char* kWillCompleteBackup =
    "Następna archiwizacja lub odtwarzanie dokończy przerwany zapis kopii w folderze: ";
inline constexpr const char* kWillRollBackBackup =
    "Następna archiwizacja lub odtwarzanie cofnie przerwany zapis kopii i przywróci poprzednią "
    "kopię w folderze: ";
inline constexpr const char* kWillStopAtPlan =
    "Przerwanej wymiany plików nie da się ani dokończyć, ani cofnąć; następna archiwizacja lub "
    "odtwarzanie zatrzyma się i powie, co zrobić, w folderze: ";
// "Następna archiwizacja lub odtwarzanie usunie pliki robocze przerwanego przebiegu (NAMES)
// z folderu: " and the folder.
std::string WillRemoveText(const std::string& names, const std::string& dir);
// The last line of a check, its verdict.
inline constexpr const char* kCheckPassed =
    "Wynik sprawdzenia: kopia jest cała, a pliki folderu programu są takie same jak w niej.";
inline constexpr const char* kCheckPassedUnchecked =
    "Wynik sprawdzenia: kopia nie ma sum kontrolnych, ale wszystkie jej pliki są takie same jak "
    "w folderze programu.";
// "Wynik sprawdzenia: kopia jest cała, ale folder programu różni się od niej (plików
// różnych: N)." and the same for a set without sums.
std::string CheckDiffersText(bool checked, int files);
inline constexpr const char* kCheckFailed =
    "Wynik sprawdzenia: BŁĄD - kopii nie da się odtworzyć albo nie dało się jej odczytać "
    "(przyczyna powyżej).";

// The outcome of a run, as the status bar and the command line's last line say it.
// `from` is "z folderu X" or "z dyskietek w stacji A".
std::string SuccessOutcome(const std::string& program_dir, const std::string& from,
                           std::int64_t files, std::int64_t bytes, std::int64_t seconds);
inline constexpr const char* kDeclined = "Odtwarzanie anulowane. Nic nie zostało zmienione.";
inline constexpr const char* kStopped =
    "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.";
}  // namespace restore_msg

}  // namespace mero
