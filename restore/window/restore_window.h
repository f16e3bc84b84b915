#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/run/stored_sets.h"
#include "common/window/program_window_logic.h"
#include "restore/core/restore_request.h"

namespace mero {

extern const WindowLayout kRestoreWindowLayout;
extern const AboutBoxLayout kRestoreAboutLayout;

// One line of the list of sets: when it was made, whether it is the latest, the program
// folder and machine it came from (marked where they are not this program folder's or
// this machine), how much it holds, and what a quick look says of it.
std::string SetLine(const StoredSet& set, const std::string& program_dir_resolved,
                    const std::string& machine);

// What the restore program's window does: Start, after the warning, fetches the set from
// diskettes or a folder and recreates the program folder's files from it. A folder's
// latest set shows in the status bar before Start; where the folder holds older sets too,
// a list beside the buttons picks the one Start restores.
class RestoreWindow : public ProgramWindowLogic {
 public:
  RestoreWindow(const WindowEnv& env, WindowView& view);

 private:
  WindowTexts Texts() const override;
  std::string CloseQuestion() const override;
  std::string StoppedNote() const override;
  void Start(const Location& location) override;
  void LocationChanged(const std::optional<std::string>& folder) override;
  void SetListPicked() override;
  // A folder's set (the one picked) into a new or empty folder beside the records.
  void Into() override;
  // Takes the last restore back, or the last undo.
  void Undo() override;
  void ShowPickedSet();
  // The name of the set picked in the list for `location`; "" for the latest.
  std::string PickedSet(const Location& location) const;
  // Runs the restore `request` asks for and records it in the history.
  void Run(const RestoreRequest& request);
  // The buttons beside the progress bar while there is something for them to do.
  void ShowButtons();

  std::string sets_folder_;  // the folder `sets_` were found in, as the edit showed it
  std::vector<StoredSet> sets_;
};

}  // namespace mero
