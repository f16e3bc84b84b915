#include "common/window/layout.h"

#include "common/ui/messages.h"

namespace mero {

std::vector<FormControl> FormControls(const WindowLayout& l) {
  const Rect browse{l.edit.Right() + 3, l.edit.top, l.edit.height, l.edit.height};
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
  if (l.cancel.width > 0) {
    // "Historia…" while no run goes on, "Anuluj" in its place while one does.
    controls.push_back({Control::kHistory, "HistoryBtn", l.cancel, "Historia…", true});
    controls.push_back({Control::kCancel, "CancelBtn", l.cancel, "Anuluj", false});
  }
  return controls;
}

}  // namespace mero
