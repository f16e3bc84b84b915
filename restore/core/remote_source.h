#pragma once

#include <optional>
#include <string>

#include "common/platform/env.h"
#include "common/platform/run_lock.h"
#include "common/run/remote_sets.h"
#include "common/ui/user_interface.h"

namespace mero {

// A set taken from a remote ("rclone:REMOTE:path") into a working folder beside the
// program folder, where the restore then reads it as from a folder. The folder and what
// it holds go when this ends, however the run ends; one a killed run left is emptied
// before it is used again.
class DownloadedSet {
 public:
  DownloadedSet(FileSystem& fs, const std::string& program_dir);
  ~DownloadedSet();
  DownloadedSet(const DownloadedSet&) = delete;
  DownloadedSet& operator=(const DownloadedSet&) = delete;

  // Holds the working folder under `lock`, finds the set `name` of `target` ("" or
  // kLatestSetName for its newest complete set) and downloads its index, volume and sums
  // file there through `rclone`. The folder of the set, or nothing after telling the
  // user. `set` gets the set's name and sums as the remote lists it.
  std::optional<std::string> Fetch(const std::string& name, const std::string& target,
                                   const std::string& rclone, RunLock& lock,
                                   const std::string& program_dir, Env& env, UserInterface& ui,
                                   RemoteSet& set);

  const std::string& dir() const { return dir_; }

 private:
  void Empty();

  FileSystem& fs_;
  std::string dir_;
  bool made_ = false;
};

// "rclone:REMOTE:path/2026-12-16_1530" for a set of remote `target`.
std::string RemoteSetText(const std::string& target, const std::string& name);
// "z kopii z 2026-12-16 15:30 w rclone:REMOTE:path/2026-12-16_1530": the set a restore read,
// for its outcome.
std::string RemoteRestoredText(const std::string& name, const std::optional<SetInfo>& info,
                               const std::string& target);

// The sets of remote `target`, newest first, one line each as the folder listing has
// them; an incomplete one says so. False, after telling the user, when none is complete
// or the remote cannot be read.
bool ListRemote(const std::string& target, const std::string& rclone,
                const std::string& program_dir, Env& env, UserInterface& ui);

}  // namespace mero
