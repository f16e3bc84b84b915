#pragma once

#include <optional>
#include <string>

#include "common/platform/env.h"
#include "common/platform/run_lock.h"
#include "common/user_interface.h"

namespace mero {

// Where a run writes or reads the transfer set.
struct Location {
  // The folder as the user gave it; when set the run works there...
  std::optional<std::string> folder;
  // ...otherwise with the removable media in this drive.
  char drive = 'A';
};

// How a run ended, as its caller needs to know it.
struct RunOutcome {
  bool done = false;           // the backup or restore is complete
  std::string folder;          // the folder as taken, with its separator; "" for none
  bool folder_usable = false;  // that folder passed its checks
};

// Holds the program folder for the run; false, after telling the user, when another
// run holds it.
bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui);

// Holds one medium at a time for a run that has the user swap media at its prompts:
// taking the next lets go of the one before.
class MediumLock {
 public:
  // False, after telling the user, when another run holds the medium at `root`.
  bool Take(const std::string& root, const std::string& program_dir, UserInterface& ui);
  void Release() { lock_.reset(); }

 private:
  std::optional<RunLock> lock_;
};

// Takes the folder the user gave as a Start does: one separator appended unless it ends
// in one. False, after `empty_text` or `missing_text`, when it is empty or no folder of
// that name exists (a file of that name is named as such); `outcome` records what was
// taken either way.
bool TakeFolder(const std::string& given, const char* empty_text, const char* missing_text,
                UserInterface& ui, FileSystem& fs, RunOutcome& outcome);

// Tells the user interface that a run is under way, for as long as it lives.
class RunUnderWay {
 public:
  explicit RunUnderWay(UserInterface& ui) : ui_(ui) { ui_.RunStarted(); }
  ~RunUnderWay() { ui_.RunEnded(); }
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;

 private:
  UserInterface& ui_;
};

}  // namespace mero
