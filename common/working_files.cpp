#include "common/working_files.h"

#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"

namespace mero {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A set-aside file is only a leftover while the file it stood in for is there.
void RemoveAside(const std::string& dir, const std::string& name, const std::string& suffix,
                 FileSystem& fs) {
  const std::string own_name = name.substr(0, name.size() - suffix.size());
  if (fs.FileExists(dir + own_name)) fs.Delete(dir + name);
}

}  // namespace

void RemoveProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs) {
  fs.Delete(program_dir + kStagingIndexName);
  fs.Delete(program_dir + kStagingDataName);
  fs.Delete(program_dir + kStagingSumsName);
  if (fs.FileExists(program_dir + kJournalName)) return;
  for (const std::string& name : fs.ListFiles(program_dir)) {
    if (EndsWith(name, kRestoreTempSuffix)) fs.Delete(program_dir + name);
    if (EndsWith(name, kRestoreAsideSuffix)) {
      RemoveAside(program_dir, name, kRestoreAsideSuffix, fs);
    }
  }
}

void RemoveTransferFolderLeftovers(const std::string& dir, FileSystem& fs) {
  if (fs.FileExists(dir + kJournalName)) return;
  for (const std::string& name :
       {std::string(kIndexCopyName), std::string(kFirstVolumeName), SumsName(1)}) {
    fs.Delete(dir + name + kBackupTempSuffix);
    RemoveAside(dir, name + kBackupAsideSuffix, kBackupAsideSuffix, fs);
  }
}

}  // namespace mero
