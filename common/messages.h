#pragma once

#include <string>

namespace mero {

// The program-wide texts of each program. Empty until InitMessages fills them, as the
// window does when it is first activated and the command line does at start.
// Texts both programs' operations add to their tables'.
// Follows a write error when the medium had no room left.
extern const char* const kNoSpaceNote;
// Leads the path of a copy that did not read back from its medium as it was written.
extern const char* const kVerifyError;

// `text` followed by the system's reason for `code` in brackets when the user can act on
// it: something other than a file standing where a working file goes, a write-protected
// or a full medium. Other codes leave the text as it is.
std::string WithCause(const std::string& text, int code);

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
void InitMessages();
void ClearMessages();
const std::string& Text(Id id);

// Fixed where they are used, outside the table.
inline constexpr const char* kFolderRequired = "Folder docelowy musi być podany.";
}  // namespace backup_msg

namespace restore_msg {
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
void InitMessages();
void ClearMessages();
const std::string& Text(Id id);
// The prompt for diskette n: message 13 with n in place of "%d".
std::string InsertDisketteText(int n);

// Fixed where they are used, outside the table.
inline constexpr const char* kWindowCaption = "Odtwarzanie danych z kopii - Merolinta";
inline constexpr const char* kSourceCaption = "Odtwórz z kopii";
inline constexpr const char* kWarningCaption = "Uwaga";
inline constexpr const char* kWarning =
    "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować?";
inline constexpr const char* kFolderRequired = "Folder źródłowy musi być podany.";
inline constexpr const char* kPathMissing = "Podana ścieżka nie istnieje.";
}  // namespace restore_msg

}  // namespace mero
