/*
 * Turns the set name a restore was given into a folder to read, and words the messages about that
 * choice. SetLooksThere takes a first look at the folder as the user typed it and lets an empty or
 * absent one through; TakeSetFolder repeats the tests on the folder the run has taken and yields
 * the path. Both refuse a generation through NotItsOwnFolder before they ask whether it exists.
 * The other texts serve a restore that has read its set or refused a damaged one.
 */
#include "restore/core/chosen_set.h"

#include <optional>

#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "common/run/generation_folders.h"
#include "common/run/stored_sets.h"

namespace mero {
namespace {

bool IsLatest(const std::string& name) {
  return name.empty() || name == kLatestSetName;
}

std::string ListingHint(const std::string& folder) {
  return " Kopie zapisane w folderze wymienia: Odtworz --list --folder " + folder;
}

std::string NoSuchSetText(const std::string& name, const std::string& folder) {
  return "W folderze " + folder + " nie ma kopii " + name + " (" + GenerationLabel(name) + ")." +
         ListingHint(folder);
}

// Why older set `name` of backup folder `dir` is not read, when its folder or the
// generations folder is no folder of its own (a link, say): never followed.
std::optional<std::string> NotItsOwnFolder(const std::string& name, const std::string& dir,
                                           FileSystem& fs) {
  std::string path = GenerationsDir(dir);
  int code = GenerationsDirRefusal(dir, fs);
  if (code == 0) {
    // Reached only when the generations folder passed, so `path` names whichever of the two
    // folders gave the code.
    path = SetFolder(dir, name);
    code = GenerationRefusal(dir, name, fs);
  }
  if (code == 0) return std::nullopt;
  return "Kopia " + name + " nie zostanie odczytana: " + NotAGenerationsFolderText(path, code);
}

}  // namespace

bool IsSetName(const std::string& name) {
  return IsLatest(name) || IsGenerationName(name);
}

std::string NotASetNameText(const std::string& name, const std::string& folder) {
  return "Niepoprawna nazwa kopii: " + name + " (podaj " + kLatestSetName +
         " albo nazwę w postaci RRRR-MM-DD_GGMM)." + ListingHint(folder);
}

bool SetLooksThere(const std::string& name, const std::string& given, FileSystem& fs,
                   UserInterface& ui) {
  // The form of the name is tested first, since further down it becomes part of a path.
  if (!IsSetName(name)) {
    ui.ShowMessage(NotASetNameText(name, given));
    return false;
  }
  if (IsLatest(name) || given.empty()) return true;
  // A folder that is not there is told as such by the run.
  const std::string dir = WithTrailingSeparator(given);
  if (!fs.DirExists(dir)) return true;
  if (const auto refused = NotItsOwnFolder(name, dir, fs)) {
    ui.ShowMessage(*refused);
    return false;
  }
  if (fs.DirExists(SetFolder(dir, name))) return true;
  ui.ShowMessage(NoSuchSetText(name, given));
  return false;
}

std::optional<std::string> TakeSetFolder(const std::string& name, const std::string& dir,
                                         FileSystem& fs, UserInterface& ui) {
  // The latest set is read from `dir` itself. The form of other names is not tested here: one that
  // IsSetName accepts is expected.
  if (IsLatest(name)) return dir;
  if (const auto refused = NotItsOwnFolder(name, dir, fs)) {
    ui.ShowMessage(*refused);
    return std::nullopt;
  }
  const std::string folder = SetFolder(dir, name);
  if (fs.DirExists(folder)) return folder;
  ui.ShowMessage(NoSuchSetText(name, dir));
  return std::nullopt;
}

std::string RestoredSetText(const std::string& name, const std::optional<SetInfo>& info,
                            const std::string& dir) {
  std::string text = "z kopii";
  if (info) text += " z " + LocalShortText(info->made, info->utc_offset_minutes);
  if (!IsLatest(name)) text += " (" + GenerationLabel(name) + ")";
  return text + " w folderze " + dir;
}

std::string OtherWholeSetsText(const std::string& name, const std::string& dir, FileSystem& fs) {
  // Sets are skipped by name below, so an empty name must first become the latest set's name.
  const std::string refused = name.empty() ? kLatestSetName : name;
  std::string whole;
  std::string first;
  for (const StoredSet& set : ListStoredSets(fs, dir)) {
    // This quick listing compares only lengths, so a damage mark outweighs a match: it may record
    // a fault that only reading every byte shows. Sets without sums, or with sums of a newer
    // version, are left out too.
    if (set.name == refused || set.mark || set.verdict != SetVerdict::kLengthsMatch) continue;
    if (first.empty()) first = set.name;
    whole += (whole.empty() ? "" : ", ") + set.name;
    if (set.info)
      whole += " (" + LocalShortText(set.info->made, set.info->utc_offset_minutes) + ")";
  }
  if (whole.empty()) return "W folderze " + dir + " nie ma innej całej kopii danych.";
  std::string folder = dir;
  // The path goes into a command to type: "/kopie/" becomes "/kopie", while "/" alone stays as it
  // is.
  if (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  return "Całe kopie w folderze " + dir + ", od najnowszej: " + whole +
         ". Odtwórz jedną z nich: Odtworz --folder " + folder + " --set " + first +
         " (nazwy podaje Odtworz --folder " + folder +
         " --list), albo wybierz ją z listy kopii w oknie Odtwarzanie danych.";
}

}  // namespace mero
