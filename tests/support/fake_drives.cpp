/*
 * Plays drives and media with plain folders: a medium lies under "media/" by its number, and
 * inserting it renames that folder to the drive's folder. The map of inserted media is the shared
 * state from which paths, free space and readiness are worked out, so a medium has to be moved
 * through Insert for the answers to stay right. For free space and root changes a scripted answer
 * comes before the computed one.
 */
#include "tests/support/fake_drives.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace mero::test {

namespace fs = std::filesystem;

// The capacity list starts with a filler at index 0, so a medium's number is its index and 0 is
// left to mean an empty drive.
FakeDrives::FakeDrives(std::string base) : base_(std::move(base)), capacity_(1, 0) {
  fs::create_directories(base_ + "media");
}

int FakeDrives::AddMedium(std::int64_t capacity) {
  capacity_.push_back(capacity);
  const int medium = static_cast<int>(capacity_.size()) - 1;
  fs::create_directories(MediumPath(medium));
  return medium;
}

std::string FakeDrives::DriveFolder(char letter) const {
  return base_ + "drive-" + letter;
}

void FakeDrives::Insert(int medium, char letter) {
  // The old medium goes back first, because its folder holds the name that the new one is about to
  // take. It also lets the same medium be inserted twice in a row.
  if (const int old = InDrive(letter); old != 0) {
    fs::rename(DriveFolder(letter), base_ + "media/" + std::to_string(old));
    inserted_.erase(letter);
  }
  if (medium == 0) return;
  for (const auto& [other, there] : inserted_) {
    if (there == medium) throw std::logic_error("medium already in drive " + std::string(1, other));
  }
  fs::rename(base_ + "media/" + std::to_string(medium), DriveFolder(letter));
  inserted_[letter] = medium;
}

std::string FakeDrives::MediumPath(int medium) const {
  for (const auto& [letter, there] : inserted_) {
    if (there == medium) return DriveFolder(letter) + "/";
  }
  return base_ + "media/" + std::to_string(medium) + "/";
}

std::map<std::string, std::string> FakeDrives::Files(int medium) const {
  return Snapshot(MediumPath(medium));
}

int FakeDrives::InDrive(char letter) const {
  const auto it = inserted_.find(letter);
  return it == inserted_.end() ? 0 : it->second;
}

std::function<bool(const std::string&)> FakeDrives::InsertInTurn(std::vector<int> order,
                                                                 char letter) {
  // std::function copies its target, so the position is shared: all copies go on through one list
  // instead of each starting over. The handler also keeps `this`, so it must not outlive the
  // drives.
  auto next = std::make_shared<std::size_t>(0);
  return [this, order = std::move(order), letter, next](const std::string&) {
    if (*next >= order.size()) return false;
    Insert(order[(*next)++], letter);
    return true;
  };
}

DriveType FakeDrives::GetDriveType(char letter) {
  calls.push_back(std::string("type ") + letter);
  const auto it = types.find(letter);
  return it == types.end() ? DriveType::NoRoot : it->second;
}

bool FakeDrives::WriteProtected(char letter) {
  return write_protected.count(InDrive(letter)) != 0;
}

std::int64_t FakeDrives::FreeSpace(char letter) {
  calls.push_back(std::string("free ") + letter);
  // The call is counted before any answer is chosen, so nth covers calls for all letters, empty
  // drives included.
  if (const auto it = free_answers_.find(++frees_); it != free_answers_.end()) return it->second;
  if (free_always_) return *free_always_;
  const int medium = InDrive(letter);
  if (medium == 0) return -1;
  std::int64_t used = 0;
  // Counts the files directly in the root, not those in subfolders. With a capacity of 100 and
  // files of 30 and 80 bytes the answer is 0, not -10.
  for (const auto& entry : fs::directory_iterator(MediumPath(medium))) {
    if (entry.is_regular_file()) used += static_cast<std::int64_t>(entry.file_size());
  }
  return std::max<std::int64_t>(0, capacity_[static_cast<std::size_t>(medium)] - used);
}

int FakeDrives::ChangeToRoot(char letter) {
  calls.push_back(std::string("change ") + letter);
  // A scripted code wins over the drive's state, so a code of 0 lets even an empty drive succeed.
  if (const auto it = change_codes_.find(++changes_); it != change_codes_.end()) return it->second;
  return InDrive(letter) != 0 ? 0 : kDriveNotReady;
}

std::string FakeDrives::Root(char letter) {
  return DriveFolder(letter) + "/";
}

ScopedDriveMapping::ScopedDriveMapping(const std::string& config_dir,
                                       const std::map<char, std::string>& folders) {
  std::string ini = "[Drives]\n";
  for (const auto& [letter, folder] : folders) ini += std::string(1, letter) + "=" + folder + "\n";
  WriteFile(config_dir + "MeroBackRes.Ini", ini);
  config_.emplace("XDG_CONFIG_HOME", config_dir.c_str());
}

}  // namespace mero::test
