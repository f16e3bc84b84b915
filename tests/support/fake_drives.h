#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/platform/drive_services.h"
#include "tests/support/system.h"

namespace mero::test {

// Drives A and B as folders under `base`; media as folders that are moved into a
// drive's folder when inserted, so a drive's root stays the same across swaps, as on a
// real machine. Free space is the medium's capacity less the bytes of its files, unless
// scripted; every call is recorded ("change A", "free A").
class FakeDrives : public DriveServices {
 public:
  static constexpr std::int64_t kUnlimited = std::int64_t{1} << 40;

  // `base` is an existing folder ending in a separator.
  explicit FakeDrives(std::string base);

  // A new blank medium; media are numbered from 1.
  int AddMedium(std::int64_t capacity = kUnlimited);
  // Puts `medium` into the drive, taking out the one there; 0 leaves the drive empty.
  void Insert(int medium, char letter = 'A');
  // Where the files of `medium` are, inserted or not (ending in a separator).
  std::string MediumPath(int medium) const;
  // Name to contents of the files on `medium`.
  std::map<std::string, std::string> Files(int medium) const;
  int InDrive(char letter = 'A') const;

  // A prompt handler for FakeUi::on_prompt: at each prompt it inserts the next medium
  // of `order` (0 for an empty drive); when the list is used up it answers that the
  // user gives up.
  std::function<bool(const std::string&)> InsertInTurn(std::vector<int> order, char letter = 'A');

  // The nth ChangeToRoot call (from 1, over all letters) returns `code`.
  void FailChange(int nth, int code) { change_codes_[nth] = code; }
  // The nth FreeSpace call returns `bytes`.
  void ReportFree(int nth, std::int64_t bytes) { free_answers_[nth] = bytes; }
  // Every FreeSpace call without a scripted answer returns `bytes`.
  void ReportFreeAlways(std::int64_t bytes) { free_always_ = bytes; }

  std::map<char, DriveType> types{{'A', DriveType::Removable}};
  // The media whose write-protect tab is set.
  std::set<int> write_protected;
  std::vector<std::string> calls;

  DriveType GetDriveType(char letter) override;
  std::int64_t FreeSpace(char letter) override;
  bool WriteProtected(char letter) override;
  int ChangeToRoot(char letter) override;
  std::string Root(char letter) override;

 private:
  std::string DriveFolder(char letter) const;  // without the separator

  std::string base_;
  std::vector<std::int64_t> capacity_;  // per medium, from index 1
  std::map<char, int> inserted_;
  std::map<int, int> change_codes_;
  std::map<int, std::int64_t> free_answers_;
  std::optional<std::int64_t> free_always_;
  int changes_ = 0;
  int frees_ = 0;
};

// For the programs a test starts: points the settings file at a fresh file in
// `config_dir` (an existing folder ending in a separator) whose section Drives maps
// letters to folders, for the life of the object; the environment is put back afterwards.
class ScopedDriveMapping {
 public:
  ScopedDriveMapping(const std::string& config_dir, const std::map<char, std::string>& folders);

 private:
  std::optional<ScopedEnv> config_;
};

}  // namespace mero::test
