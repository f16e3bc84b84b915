#include "common/run/undo_folders.h"

#include <algorithm>
#include <cerrno>

#include "common/commit/folder_flush.h"
#include "common/commit/plan_file.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

std::string WithoutSeparator(const std::string& dir) {
  return dir.substr(0, dir.size() - 1);
}

bool StartsWith(const std::string& text, const std::string& lead) {
  return text.rfind(lead, 0) == 0;
}

// Removes the files of folder `dir`, then the folder itself.
void EmptyAndRemove(const std::string& dir, FileSystem& fs) {
  for (const std::string& name : fs.ListFiles(dir)) fs.Delete(dir + name);
  fs.RemoveDir(WithoutSeparator(dir));
}

// Whether folder `dir` holds nothing but the list, or nothing at all; a folder that cannot
// be read holds something, as far as anyone knows.
bool OnlyTheList(const std::string& dir, FileSystem& fs) {
  const std::vector<std::string> files = fs.ListFiles(dir);
  if (files.empty()) return !fs.HoldsAnything(dir);
  return files.size() == 1 && files.front() == kRestoredListName && fs.ListFolders(dir).empty();
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

std::string UndoFoldersDir(const std::string& program_dir) {
  return program_dir + kBeforeRestoreFolder + kSeparator;
}

KeepAside PrepareUndoFolder(const std::string& program_dir, const std::string& stamp,
                            const std::vector<std::string>& names, FileSystem& fs) {
  const std::string parent = UndoFoldersDir(program_dir);
  if (!fs.DirExists(parent)) {
    if (const int code = fs.CreateDir(WithoutSeparator(parent))) throw IoError(parent, code);
    fs.SyncDir(program_dir);
  }
  std::vector<std::string> in_use = fs.ListFolders(parent);
  std::string name = FreeGenerationName(stamp, false, in_use);
  for (int tries = 0; fs.Examine(parent + name) != ENOENT ||
                      fs.Examine(parent + kNewGenerationPrefix + name) != ENOENT;
       ++tries) {
    if (tries == 100) throw IoError(parent + name, EEXIST);
    in_use.push_back(name);
    name = FreeGenerationName(stamp, false, in_use);
  }
  const KeepAside keep{kBeforeRestoreFolder, kNewGenerationPrefix + name, name};
  const std::string assembling = parent + keep.assembling + kSeparator;
  if (const int code = fs.CreateDir(WithoutSeparator(assembling))) {
    throw IoError(assembling, code);
  }
  try {
    std::string list;
    for (const std::string& entry : names) list += entry + "\n";
    FilePtr file;
    if (const int code = fs.Create(assembling + kRestoredListName, file)) {
      throw IoError(assembling + kRestoredListName, code);
    }
    if (file->Write(list.data(), list.size()) < list.size()) {
      throw IoError(assembling + kRestoredListName, ENOSPC);
    }
    file->Close();
    // The folder must be on the medium before the plan names it; the list need not: one
    // a power cut took leaves the undo to the files kept, and only a file the restore
    // made where none was stays where it is.
    fs.SyncDir(parent);
  } catch (const IoError&) {
    DropUndoAssembling(program_dir, keep, fs);
    throw;
  }
  return keep;
}

void DropUndoAssembling(const std::string& program_dir, const KeepAside& keep, FileSystem& fs) {
  const std::string parent = UndoFoldersDir(program_dir);
  fs.Delete(parent + keep.assembling + kSeparator + kRestoredListName);
  fs.RemoveDir(parent + keep.assembling);
  // The folder of them goes with its last.
  if (!fs.HoldsAnything(parent)) fs.RemoveDir(WithoutSeparator(parent));
}

std::optional<std::string> LatestUndoFolder(const std::string& program_dir, FileSystem& fs) {
  std::vector<std::string> names = fs.ListFolders(UndoFoldersDir(program_dir));
  std::erase_if(names, [](const std::string& name) { return !IsGenerationName(name); });
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end(), NewerGeneration);
  return names.front();
}

std::vector<std::string> KeptNames(const std::string& program_dir, const std::string& name,
                                   FileSystem& fs) {
  const std::string dir = UndoFoldersDir(program_dir) + name + kSeparator;
  std::vector<std::string> names;
  FilePtr file;
  if (fs.Open(dir + kRestoredListName, Access::Read, file) == 0) {
    std::string text;
    try {
      char buffer[4096];
      while (const std::size_t got = file->Read(buffer, sizeof buffer)) text.append(buffer, got);
      file->Close();
    } catch (const IoError&) {
      text.clear();
    }
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string entry = text.substr(start, end - start);
      if (IsBareName(entry) && entry != kRestoredListName &&
          std::find(names.begin(), names.end(), entry) == names.end()) {
        names.push_back(entry);
      }
      start = end + 1;
    }
  }
  // Every file kept is put back, also one a damaged list left out.
  for (const std::string& kept : fs.ListFiles(dir)) {
    if (kept != kRestoredListName && std::find(names.begin(), names.end(), kept) == names.end()) {
      names.push_back(kept);
    }
  }
  return names;
}

void DropOtherUndoFolders(const std::string& program_dir, const std::string& keep, FileSystem& fs) {
  const std::string parent = UndoFoldersDir(program_dir);
  if (!fs.DirExists(parent)) return;
  for (const std::string& name : fs.ListFolders(parent)) {
    if (name == keep || !IsGenerationName(name)) continue;
    // Under a dot-name first, so that no half of it is ever taken for a folder to undo.
    const std::string dropped = kDroppedGenerationPrefix + name;
    try {
      fs.Rename(parent + name, parent + dropped);
    } catch (const IoError&) {
      continue;
    }
    TrySyncDir(parent, fs);
    EmptyAndRemove(parent + dropped + kSeparator, fs);
  }
  if (!fs.HoldsAnything(parent)) fs.RemoveDir(WithoutSeparator(parent));
  TrySyncDir(program_dir, fs);
}

void SettleUndoLeftovers(const std::string& program_dir, FileSystem& fs) {
  const std::string parent = UndoFoldersDir(program_dir);
  if (!fs.DirExists(parent) || fs.Examine(program_dir + kJournalName) != ENOENT) return;
  for (const std::string& name : fs.ListFolders(parent)) {
    const std::string dir = parent + name + kSeparator;
    // One being dropped goes whatever it holds; one made or emptied by a replacement only
    // when nothing but its list is left. One being made that holds files stays as it is:
    // without its plan nobody can tell whether it holds all it was to.
    if (StartsWith(name, kDroppedGenerationPrefix) ||
        ((StartsWith(name, kNewGenerationPrefix) || IsGenerationName(name)) &&
         OnlyTheList(dir, fs))) {
      EmptyAndRemove(dir, fs);
    }
  }
  if (!fs.HoldsAnything(parent)) fs.RemoveDir(WithoutSeparator(parent));
  TrySyncDir(program_dir, fs);
}

}  // namespace mero
