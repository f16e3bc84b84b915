#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/env.h"
#include "common/platform/run_lock.h"
#include "common/platform/stop_request.h"
#include "common/run/recovery.h"
#include "common/ui/user_interface.h"

namespace mero {

// Where a run writes or reads the transfer set.
struct Location {
  // The folder as the user gave it; when set the run works there...
  std::optional<std::string> folder;
  // ...otherwise with the removable media in this drive.
  char drive = 'A';
  // A restore's set on a remote, "rclone:REMOTE:path" as given, in place of both; ""
  // for none.
  std::string remote = {};
};

// How a run ended.
enum class RunEnd {
  kDone,      // the backup or restore is complete
  kDeclined,  // the user answered No
  kRefused,   // it stopped before its work began, after saying why
  kFailed,    // it failed on the way, after saying why
  kStopped,   // the user or the system asked it to stop
};

// How a run ended, as its caller needs to know it.
struct RunOutcome {
  RunEnd end = RunEnd::kFailed;
  std::string folder;          // the folder as taken, with its separator; "" for none
  bool folder_usable = false;  // that folder passed its checks
  bool no_room = false;        // it failed for lack of room, where it knows that
  std::string error{};         // what the user was last told went wrong; "" after a success
  std::int64_t files = 0;      // of the set written or read
  std::int64_t bytes = 0;
  std::string set_identity{};  // of that set, where known
  // Another program held the records (or the file that kept changing, with no program
  // known): the run was refused for them.
  std::vector<FileHolder> holders{};

  bool done() const { return end == RunEnd::kDone; }
  // The older sets a backup removed from its folder: their folders.
  std::vector<std::string> dropped_sets{};
  // A backup's second copy, where one was asked for: where it went ("" for none asked),
  // whether it was made, and what the user was told when it was not. The first copy is
  // `done` either way.
  std::string second_copy{};
  bool second_copy_done = false;
  std::string second_copy_place{};  // the folder, or the remote set's folder, once made
  std::string second_copy_error{};
};

// kDone for true, else kFailed.
inline RunEnd DoneOrFailed(bool done) {
  return done ? RunEnd::kDone : RunEnd::kFailed;
}

// How long a run waits while it cannot go on: for a program folder that another run
// holds, and for the records another program holds. A scheduled run and one given
// --wait wait, trying again every step; the window asks whether to try again; anything
// else stops at once.
struct LockWait {
  std::chrono::milliseconds limit{0};
  std::chrono::milliseconds step{5000};  // between tries
  // While another program holds the records, the user is asked (Ponów / Anuluj).
  bool ask = false;
};

// A wait of `limit` in all, trying again every few seconds: every 5 s over a long
// wait, more often over a short one.
LockWait WaitUpTo(std::chrono::milliseconds limit);

// One wait over a whole run: whatever it waits for takes from the same time, counted
// from the moment the run began.
class RunWait {
 public:
  explicit RunWait(const LockWait& wait, Machine& machine = Machine::Default());

  bool asks() const { return wait_.ask; }
  // Some of the time is left.
  bool Left() const;
  // The time left, in whole minutes rounded up.
  std::int64_t MinutesLeft() const;
  // Sleeps one step, or what is left of the time; false at once when nothing is left,
  // and as soon as the run is asked to stop.
  bool Pause();

 private:
  LockWait wait_;
  Machine& machine_;
  std::chrono::nanoseconds until_;
};

// Holds the program folder for the run; false, after telling the user, when another
// run holds it, still after `wait`.
bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui, RunWait& wait,
                 Locks& locks = Locks::System());
bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui,
                 const LockWait& wait = {}, Locks& locks = Locks::System());

// Holds one medium at a time for a run that has the user swap media at its prompts:
// taking the next lets go of the one before.
class MediumLock {
 public:
  explicit MediumLock(Locks& locks = Locks::System()) : locks_(locks) {}
  // False, after telling the user, when another run holds the medium at `root`.
  bool Take(const std::string& root, const std::string& program_dir, UserInterface& ui);
  void Release() { lock_.reset(); }

 private:
  Locks& locks_;
  std::optional<RunLock> lock_;
};

// Takes the folder the user gave as a Start does: one separator appended unless it ends
// in one. False, after `empty_text` or `missing_text` (followed by the folder's name and
// what to do), when it is empty or no folder of that name exists (a file of that name is
// named as such); `outcome` records what was taken either way.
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

// What every run does before its own work, undone when it ends however it ends: turns
// Ctrl+C into a stop at the next block before any file is touched, checks that the
// program folder is there before any file of it is tried, holds it, finishes or undoes
// an interrupted replacement there, removes the working files a failure leaves, and
// tells the user interface that a run is under way.
class RunPreamble {
 public:
  RunPreamble(const std::string& program_dir, Env& env, UserInterface& ui,
              const LockWait& wait = {});
  RunPreamble(const RunPreamble&) = delete;
  RunPreamble& operator=(const RunPreamble&) = delete;

  // False, after telling the user, when the run must not go on.
  bool ready() const { return ready_; }
  // For the folder of a transfer set the run goes on to hold.
  WorkingFilesCleanUp& clean_up() { return *clean_up_; }
  // What is left of the run's wait, for what it waits for later.
  RunWait& wait() { return wait_; }

 private:
  // First, so that a request to stop ends the run by its failure path from the start.
  const StopOnSignals stop_;
  RunWait wait_;
  RunLock lock_;
  std::optional<WorkingFilesCleanUp> clean_up_;
  std::optional<RunUnderWay> running_;
  bool ready_ = false;
};

// Passes every call on to the user interface it wraps, remembering what the user was
// last told went wrong, so that a run's outcome can repeat it: the last message or
// error, or the question a No ended.
class RememberingUi : public ForwardingUi {
 public:
  explicit RememberingUi(UserInterface& inner) : ForwardingUi(inner) {}

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool AskCaution(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool AskRetry(const std::string& text) override;
  // A prompt given up, as by a run nobody watches, is what the user was last told.
  bool PromptForMedium(const std::string& text) override;

  const std::string& last_error() const { return last_error_; }

 private:
  // After a No, the question it ended is what the user was last told.
  bool Remember(const std::string& text, bool yes);

  std::string last_error_;
};

}  // namespace mero
