/*
 * Holds the Polish texts of the backup and restore programs in two constant tables, each read
 * through the Text function of its namespace by an enum id that serves directly as the array
 * index. Wording shared by both programs comes from the header's constants, so a change there
 * reaches both tables. Two helpers build on fixed texts: one puts a diskette number into the
 * restore prompt, the other adds a system reason to an error text for selected errno codes.
 */
#include "common/messages.h"

#include <array>
#include <cerrno>

#include "common/platform/io_error.h"

namespace mero {

namespace backup_msg {
namespace {
// Entries stand in the order of backup_msg::Id. Ids start at 1, so slot 0 only fills the place
// before the first. A missing entry would still compile, shift the later texts and leave the last
// slot empty; one too many is a compile error.
const std::array<std::string, kCount + 1> kTable = {"",
                                                    "Archiwizacja danych - Merolinta",
                                                    kSourceFolderText,
                                                    "na &dyskietki",
                                                    "do &wybranego foldera",
                                                    "Archiwizacja",
                                                    "&Folder docelowy",
                                                    kStartText,
                                                    kExitText,
                                                    kNoFileText,
                                                    kOpenErrorText,
                                                    kWriteErrorText,
                                                    kCopyingText,
                                                    "Nie można utworzyć pliku: ",
                                                    "Dołączanie pliku: ",
                                                    "Włóż dyskietkę do stacji dysków ",
                                                    "Brak miejsca na dyskietce.",
                                                    kErrorCaptionText,
                                                    kConfirmCaptionText,
                                                    kPathMissingText,
                                                    "Archiwizacja danych zakończyła się pomyślnie"};
}  // namespace

const std::string& Text(Id id) {
  // The returned reference points into the table and stays valid until the program exits. An id
  // above kCount throws std::out_of_range.
  return kTable.at(id);
}
}  // namespace backup_msg

namespace restore_msg {
namespace {
// Follows restore_msg::Id, whose order differs from the backup table's, so the same number means
// different texts in the two namespaces.
const std::array<std::string, kCount + 1> kTable = {"",
                                                    "Odtwarzanie danych z kopii",
                                                    kSourceFolderText,
                                                    "Folder docelowy",
                                                    "na dyskietce",
                                                    "innej lokalizacji",
                                                    kNoFileText,
                                                    "Błąd utworzenia zbioru: ",
                                                    kOpenErrorText,
                                                    kCopyingText,
                                                    kStartText,
                                                    kExitText,
                                                    kConfirmCaptionText,
                                                    "Włóż dyskietkę nr %d do stacji dyskietek.",
                                                    "Tworzenie pliku: ",
                                                    "Odtworzenie danych zakończyło się pomyślnie."};
}  // namespace

const std::string& Text(Id id) {
  return kTable.at(id);
}

std::string InsertDisketteText(int n) {
  // A copy, because the table's own text must keep its placeholder for the next call.
  std::string text = Text(kInsertDiskette);
  const auto at = text.find("%d");
  // Replaces the two characters of "%d", so n = 3 gives "Włóż dyskietkę nr 3 do stacji
  // dyskietek."; a text without the placeholder is returned unchanged.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}
}  // namespace restore_msg

std::string WithCause(const std::string& text, int code) {
  switch (code) {
    // These first four codes are the ones TakenByNoFile in file_system.h tests for; keep the two
    // lists in step.
    case ELOOP:
    case EISDIR:
    case EINVAL:
    case EEXIST:
    case EROFS:
    case ENOSPC:
    case EPERM:
      return text + " (" + SystemReason(code) + ")";
    default:
      return text;
  }
}

}  // namespace mero
