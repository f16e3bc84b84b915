#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/window/layout.h"

namespace mero {

// The kinds of modal box the windows show.
enum class BoxKind {
  kPlain,         // no icon, one "OK" button
  kQuestion,      // question icon, "Tak" (default) and "Nie"
  kStopQuestion,  // stop icon, "Tak" (default) and "Nie"
  kCaution,       // question icon, "Tak" and "Nie" (default): Yes gives something up
  kError,         // stop icon, one "OK" button
  kRetry,         // warning icon, "Ponów" (default) and "Anuluj"
  kMedium,        // no icon, "OK" (default) and "Anuluj": the prompt for a medium
};

// A list to read in a modal box of its own: a label over it, a line per item, the
// selected item's whole text below it, and "Zamknij"; the first item selected.
struct ListDialog {
  std::string caption;
  std::string label;
  std::vector<std::string> lines;
  std::vector<std::string> details;  // one per line
};

// The entries of the schedule dialog, as texts the way the user typed them; "" for a
// rule not given and for no second copy.
struct ScheduleEntries {
  std::string time;  // "HH:MM"
  std::string keep_last;
  std::string keep_daily;
  std::string keep_weekly;
  std::string keep_monthly;
  std::string keep_yearly;
  std::string copy_to;
  bool operator==(const ScheduleEntries&) const = default;
};

// The daily backup's dialog, modal, its controls as kScheduleDialogLayout places them:
// what is set up now, the folder the backups go into, and the entries to set one up with.
struct ScheduleDialog {
  std::string caption;
  std::string current;
  std::string folder;
  bool can_remove = false;  // "Usuń harmonogram" is enabled: one is set up
  ScheduleEntries entries;
};

// How the user left it: "Zaplanuj", "Usuń harmonogram", or closed (Anuluj, Escape, the
// close box); with the entries as they were then.
enum class ScheduleAction { kClose, kSet, kRemove };
struct ScheduleAnswer {
  ScheduleAction action = ScheduleAction::kClose;
  ScheduleEntries entries;
};

// The text a control of the dialog shows when it opens: a label's or a button's own, or
// what `dialog` holds for it.
std::string ShownText(const ScheduleDialog& dialog, const DialogControl& control);
// Where an edit's text goes back when the dialog closes; none for another control.
std::string* EntryOf(ScheduleEntries& entries, ScheduleField field);
// What a button of the dialog means.
ScheduleAction ActionOf(ScheduleField button);

// What the window logic asks of a face: its controls, its boxes, its folder picker and
// its message loop. Texts are UTF-8; an ampersand in a caption marks the accelerator.
// Nothing here calls back into the logic, except that a face may forward a change of
// the choice that SetChoice made.
class WindowView {
 public:
  virtual ~WindowView() = default;

  // The window's caption, a button's, a label's (which grows with it), the group's or an
  // item's caption, the edit's text or the status panel's.
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetFocus(Control control) = 0;  // kChoice: its chosen item

  // The folder as the user typed it.
  virtual std::string EditText() const = 0;
  // The group's chosen item: 0, 1, or -1 while none is.
  virtual int Choice() const = 0;
  virtual void SetChoice(int index) = 0;
  // Replaces the drive list's items and selects `selected` (-1: none).
  virtual void SetDrives(const std::vector<std::string>& items, int selected) = 0;
  // The selected item of the drive list; -1 for none.
  virtual int SelectedDrive() const = 0;
  // The same for the list of sets.
  virtual void SetSets(const std::vector<std::string>& items, int selected) = 0;
  virtual int SelectedSet() const = 0;

  // The bar's range, with `max` above `min`, and its position within it.
  virtual void SetProgressRange(std::int32_t min, std::int32_t max) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;

  // A modal box over the whole application; returns when the user has closed it: true
  // for "Tak" (and for "OK", and "Ponów"). Escape and the close box answer "Nie" (and
  // "Anuluj").
  virtual bool ShowBox(BoxKind kind, const std::string& caption, const std::string& text) = 0;
  // The platform's folder picker, opened at `start` (an existing folder): the folder
  // chosen, in the system's notation, or "" when the user cancelled.
  virtual std::string PickFolder(const std::string& caption, const std::string& start) = 0;
  // The program's About box, modally; returns when the user has closed it.
  virtual void ShowAboutBox() = 0;
  // The list, modally; returns when the user has closed it.
  virtual void ShowList(const ListDialog& dialog) = 0;
  // The schedule dialog, modally; returns how the user left it.
  virtual ScheduleAnswer ShowSchedule(const ScheduleDialog& dialog) = 0;
  // Handles the pending events (repaints, clicks) and returns once none is left.
  virtual void ProcessEvents() = 0;
  // Closes the window, which ends the program.
  virtual void Close() = 0;
};

}  // namespace mero
