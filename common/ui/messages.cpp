/*
 * Builds the Polish texts shown for backup and restore: fixed ones looked up by Id in one table
 * per namespace, and sentences put together from counts, sizes, times and paths. Both
 * SuccessOutcome functions pass their figures through FilesAndBytes and Duration; FilesAndBytes in
 * turn takes the noun from PluralForm, the exact count from Grouped and the rounded size from
 * ShortSize. Nothing is kept between calls. The tables are filled during static initialization, so
 * Text must not be called from another file's static initializers.
 */
#include "common/ui/messages.h"

#include <array>
#include <cerrno>
#include <iterator>

#include "common/platform/io_error.h"

namespace mero {

namespace backup_msg {
namespace {
// An Id is the index of its text, so the order here must follow the Id values, with slot 0 as an
// empty filler. A list that is too short still compiles and leaves the last slots empty.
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

// The reference stays valid for the life of the program. An id past the table raises
// std::out_of_range from at().
const std::string& Text(Id id) {
  return kTable.at(id);
}

// With "na 2 dyskietkach w stacji A", 3 files, 1536 bytes and 75 seconds this gives "Kopia
// zapisana na 2 dyskietkach w stacji A: 3 pliki, 1 536 bajtów (1,5 kB), czas: 1 min 15 s."
std::string SuccessOutcome(const std::string& where, std::int64_t files, std::int64_t bytes,
                           std::int64_t seconds) {
  return "Kopia zapisana " + where + ": " + FilesAndBytes(files, bytes) +
         ", czas: " + Duration(seconds) + ".";
}

// After "na" the noun has a single plural form, so 2 and 5 both take "dyskietkach" and PluralForm
// is not needed.
std::string MediaWhere(int media, char letter) {
  return "na " + std::to_string(media) + (media == 1 ? " dyskietce" : " dyskietkach") +
         " w stacji " + letter;
}
}  // namespace backup_msg

namespace restore_msg {
namespace {
// Indexed by this namespace's own Id, whose values differ in meaning from those of backup_msg. The
// "%d" is a plain marker for InsertDisketteText; Text returns it unreplaced.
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
  // A copy, so the table keeps its marker for the next call.
  std::string text = Text(kInsertDiskette);
  const auto at = text.find("%d");
  // Replacing at npos would raise std::out_of_range, so a text without the marker is returned as
  // it is.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

std::string ReplacesProgramText(const std::string& name, const std::string& index_path) {
  return "Kopia nie może zastąpić programu " + name +
         " (wymienia go indeks archiwum): " + index_path;
}

std::string OutsideBackupSetText(const std::string& name, const std::string& index_path) {
  return "Kopia nie może zapisać pliku " + name +
         ", który nie należy do archiwizowanych danych (wymienia go indeks archiwum): " +
         index_path;
}

std::string WillRemoveText(const std::string& names, const std::string& dir) {
  return "Następna archiwizacja lub odtwarzanie usunie pliki robocze przerwanego przebiegu (" +
         names + ") z folderu: " + dir;
}

std::string CheckDiffersText(bool checked, int files) {
  // The std::string is needed because two plain character pointers cannot be joined with +. The
  // count comes after a colon, so no noun has to agree with it.
  return std::string(checked ? "Wynik sprawdzenia: kopia jest cała, ale "
                             : "Wynik sprawdzenia: nie wiadomo, czy kopia jest cała (brak sum "
                               "kontrolnych), a ") +
         "folder programu różni się od niej (plików różnych: " + std::to_string(files) + ").";
}

// `from` follows the folder after a single space, so it must be a phrase that reads on from there.
std::string SuccessOutcome(const std::string& program_dir, const std::string& from,
                           std::int64_t files, std::int64_t bytes, std::int64_t seconds) {
  return "Odtworzono dane w folderze " + program_dir + " " + from + ": " +
         FilesAndBytes(files, bytes) + ", czas: " + Duration(seconds) + ".";
}
}  // namespace restore_msg

namespace {

// "1 234 567": groups of three digits parted by a space, as Polish writes them.
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Working from the right keeps the positions still to come unshifted: "1234567" becomes "1234
  // 567" at 4, then "1 234 567" at 1. The sign is left off until the end so that it is not counted
  // as a digit.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

// Only 1 itself takes `one`; 21 takes `many`. Endings 2 to 4 take `few` except in 12 to 14, so 22
// gives "pliki" but 12 and 112 give "plików".
const char* PluralForm(std::int64_t n, const char* one, const char* few, const char* many) {
  if (n == 1) return one;
  const std::int64_t tens = n % 100;
  const std::int64_t units = n % 10;
  if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return few;
  return many;
}

// Rounds down, so a size is not overstated: 1 048 575 bytes show as "1023 kB", and one byte more
// as "1,0 MB".
std::string ShortSize(std::int64_t bytes) {
  static const char* const kUnits[] = {"B", "kB", "MB", "GB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // One decimal, with the Polish decimal comma, from tenths counted in whole numbers.
  std::int64_t tenths = bytes * 10 / 1024;
  std::size_t unit = 1;
  // 10240 tenths are 1024 of the current unit. GB is the last unit, so larger sizes just grow in
  // it, as in "2048 GB".
  while (tenths >= 10240 && unit + 1 < std::size(kUnits)) {
    tenths /= 1024;
    ++unit;
  }
  std::string text = std::to_string(tenths / 10);
  // From 100 units up the decimal is dropped: 999 tenths give "99,9", 1000 give "100".
  if (tenths < 1000) text += "," + std::to_string(tenths % 10);
  return text + " " + kUnits[unit];
}

std::string MediumNumberText(int medium) {
  return "Dyskietka nr " + std::to_string(medium) + " (oznacz ją tym numerem)";
}

std::string FilesAndBytes(std::int64_t files, std::int64_t bytes) {
  std::string text = std::to_string(files) + " " + PluralForm(files, "plik", "pliki", "plików") +
                     ", " + Grouped(bytes) + " " + PluralForm(bytes, "bajt", "bajty", "bajtów");
  // Below 1024 the short size would only repeat the exact count.
  if (bytes >= 1024) text += " (" + ShortSize(bytes) + ")";
  return text;
}

// The smaller part is padded to two digits and seconds are dropped from an hour up: 3725 gives "1
// h 02 min".
std::string Duration(std::int64_t seconds) {
  const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + two(seconds % 60) + " s";
  return std::to_string(seconds / 3600) + " h " + two(seconds / 60 % 60) + " min";
}

std::string ProgramDirNoSpaceText(const std::string& program_dir, std::int64_t bytes,
                                  bool restore) {
  std::string text = "W folderze programu " + program_dir + " zabrakło miejsca na pliki robocze";
  // A `bytes` of zero or less leaves the amount out of the sentence.
  if (bytes > 0) text += " (potrzeba około " + ShortSize(bytes) + " wolnego miejsca)";
  text += ". Zwolnij miejsce na tym dysku i uruchom ";
  // Either ending promises that nothing was changed, so this text fits only a failure that comes
  // before the program's data or the earlier copy is touched.
  text += restore ? "odtwarzanie ponownie. Dane w folderze programu nie zostały zmienione."
                  : "archiwizację ponownie. Wcześniejsza kopia nie została zmieniona.";
  return text;
}

std::string DestinationNoSpaceText(const std::string& folder, std::int64_t bytes, bool earlier) {
  std::string text = "W folderze " + folder + " zabrakło miejsca na nową kopię";
  if (bytes > 0) text += " (" + ShortSize(bytes) + ")";
  text += ".";
  // Explains why a folder that already holds a copy needs room for two; without an earlier copy
  // the sentence would make no sense.
  if (earlier) {
    text +=
        " Nowa kopia jest zapisywana obok wcześniejszej i zastępuje ją dopiero po "
        "sprawdzeniu, więc folder musi pomieścić obie naraz. Wcześniejsza kopia pozostała "
        "nienaruszona.";
  }
  return text + " Zwolnij miejsce albo wybierz inny folder.";
}

std::string WithCause(const std::string& text, int code) {
  // Only these codes add the system's reason; with another one, such as EACCES or ENOENT, the text
  // comes back unchanged.
  switch (code) {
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
