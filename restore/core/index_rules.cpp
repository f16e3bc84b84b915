#include "restore/core/index_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "common/commit/plan_file.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/format/text_helpers.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

constexpr std::int64_t kMaxTotal = std::numeric_limits<std::int32_t>::max();

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// The names Windows opens for `name`: the case is not told apart, and trailing dots and
// blanks are dropped, so "ODTWORZ.EXE." is the restore program itself.
std::string Canonical(const std::string& name) {
  std::string text = name;
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return Folded(text);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Windows opens a device, not a file, for these names, with any extension: a restore
// would "write" the data to a printer port or nowhere and report success.
bool DeviceName(const std::string& canonical) {
  std::string base = canonical.substr(0, canonical.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

bool Control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// A bare name of a file in the program folder that is not one of our own working files.
bool PlainName(const IndexRecord& record) {
  const std::string& name = record.name;
  if (record.stored_length > kMaxNameLength || name.empty() || name == "." || name == "..") {
    return false;
  }
  // Separators, and the characters no Windows file name may hold.
  if (name.find_first_of(std::string("\\/:\0<>\"|?*", 10)) != std::string::npos) return false;
  // No Windows folder holds such a name, and it would act on a terminal.
  if (std::any_of(name.begin(), name.end(), Control)) return false;
  // Windows would open the folder itself for a name of dots and blanks alone.
  const std::string canonical = Canonical(name);
  for (const char* working :
       {kStagingIndexName, kStagingDataName, kStagingSumsName, kJournalName}) {
    if (canonical == Canonical(working)) return false;
  }
  return !canonical.empty() && !DeviceName(canonical) && !EndsWith(canonical, kRestoreTempSuffix) &&
         !EndsWith(canonical, kRestoreAsideSuffix);
}

// The backup and restore programs sit in the program folder; a set that would replace
// them is no backup of the Merolinta files.
bool ProgramOfThePair(const std::string& name) {
  const std::string canonical = Canonical(name);
  for (const char* program : {"zabezpiecz", "odtworz"}) {
    if (canonical == program || canonical == std::string(program) + ".exe") return true;
  }
  return false;
}

// Every set a backup of ours writes holds the files of the backup set and nothing else; a
// set naming any other file, say a library or a module beside the programs, would plant
// code in the program folder. Compared as the unpacking finds a file, case aside.
bool OfTheBackupSet(const std::string& name) {
  const std::string folded = Folded(name);
  return std::any_of(BackupSet().begin(), BackupSet().end(),
                     [&folded](const std::string& file) { return Folded(file) == folded; });
}

}  // namespace

std::optional<std::string> IndexRefusal(const std::vector<IndexRecord>& records,
                                        const std::string& index_path,
                                        const std::string& program_dir) {
  std::set<std::string> seen;
  std::int64_t total = 0;
  for (const auto& record : records) {
    if (record.name.empty()) return restore_msg::kEmptyName + index_path;
    if (!PlainName(record)) {
      return restore_msg::Text(restore_msg::kOpenError) + program_dir + Printable(record.name);
    }
    if (ProgramOfThePair(record.name)) {
      return restore_msg::ReplacesProgramText(Printable(record.name), index_path);
    }
    if (!OfTheBackupSet(record.name)) {
      return restore_msg::OutsideBackupSetText(Printable(record.name), index_path);
    }
    if (record.size < 0) return restore_msg::kNegativeSize + index_path;
    if (!seen.insert(Canonical(record.name)).second) return restore_msg::kRepeatedName + index_path;
    total += record.size;
    if (total > kMaxTotal) return restore_msg::kDamagedIndex + index_path;
  }
  return std::nullopt;
}

}  // namespace mero
