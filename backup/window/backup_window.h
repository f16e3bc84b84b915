#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/run/history.h"
#include "common/window/program_window_logic.h"

namespace mero {

extern const WindowLayout kBackupWindowLayout;
extern const AboutBoxLayout kBackupAboutLayout;

// What the note says of the history of runs when the window opens: the time and result
// of the last backup, or, above all, that the last scheduled one failed; "" when no
// backup ran yet.
std::string LastBackupNote(const std::vector<HistoryEntry>& history);
// The whole note: that line, and where a daily backup is set up, when and where it runs
// and, when backups are overdue, the state of the backups as --history tells it; `now`
// as the history writes it.
std::string BackupWindowNote(const std::vector<HistoryEntry>& history,
                             const std::optional<DailyRun>& schedule, const std::string& now);

// What the backup program's window does: Start packs the backup set and writes it to
// diskettes or the folder, and remembers a folder that passed its checks.
class BackupWindow : public ProgramWindowLogic {
 public:
  BackupWindow(const WindowEnv& env, WindowView& view);

 private:
  WindowTexts Texts() const override;
  std::string CloseQuestion() const override;
  std::string StoppedNote() const override;
  std::string Note() const override;
  void Start(const Location& location) override;
  // Sets up the daily backup into the folder in the edit, or removes it; the note follows.
  void Schedule() override;
  // Never the program folder, where a backup is refused.
  std::string OfferedFolder(const std::string& loaded) const override;
  // Where the last good backup went; the folder when no removable drive is there.
  int FirstChoice(bool removable_drive) const override;
};

}  // namespace mero
