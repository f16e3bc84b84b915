#include "common/messages.h"

#include <array>
#include <cerrno>

#include "common/platform/io_error.h"

namespace mero {

namespace backup_msg {
namespace {
std::array<std::string, kCount + 1> table;
}

void InitMessages() {
  table = {"",
           "Archiwizacja danych - Merolinta",
           "Folder źródłowy",
           "na &dyskietki",
           "do &wybranego foldera",
           "Archiwizacja",
           "&Folder docelowy",
           "&Start",
           "Za&kończ",
           "Brak pliku: ",
           "Błąd otwarcia pliku: ",
           "Błąd zapisu do pliku: ",
           "Kopiowanie pliku: ",
           "Nie można utworzyć pliku: ",
           "Dołączanie pliku: ",
           "Włóż dyskietkę do stacji dysków ",
           "Brak miejsca na dyskietce.",
           "Błąd",
           "Potwierdzenie",
           "Podana ścieżka nie istnieje.",
           "Archiwizacja danych zakończyła się pomyślnie"};
}

void ClearMessages() {
  table = {};
}

const std::string& Text(Id id) {
  return table.at(id);
}
}  // namespace backup_msg

namespace restore_msg {
namespace {
std::array<std::string, kCount + 1> table;
}

void InitMessages() {
  table = {"",
           "Odtwarzanie danych z kopii",
           "Folder źródłowy",
           "Folder docelowy",
           "na dyskietce",
           "innej lokalizacji",
           "Brak pliku: ",
           "Błąd utworzenia zbioru: ",
           "Błąd otwarcia pliku: ",
           "Kopiowanie pliku: ",
           "&Start",
           "Za&kończ",
           "Potwierdzenie",
           "Włóż dyskietkę nr %d do stacji dyskietek.",
           "Tworzenie pliku: ",
           "Odtworzenie danych zakończyło się pomyślnie."};
}

void ClearMessages() {
  table = {};
}

const std::string& Text(Id id) {
  return table.at(id);
}

std::string InsertDisketteText(int n) {
  std::string text = Text(kInsertDiskette);
  const auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}
}  // namespace restore_msg

const char* const kNoSpaceNote = " (brak miejsca na nośniku)";
const char* const kVerifyError = "Błąd weryfikacji pliku: ";

std::string WithCause(const std::string& text, int code) {
  switch (code) {
    case ELOOP:
    case EISDIR:
    case EINVAL:
    case EEXIST:
    case EROFS:
    case ENOSPC:
      return text + " (" + SystemReason(code) + ")";
    default:
      return text;
  }
}

}  // namespace mero
