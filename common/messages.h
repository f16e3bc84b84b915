#pragma once

#include <string>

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
}  // namespace restore_msg

}  // namespace mero
