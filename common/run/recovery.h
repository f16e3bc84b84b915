#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/platform/run_lock.h"
#include "common/ui/user_interface.h"

namespace mero {

// What a folder is to a run: the program folder, or the folder of a transfer set.
enum class FolderRole { kProgram, kTransfer };

// Finishes or undoes a replacement of a set of files that an earlier run left half done
// in `dir` (a kill, a power cut, a failed undo), telling the user which, then removes
// the working files such a run left there, so that this run starts from whole files.
// Called by each run once it holds the folder. False, after telling the user what to
// do, when neither can be done: the run must not go on then.
bool RecoverInterruptedCommit(const std::string& dir, FolderRole role, Env& env, UserInterface& ui);

// Holds the folder of a transfer set for the run, which holds `program_dir` already, then
// recovers it as above. False, after telling the user, when another run holds it or it
// cannot be recovered.
bool TakeTransferFolder(RunLock& lock, const std::string& dir, const std::string& program_dir,
                        Env& env, UserInterface& ui);

// Removes, when the run ends however it ends, the working files it made in the folders
// it was given: a failed, refused or stopped run leaves each folder as it found it,
// its result aside. What an unfinished replacement still needs stays.
class WorkingFilesCleanUp {
 public:
  explicit WorkingFilesCleanUp(FileSystem& fs) : fs_(fs) {}
  ~WorkingFilesCleanUp();
  WorkingFilesCleanUp(const WorkingFilesCleanUp&) = delete;
  WorkingFilesCleanUp& operator=(const WorkingFilesCleanUp&) = delete;

  void Watch(const std::string& dir, FolderRole role);

 private:
  FileSystem& fs_;
  std::string program_dir_;
  std::string transfer_dir_;
  bool program_ = false;
  bool transfer_ = false;
};

}  // namespace mero
