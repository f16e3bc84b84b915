#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/platform/file_system.h"
#include "common/run/working_files.h"
#include "common/ui/user_interface.h"
#include "restore/core/set_check.h"
#include "restore/core/set_reading.h"

namespace mero {

// What both readers share: they rebuild the staging pair in the program folder from a
// transfer set, refusing what they cannot read. Only a pair read whole and found to
// match its index stays; a failed, refused or interrupted read removes what it made.
class StagingBuilder {
 protected:
  StagingBuilder(const std::string& program_dir, UserInterface& ui, FileSystem& fs);

  // Copies the index copy at `index_copy` into the staging index and adds up the sizes
  // it lists into `total`. False after a reported failure, also for an index the
  // unpacking would refuse.
  bool ReadIndex(const std::string& index_copy, std::int64_t& total);

  // Reads the index copy at `index_copy` as ReadIndex does, into `records` instead of a
  // staging index.
  bool ReadIndexInPlace(const std::string& index_copy, std::int64_t& total,
                        std::vector<IndexRecord>& records);

  // The tests the unpacking runs on `records`, read from `index_copy`, except for an index
  // its sums find damaged, which the caller refuses as such. False after a refusal.
  bool IndexAccepted(const std::vector<IndexRecord>& records, const std::string& index_copy);

  enum class FirstSums { kFound, kNone, kDamaged, kCannotOpen, kUnfinished };
  // Reads the sums file of a set's first medium at `path` into the check; with none
  // there, the set is read unchecked. On kCannotOpen, `sums_cause_` holds the system's
  // code.
  FirstSums LookForSums(const std::string& path);
  // What the user is told of a set read unchecked, whose first sums file is `path`.
  std::string UncheckedText(const std::string& path) const;

  // For an index copy that differs from the sums: whether it and volume 1, both in `dir`
  // beside the first sums file, were most likely written by an earlier version over a
  // set of ours whose sums file they left there: the volume as long as the index's
  // `total`, its bytes not those the sums list either, and the sums file older than
  // both. Reads the volume only where its length is the one the sums list.
  bool LooksLikeEarlierVersions(const std::string& dir, std::int64_t total);
  // Whether such a set, `where` ("w folderze …", "na dyskietce w stacji A") with the sums
  // file at `sums`, is to be read without sums, as `policy` says or the user answers; the
  // check then expects none. False after telling the user why not.
  bool ReadWithoutSums(const std::string& where, const std::string& sums, WithoutSums policy);

  // After a whole set was read: the verdict on its files, and, when `reading` is given,
  // what was read. False after telling the user which file is damaged; on true the
  // staging pair stays for the unpacking.
  bool FilesWhole(SetReading* reading);
  // What the check found out about the set so far.
  SetReading Reading() const;

  // Copies the whole volume after `read` bytes already copied; false when the program
  // folder's medium filled. The position is shown for every 2048-byte block read,
  // before it is written.
  bool CopyVolume(File& volume, File& data, std::vector<char>& buffer, std::int64_t& read);
  void ShowPosition(std::int64_t read);

  // Only read: a transfer set on a write-protected medium is restored as any other.
  bool OpenSource(const std::string& path, FilePtr& out);

  // Creates a file of the staging pair, removed again unless the whole set is read.
  // False after telling the user.
  bool CreateStaging(const std::string& path, FilePtr& out);

  bool Refuse(const std::string& text);
  // The program folder had no room for `path`: said, and remembered for no_room().
  bool RefuseNoRoom(const std::string& path);

 public:
  bool no_room() const { return no_room_; }

 protected:
  UserInterface& ui_;
  FileSystem& fs_;
  WorkingFilesGuard made_;
  SetCheck check_;
  int sums_cause_ = 0;
  // The first sums file is of a later version: the set is read as one without sums.
  bool newer_sums_ = false;
  const std::string program_dir_;
  const std::string staging_index_;
  const std::string staging_data_;

 private:
  bool no_room_ = false;
};

}  // namespace mero
