#pragma once

#include <array>
#include <string>
#include <vector>

namespace mero {

// Pixels of a client area, from its top left corner.
struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int width = 0;
  int height = 0;
};
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width - 1; }
  int Bottom() const { return top + height - 1; }
};

// The controls of a program window, as the window logic and the faces name them.
enum class Control {
  kWindow,     // its caption
  kChoice,     // the radio group: diskettes or a folder; its caption
  kFirstItem,  // the group's items
  kSecondItem,
  kDriveBox,  // the pick-only list of drive letters
  kLabel,     // the folder's label
  kEdit,      // the folder
  kBrowse,    // "…": picks the folder
  kProgress,
  kStart,
  kExit,
  kAbout,         // "O programie ..."
  kStatus,        // the status bar's one panel
  kSetBox,        // the pick-only list of the sets a backup folder holds; restore only
  kInto,          // "Odtwórz do innego foldera…": the set beside the records; restore only
  kUndo,          // takes the last restore back; restore only
  kNote,          // a label of a few lines: how the last run ended, what the user must not miss
  kProgressText,  // below the bar: how far the run is, its speed and the time left
  kCancel,        // "Anuluj": stops the run at its next block; shown while one runs
  kSetLabel,      // "Kopia do odtworzenia", over the list of sets; restore only
  kHistory,       // "Historia…": the last runs; where Anuluj shows during a run
  kSchedule,      // "Harmonogram…": the daily backup; backup only
};

// The height of a row of the drive list's drop-down, as both forms ask for it.
inline constexpr int kDriveItemHeight = 13;

// Where one program's window puts its controls, in pixels of its client area, and what
// the form holds until the first activation replaces it.
struct WindowLayout {
  const char* name;  // the window's object name, also its caption until activation
  Size client;
  Point position;  // where it first shows on the screen
  const char* choice_name;
  Rect choice;     // the radio group
  Rect drive_box;  // lies over the group, beside its first item
  Point label;
  Rect edit;  // the folder; its "…" button follows it, a square of the edit's height
  Rect progress;
  Rect start;
  const char* exit_name;
  Rect exit;
  Rect about;
  int status_top;  // the status bar spans the width below
  // The order in which Tab visits the controls; the group counts as one, and the first
  // holds the focus when the window first shows.
  std::array<Control, 7> tab_order;
  // What Return presses where the focus is on no button.
  Control default_button;
  const char* edit_placeholder;
  std::array<const char*, 2> item_placeholders;  // "" where the form has no items
  bool progress_in_form;                         // the bar shows until activation
  // The list of the sets of the folder, where the window has one; clear of every other
  // control, and shown only while there is a choice to make.
  Rect set_box = {};
  // The buttons shown only while they have something to do: a set to recreate beside the
  // records, and a restore to take back. Where the progress bar shows during a run, which
  // hides them.
  Rect into = {};
  Rect undo = {};
  // Below the specified controls, where the window grew: the lines the status bar has no
  // room for. The status bar follows it.
  Rect note = {};
  Rect progress_text = {};
  Rect cancel = {};
  // The list of sets's label, above it, where the list has one.
  Point set_label = {};
  // "Harmonogram…", where the window has one: below "Historia…".
  Rect schedule = {};
};

// One control as a face creates it before activation.
struct FormControl {
  Control control;
  const char* name;  // its object name
  Rect rect;         // empty for the group's items, which the group lays out
  std::string text;  // the form's placeholder
  bool shown;
};

// Every control but the window itself, in the order a face creates them: later ones lie
// over earlier ones, so the drive list comes after the group it lies over. The set list
// and the buttons beside the progress bar only where the layout has them.
std::vector<FormControl> FormControls(const WindowLayout& layout);

// What a control of the schedule dialog shows or takes.
enum class ScheduleField {
  kNone,     // a label: its text is the layout's
  kCurrent,  // what is set up now, a few lines
  kFolder,   // the folder the backups go into
  kTime,     // the edits
  kKeepLast,
  kKeepDaily,
  kKeepWeekly,
  kKeepMonthly,
  kKeepYearly,
  kCopyTo,
  kSet,  // the buttons
  kRemove,
  kClose,
};

enum class DialogKind {
  kLabel,   // one line; an ampersand marks the accelerator of the edit after it
  kText,    // lines that break between words, in a sunken frame where `framed`
  kEdit,    // one line
  kButton,  // the first one is the default button
};

// One control of a small dialog, in the order a face makes them, which is the order Tab
// visits them.
struct DialogControl {
  ScheduleField field;
  DialogKind kind;
  const char* name;  // its object name, which tests find it by
  Rect rect;
  const char* text;  // a label's or a button's
  bool framed = false;
};

// Where a small dialog puts its controls, in pixels of its client area.
struct DialogLayout {
  const char* name;
  Size client;
  std::vector<DialogControl> controls;
};

// The daily backup's dialog: the time, the folder, the rules of the older sets kept and
// the second copy, and what is set up now.
extern const DialogLayout kScheduleDialogLayout;

// What tells one program's About box from the other's.
struct AboutBoxLayout {
  const char* module_name;  // shown after "moduł "
  Size client;
  Point first_position;
  Size panel;
  Size module_label;
  int heading_x;
  int caption_x;
  int value_x;
  Point ok_button;
};

}  // namespace mero
