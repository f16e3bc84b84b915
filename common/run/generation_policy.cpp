/*
 * Decides which older sets of a backup folder go, and makes the folder the latest one is put aside
 * in. Both ways of dropping, for room and by the rules, start from OursOldestFirst, which reads
 * the folder anew, so a set already dropped is not counted again. Each folder dropped is added to
 * `dropped_` once it is gone from its name. PrepareGeneration returns the temporary and the final
 * name of the new generation, and remembers whether it made the parent folder, which
 * RemoveEmptyGenerations relies on.
 */
#include "common/run/generation_policy.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/format/generations.h"
#include "common/format/text_helpers.h"
#include "common/platform/io_error.h"

namespace mero {
namespace {

// Room kept free beyond the set's own bytes: the plan, and the blocks the files end in.
constexpr std::int64_t kRoomMargin = std::int64_t{16} << 10;

// Cuts the last character without looking at it, so `dir` must end in a separator.
std::string WithoutSeparator(const std::string& dir) {
  return dir.substr(0, dir.size() - 1);
}

}  // namespace

GenerationPolicy::GenerationPolicy(const std::string& backup_dir,
                                   const std::optional<SetInfo>& info,
                                   const std::optional<RetentionPolicy>& keep, UserInterface& ui,
                                   FileSystem& fs)
    : backup_dir_(backup_dir),
      generations_(GenerationsDir(backup_dir)),
      info_(info),
      keep_(keep),
      ui_(ui),
      fs_(fs) {}

std::vector<Generation> GenerationPolicy::OursOldestFirst() {
  std::vector<Generation> ours;
  for (Generation& generation : ListGenerations(backup_dir_, fs_)) {
    if (!generation.info || !info_ || SameSource(*generation.info, *info_)) {
      ours.push_back(std::move(generation));
    }
  }
  // ListGenerations gives the newest first and the filter keeps that order, so reversing is
  // enough.
  std::reverse(ours.begin(), ours.end());
  return ours;
}

bool GenerationPolicy::DropOldestForRoom() {
  const std::vector<Generation> ours = OursOldestFirst();
  if (ours.empty()) return false;
  const Generation& oldest = ours.front();
  DropGeneration(backup_dir_, oldest.name, fs_);
  std::string made;
  if (oldest.info)
    made = " z " + LocalShortText(oldest.info->made, oldest.info->utc_offset_minutes);
  ui_.ShowMessage("Usunięto najstarszą zachowaną kopię" + made + " (" + generations_ + oldest.name +
                  "), aby zrobić miejsce na nową.");
  dropped_.push_back(generations_ + oldest.name);
  return true;
}

void GenerationPolicy::MakeRoom(std::int64_t need) {
  // Free room is measured again after each drop rather than reckoned from set sizes. With `need`
  // at 1,000,000 the loop goes on below 1,016,384 bytes; a negative figure means the room is
  // unknown, and nothing is dropped.
  for (std::int64_t free = fs_.FreeSpace(backup_dir_);
       free >= 0 && free < need + kRoomMargin && DropOldestForRoom();) {
    free = fs_.FreeSpace(backup_dir_);
  }
}

DatedSet GenerationPolicy::DatedOf(const Generation& generation) const {
  if (generation.info) return {generation.info->made, generation.info->utc_offset_minutes};
  const int offset = info_ ? info_->utc_offset_minutes : 0;
  const auto stamp = ParseGenerationStamp(generation.name);
  // The name holds local time, so the offset is taken off to get the same scale as `made`: at +120
  // minutes, 7200 seconds go. A name without a readable stamp gives 0.
  return {stamp ? *stamp - std::int64_t{offset} * 60 : 0, offset};
}

void GenerationPolicy::DropBeyondKept() {
  if (!keep_) return;
  const std::vector<Generation> ours = OursOldestFirst();
  std::vector<DatedSet> dated;
  for (const Generation& generation : ours) dated.push_back(DatedOf(generation));
  // The new set goes last, so that `kept[i]` still answers for `ours[i]`; its own answer is not
  // looked at.
  dated.push_back(info_ ? DatedSet{info_->made, info_->utc_offset_minutes} : DatedSet{});
  const std::vector<bool> kept = KeptByPolicy(dated, *keep_);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (kept[i]) continue;
    const std::string folder = generations_ + ours[i].name;
    try {
      DropGeneration(backup_dir_, ours[i].name, fs_);
    } catch (const IoError& error) {
      ui_.ShowMessage("Nie udało się usunąć starszej kopii " + folder + ": " +
                      DescribeIoError(error) + ". Nowa kopia jest zapisana.");
      // The first failure ends the round: the generations after it stay, and `dropped_` names just
      // those that went.
      return;
    }
    std::string made;
    if (ours[i].info) {
      made = " z " + LocalShortText(ours[i].info->made, ours[i].info->utc_offset_minutes);
    }
    ui_.ShowNote("Usunięto starszą kopię" + made + " (" + folder +
                 "): nie zachowuje jej żadna z zasad (" + DescribePolicy(*keep_) + ").");
    dropped_.push_back(folder);
  }
}

// Without `latest_info` the name is built from `info_`, which must then be set.
KeepAside GenerationPolicy::PrepareGeneration(const std::optional<SetInfo>& latest_info) {
  // Never into a link, whatever stands there by now.
  if (const int code = GenerationsDirRefusal(backup_dir_, fs_)) {
    throw IoError(WithoutSeparator(generations_), code);
  }
  if (!fs_.DirExists(generations_)) {
    if (const int code = fs_.CreateDir(WithoutSeparator(generations_))) {
      throw IoError(generations_, code);
    }
    made_generations_ = true;
    fs_.SyncDir(backup_dir_);
  }
  // A set that does not say when it was made is named by the time it was put aside.
  const SetInfo& when = latest_info ? *latest_info : *info_;
  std::vector<std::string> in_use = fs_.ListFolders(generations_);
  std::string name =
      FreeGenerationName(GenerationStamp(when.made, when.utc_offset_minutes), !latest_info, in_use);
  // A folder that could not be listed, or anything else at that name, is never reused.
  for (int tries = 0; fs_.Examine(generations_ + name) != ENOENT ||
                      fs_.Examine(generations_ + kNewGenerationPrefix + name) != ENOENT ||
                      fs_.Examine(generations_ + kDroppedGenerationPrefix + name) != ENOENT;
       ++tries) {
    // Reached at the 101st name found taken, so the search cannot run on for ever.
    if (tries == 100) throw IoError(generations_ + name, EEXIST);
    // The name may belong to something ListFolders does not show; unless it is added here,
    // FreeGenerationName would get the same list and offer the same name again.
    in_use.push_back(name);
    name = FreeGenerationName(GenerationStamp(when.made, when.utc_offset_minutes), !latest_info,
                              in_use);
  }
  KeepAside keep{kGenerationsFolder, kNewGenerationPrefix + name, name};
  if (const int code = fs_.CreateDir(generations_ + keep.assembling)) {
    throw IoError(generations_ + keep.assembling, code);
  }
  try {
    fs_.SyncDir(generations_);
  } catch (const IoError&) {
    // The caller gets no KeepAside when this raises, so nobody else would know of the folder to
    // remove it.
    fs_.RemoveDir(generations_ + keep.assembling);
    throw;
  }
  return keep;
}

void GenerationPolicy::RemoveEmptyGenerations() {
  // A generations folder that stood before PrepareGeneration ran is left alone, even an empty one.
  if (made_generations_) fs_.RemoveDir(WithoutSeparator(generations_));
}

}  // namespace mero
