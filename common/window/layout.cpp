/*
 * Describes the controls of two windows as data, which other code turns into real ones.
 * FormControls computes the main window's list from a program's layout, while
 * kScheduleDialogLayout is one constant table for the schedule dialog. A program's layout leaves
 * out an optional control by giving it no width. The schedule dialog's builder walks its table in
 * order, so there the order of rows has effects of its own.
 */
#include "common/window/layout.h"

#include "common/ui/messages.h"

namespace mero {

std::vector<FormControl> FormControls(const WindowLayout& l) {
  // A square as high as the edit, 3 pixels to its right: an edit ending at 208 and 21 high gives a
  // button at 211, 21 by 21.
  const Rect browse{l.edit.Right() + 3, l.edit.top, l.edit.height, l.edit.height};
  // These are in the list whatever the layout says. The two items have neither name nor rectangle,
  // just a text, so code walking the list must not expect a place for each entry.
  std::vector<FormControl> controls = {
      {Control::kChoice, l.choice_name, l.choice, l.choice_name, true},
      {Control::kFirstItem, "", {}, l.item_placeholders[0], true},
      {Control::kSecondItem, "", {}, l.item_placeholders[1], true},
      {Control::kExit, l.exit_name, l.exit, l.exit_name, true},
      {Control::kStart, "StartBtn", l.start, "StartBtn", true},
      {Control::kLabel, "LokLbl", {l.label.x, l.label.y, 32, 13}, "LokLbl", true},
      {Control::kEdit, "EdLok", l.edit, l.edit_placeholder, true},
      {Control::kBrowse, "LokBtn", browse, "…", true},
      {Control::kProgress, "ProgressBar", l.progress, "", l.progress_in_form},
      {Control::kStatus, "StatusBar", {0, l.status_top, l.client.width, 19}, "", true},
      {Control::kDriveBox, "DiskBox", l.drive_box, "", true},
      {Control::kAbout, "Button1", l.about, "O programie ...", true},
  };
  // The box's width alone decides for both, so the label never comes without its box. With width 0
  // they are absent from the list, not merely hidden, and a lookup by identifier finds no window.
  if (l.set_box.width > 0) {
    controls.push_back(
        {Control::kSetLabel, "SetLbl", {l.set_label.x, l.set_label.y, 32, 13}, "SetLbl", false});
    controls.push_back({Control::kSetBox, "SetBox", l.set_box, "", false});
  }
  if (l.into.width > 0) {
    controls.push_back({Control::kInto, "IntoBtn", l.into, restore_msg::kIntoButton, false});
  }
  if (l.undo.width > 0)
    controls.push_back({Control::kUndo, "UndoBtn", l.undo, restore_msg::kUndoButton, false});
  if (l.note.width > 0) controls.push_back({Control::kNote, "NoteLbl", l.note, "", true});
  if (l.progress_text.width > 0) {
    controls.push_back({Control::kProgressText, "ProgressLbl", l.progress_text, "", false});
  }
  // One width brings in two buttons that share a rectangle, so just one of them may be visible at
  // a time.
  if (l.cancel.width > 0) {
    // "Historia…" while no run goes on, "Anuluj" in its place while one does.
    controls.push_back({Control::kHistory, "HistoryBtn", l.cancel, "Historia…", true});
    controls.push_back({Control::kCancel, "CancelBtn", l.cancel, "Anuluj", false});
  }
  if (l.schedule.width > 0) {
    controls.push_back({Control::kSchedule, "ScheduleBtn", l.schedule, "Harmonogram…", true});
  }
  return controls;
}

namespace {

// The rules of the older sets, side by side: a label over each edit.
constexpr int kKeepTop = 158;
// Five columns of 85 start at 8, 93, 178, 263 and 348; the last label ends at 429, inside the
// client width of 440. A sixth would start at 433 and not fit.
constexpr int kKeepStep = 85;
constexpr Rect KeepLabel(int i) {
  return {8 + i * kKeepStep, kKeepTop, kKeepStep - 4, 13};
}
// The edit starts at 173, 2 pixels under its label's end at 171, and ends at 194, above the next
// label at 204.
constexpr Rect KeepEdit(int i) {
  return {8 + i * kKeepStep, kKeepTop + 15, 44, 21};
}

}  // namespace

// Each label with an Alt key stands right before its edit, since the key moves to the next control
// that takes the focus; its letter is used once in the dialog, and a new one must be free too.
// Fields other than kNone must stay unique, because identifiers come from them and the edits are
// read back by identifier. The buttons sit 6 pixels apart and end at 358 + 74 = 432, leaving the
// same margin of 8 as on the left.
const DialogLayout kScheduleDialogLayout = {
    "ScheduleDialog",
    {440, 287},
    {
        {ScheduleField::kCurrent, DialogKind::kText, "CurrentLbl", {8, 8, 424, 62}, "", true},
        {ScheduleField::kNone,
         DialogKind::kLabel,
         "TimeLbl",
         {8, 82, 200, 13},
         "Codziennie o &godzinie (GG:MM):"},
        {ScheduleField::kTime, DialogKind::kEdit, "TimeEdit", {212, 78, 48, 21}, ""},
        {ScheduleField::kNone,
         DialogKind::kLabel,
         "FolderCaptionLbl",
         {8, 109, 70, 13},
         "Do foldera:"},
        {ScheduleField::kFolder, DialogKind::kText, "FolderLbl", {80, 109, 352, 26}, ""},
        {ScheduleField::kNone,
         DialogKind::kLabel,
         "KeepLbl",
         {8, 140, 424, 13},
         "Zachowaj starsze kopie (puste pole: bez tej zasady):"},
        {ScheduleField::kNone, DialogKind::kLabel, "KeepLastLbl", KeepLabel(0), "o&statnich"},
        {ScheduleField::kKeepLast, DialogKind::kEdit, "KeepLastEdit", KeepEdit(0), ""},
        {ScheduleField::kNone, DialogKind::kLabel, "KeepDailyLbl", KeepLabel(1), "dzie&nnych"},
        {ScheduleField::kKeepDaily, DialogKind::kEdit, "KeepDailyEdit", KeepEdit(1), ""},
        {ScheduleField::kNone, DialogKind::kLabel, "KeepWeeklyLbl", KeepLabel(2), "&tygodniowych"},
        {ScheduleField::kKeepWeekly, DialogKind::kEdit, "KeepWeeklyEdit", KeepEdit(2), ""},
        {ScheduleField::kNone, DialogKind::kLabel, "KeepMonthlyLbl", KeepLabel(3), "&miesięcznych"},
        {ScheduleField::kKeepMonthly, DialogKind::kEdit, "KeepMonthlyEdit", KeepEdit(3), ""},
        {ScheduleField::kNone, DialogKind::kLabel, "KeepYearlyLbl", KeepLabel(4), "&rocznych"},
        {ScheduleField::kKeepYearly, DialogKind::kEdit, "KeepYearlyEdit", KeepEdit(4), ""},
        {ScheduleField::kNone,
         DialogKind::kLabel,
         "CopyToLbl",
         {8, 204, 424, 13},
         "Druga &kopia do (folder lub rclone:zdalny:ścieżka; puste: z ustawień):"},
        {ScheduleField::kCopyTo, DialogKind::kEdit, "CopyToEdit", {8, 219, 424, 21}, ""},
        {ScheduleField::kSet, DialogKind::kButton, "SetBtn", {126, 254, 90, 25}, "&Zaplanuj"},
        {ScheduleField::kRemove,
         DialogKind::kButton,
         "RemoveBtn",
         {222, 254, 130, 25},
         "&Usuń harmonogram"},
        {ScheduleField::kClose, DialogKind::kButton, "CloseBtn", {358, 254, 74, 25}, "Anuluj"},
    }};

}  // namespace mero
