#include "common/run/generation_folders.h"

#include <algorithm>
#include <cerrno>

#include "common/commit/folder_flush.h"
#include "common/commit/plan_file.h"
#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/sums_file.h"

namespace mero {
namespace {

bool StartsWith(const std::string& text, const std::string& lead) {
  return text.rfind(lead, 0) == 0;
}

std::string WithoutSeparator(const std::string& dir) {
  return dir.substr(0, dir.size() - 1);
}

// Removes the files of folder `dir`, then the folder itself; false when it stays.
bool EmptyAndRemove(const std::string& dir, FileSystem& fs) {
  for (const std::string& name : fs.ListFiles(dir)) fs.Delete(dir + name);
  return fs.RemoveDir(WithoutSeparator(dir));
}

bool HoldsWholeSet(const std::string& dir, FileSystem& fs) {
  return fs.FileExists(dir + kIndexCopyName) && fs.FileExists(dir + kFirstVolumeName);
}

bool IsLeftover(const std::string& name) {
  return StartsWith(name, kNewGenerationPrefix) || StartsWith(name, kDroppedGenerationPrefix);
}

// A generation being made whose replacement completed and took the plan away: only its
// renaming was lost, so it is kept, not removed.
bool Finishable(const std::string& dir, const std::string& name, FileSystem& fs) {
  return StartsWith(name, kNewGenerationPrefix) &&
         IsGenerationName(name.substr(std::string(kNewGenerationPrefix).size())) &&
         HoldsWholeSet(dir + name + kSeparator, fs);
}

// What stands at `path`, as GenerationsDirRefusal tells it.
int FolderRefusal(const std::string& path, FileSystem& fs) {
  switch (const int code = fs.Examine(path)) {
    case ENOENT:
    case EISDIR:
      return 0;
    case 0:
      return ENOTDIR;
    default:
      // A link, anything else, or what cannot even be looked at.
      return code;
  }
}

}  // namespace

int GenerationsDirRefusal(const std::string& backup_dir, FileSystem& fs) {
  return FolderRefusal(WithoutSeparator(GenerationsDir(backup_dir)), fs);
}

int GenerationRefusal(const std::string& backup_dir, const std::string& name, FileSystem& fs) {
  if (const int code = GenerationsDirRefusal(backup_dir, fs)) return code;
  return FolderRefusal(GenerationsDir(backup_dir) + name, fs);
}

std::string NotAGenerationsFolderText(const std::string& path, int code) {
  const std::string shown =
      !path.empty() && path.back() == kSeparator ? WithoutSeparator(path) : path;
  switch (code) {
    case ELOOP:
      return shown + " to dowiązanie symboliczne, a nie folder.";
    case ENOTDIR:
      return shown + " to plik, a nie folder.";
    default:
      return shown + " nie jest folderem.";
  }
}

std::string GenerationsDir(const std::string& backup_dir) {
  return backup_dir + kGenerationsFolder + kSeparator;
}

std::optional<SetInfo> ReadSetInfo(const std::string& sums_path, FileSystem& fs) {
  SetSums sums;
  try {
    if (ReadSumsFile(fs, sums_path, sums) != SumsRead::kRead) return std::nullopt;
  } catch (const IoError&) {
    // A set whose sums cannot be read is one that says nothing of itself.
    return std::nullopt;
  }
  return sums.info;
}

std::vector<std::string> GenerationNames(const std::string& backup_dir, FileSystem& fs) {
  if (GenerationsDirRefusal(backup_dir, fs) != 0) return {};
  std::vector<std::string> names = fs.ListFolders(GenerationsDir(backup_dir));
  std::erase_if(names, [](const std::string& name) { return !IsGenerationName(name); });
  std::sort(names.begin(), names.end(), NewerGeneration);
  return names;
}

std::vector<Generation> ListGenerations(const std::string& backup_dir, FileSystem& fs) {
  const std::string dir = GenerationsDir(backup_dir);
  std::vector<Generation> found;
  for (const std::string& name : GenerationNames(backup_dir, fs)) {
    found.push_back({name, ReadSetInfo(dir + name + kSeparator + SumsName(1), fs)});
  }
  return found;
}

void DropGeneration(const std::string& backup_dir, const std::string& name, FileSystem& fs) {
  const std::string dir = GenerationsDir(backup_dir);
  if (const int code = GenerationRefusal(backup_dir, name, fs)) throw IoError(dir + name, code);
  const std::string dropped = kDroppedGenerationPrefix + name;
  fs.Rename(dir + name, dir + dropped);
  // Once the rename is on the medium nobody sees the set under its name again, however
  // much of it the removal gets to.
  fs.SyncDir(dir);
  EmptyAndRemove(dir + dropped + kSeparator, fs);
  TrySyncDir(dir, fs);
}

void SettleGenerationLeftovers(const std::string& backup_dir, FileSystem& fs) {
  const std::string dir = GenerationsDir(backup_dir);
  if (GenerationsDirRefusal(backup_dir, fs) != 0 || !fs.DirExists(dir) ||
      fs.Examine(backup_dir + kJournalName) != ENOENT) {
    return;
  }
  const std::vector<std::string> names = fs.ListFolders(dir);
  const auto taken = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  bool changed = false;
  for (const std::string& name : names) {
    if (!IsLeftover(name)) continue;
    const std::string path = dir + name + kSeparator;
    const std::string kept = name.substr(std::string(kNewGenerationPrefix).size());
    if (Finishable(dir, name, fs)) {
      const std::string to =
          taken(kept)
              ? FreeGenerationName(kept.substr(0, 15), kept.ends_with(kWithoutInfoSuffix), names)
              : kept;
      try {
        fs.Rename(dir + name, dir + to);
        changed = true;
      } catch (const IoError&) {
        // Left for the next run to try again.
      }
      continue;
    }
    changed = EmptyAndRemove(path, fs) || changed;
  }
  if (changed) TrySyncDir(dir, fs);
  // A folder with nothing left in it goes too; one that holds anything is not even tried.
  if ((names.empty() || changed) && fs.ListFolders(dir).empty() && fs.ListFiles(dir).empty() &&
      fs.RemoveDir(WithoutSeparator(dir))) {
    TrySyncDir(backup_dir, fs);
  }
}

}  // namespace mero
