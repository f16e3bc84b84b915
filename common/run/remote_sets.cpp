/*
 * Works out which backup sets a remote folder holds and which of them retention would drop.
 * ReadRemoteSets takes one listing, has SetFolders group it by set folder, and then fetches the
 * sums files, in a single call if possible and one by one otherwise. CompleteSet decides whether
 * fetched sums agree with the listed sizes. RemoteSetsBeyondKept relies on the newest-first order
 * this produces and only returns names; it removes nothing.
 */
#include "common/run/remote_sets.h"

#include <algorithm>
#include <map>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"

namespace mero {

std::vector<RemoteFolder> SetFolders(const std::vector<RemoteEntry>& entries) {
  std::map<std::string, RemoteFolder> folders;
  for (const RemoteEntry& entry : entries) {
    const std::size_t slash = entry.path.find('/');
    // Without a slash `slash` is npos and substr yields the whole path, so a folder's own entry
    // creates its record even when no files are listed in it.
    const std::string top = entry.path.substr(0, slash);
    if (!IsGenerationName(top)) continue;
    RemoteFolder& folder = folders[top];
    folder.name = top;
    if (slash == std::string::npos || entry.dir) continue;
    const std::string file = entry.path.substr(slash + 1);
    if (file == kIndexCopyName) {
      folder.index = entry.size;
    } else if (file == kFirstVolumeName) {
      folder.volume = entry.size;
    } else if (file == SumsName(1)) {
      folder.sums = entry.size;
    }
  }
  std::vector<RemoteFolder> sorted;
  for (auto& [name, folder] : folders) sorted.push_back(std::move(folder));
  std::sort(sorted.begin(), sorted.end(), [](const RemoteFolder& a, const RemoteFolder& b) {
    return NewerGeneration(a.name, b.name);
  });
  return sorted;
}

std::optional<SetSums> CompleteSet(const RemoteFolder& folder, std::string_view sums_bytes) {
  // The listed size is compared with the bytes received before decoding, so a sums file cut short
  // or changed since the listing is rejected here.
  if (!folder.sums || !folder.index || !folder.volume ||
      *folder.sums != static_cast<std::int64_t>(sums_bytes.size())) {
    return std::nullopt;
  }
  auto sums = DecodeSums(sums_bytes);
  if (!sums || sums->medium != 1 || sums->index.length != *folder.index ||
      sums->volume.length != *folder.volume) {
    return std::nullopt;
  }
  return sums;
}

namespace {

// No sums file is this long; one that is, is no set's.
constexpr std::size_t kSumsReadLimit = std::size_t{1} << 20;

// The sums files of `folders` in one read: they come in the order rclone lists them,
// which is by name. True, with each folder's bytes in `sums`, when every piece reads as
// its folder's sums; false when anything does not add up, and the files are read one by
// one instead.
bool ReadAllSums(Rclone& rclone, const std::string& remote,
                 std::vector<const RemoteFolder*> folders,
                 std::vector<std::pair<const RemoteFolder*, SetSums>>& sums) {
  // Must match the order of the stream, since the pieces carry no names and are told apart by
  // position and size alone.
  std::sort(folders.begin(), folders.end(),
            [](const RemoteFolder* a, const RemoteFolder* b) { return a->name < b->name; });
  std::string all;
  const RemoteCall call =
      rclone.ReadFiles(remote, {"*/" + SumsName(1)}, [&](const char* data, std::size_t n) {
        // The limit is tested before appending, so the buffer may pass 8 MiB by part of one chunk;
        // later chunks are dropped.
        if (all.size() < kSumsReadLimit * 8) all.append(data, n);
      });
  if (!call.ok()) return false;
  std::size_t at = 0;
  for (const RemoteFolder* folder : folders) {
    // With listed sizes 300 and 310, the first folder gets bytes 0 to 299 and the second 300 to
    // 609.
    const auto size = static_cast<std::size_t>(*folder->sums);
    if (at + size > all.size()) return false;
    auto read = CompleteSet(*folder, std::string_view(all).substr(at, size));
    if (!read) return false;
    sums.emplace_back(folder, std::move(*read));
    at += size;
  }
  // Bytes left over mean the pattern matched a sums file outside `folders`, for instance in a
  // folder with no index, so the pieces may be misattributed.
  return at == all.size();
}

}  // namespace

RemoteCall ReadRemoteSets(Rclone& rclone, const std::string& remote, std::vector<RemoteSet>& sets) {
  sets.clear();
  std::vector<RemoteEntry> entries;
  RemoteCall call = rclone.List(remote, entries);
  if (!call.ok()) return call;
  const std::vector<RemoteFolder> folders = SetFolders(entries);
  // These pointers, and those in `read`, point into `folders`, which must not change while they
  // are in use.
  std::vector<const RemoteFolder*> with_sums;
  for (const RemoteFolder& folder : folders) {
    if (folder.sums && folder.index && folder.volume) with_sums.push_back(&folder);
  }
  std::vector<std::pair<const RemoteFolder*, SetSums>> read;
  // A single set gains nothing from the joint read and goes straight to the separate one.
  if (with_sums.size() < 2 || !ReadAllSums(rclone, remote, with_sums, read)) {
    // A joint read that failed midway may already have added some sets, which would otherwise
    // appear twice.
    read.clear();
    for (const RemoteFolder* folder : with_sums) {
      std::string bytes;
      call = rclone.Read(RemoteChild(RemoteChild(remote, folder->name), SumsName(1)),
                         [&](const char* data, std::size_t n) {
                           if (bytes.size() < kSumsReadLimit) bytes.append(data, n);
                         });
      // A file that went in the meantime leaves its set incomplete, not the reading failed.
      if (!call.ok() && call.problem != RemoteProblem::kNotFound) return call;
      if (auto sums = CompleteSet(*folder, bytes)) read.emplace_back(folder, std::move(*sums));
    }
  }
  // Every set folder is reported, in the order of `folders`; one without accepted sums keeps
  // `complete` unset.
  for (const RemoteFolder& folder : folders) {
    RemoteSet set{folder.name};
    for (auto& [of, sums] : read) {
      if (of != &folder) continue;
      set.complete = true;
      set.sums = sums;
    }
    sets.push_back(std::move(set));
  }
  // A fresh result, because `call` may still hold the kNotFound tolerated above.
  return {};
}

std::vector<std::string> RemoteSetsBeyondKept(const std::vector<RemoteSet>& sets,
                                              const SetInfo& ours,
                                              const std::optional<RetentionPolicy>& keep) {
  // Ours, oldest first, as the policy takes them.
  std::vector<const RemoteSet*> mine;
  // Incomplete sets and those of another source are left out here, so they can never be named for
  // dropping. A complete set without info counts as ours.
  for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
    if (it->complete && (!it->sums.info || SameSource(*it->sums.info, ours))) mine.push_back(&*it);
  }
  std::vector<DatedSet> dated;
  for (const RemoteSet* set : mine) {
    if (set->sums.info) {
      dated.push_back({set->sums.info->made, set->sums.info->utc_offset_minutes});
      continue;
    }
    const auto stamp = ParseGenerationStamp(set->name);
    const int offset = ours.utc_offset_minutes;
    // The name's stamp is taken as local time in our offset: at 120 minutes, 7200 seconds are
    // subtracted. A name that does not parse is dated 0.
    dated.push_back({stamp ? *stamp - std::int64_t{offset} * 60 : 0, offset});
  }
  std::vector<bool> kept(mine.size(), false);
  // Without a policy only the newest set is kept; with one, its answer replaces this default
  // entirely. The flags are matched to `mine` by index, so `dated` must keep the same order and
  // length.
  if (!mine.empty()) kept.back() = true;
  if (keep) kept = KeptByPolicy(dated, *keep);
  std::vector<std::string> dropped;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (!kept[i]) dropped.push_back(mine[i]->name);
  }
  return dropped;
}

}  // namespace mero
