#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/window/window_view.h"

namespace mero::test {

// A face with no toolkit: keeps what the logic set on each control, records every box,
// folder picker and event pass, and answers questions from a script (an unscripted one
// is answered No). `on_box` and `on_events` run while a box is "open" or the events are
// handled, e.g. to look at the window or to click something in the middle of a run.
class FakeView : public WindowView {
 public:
  struct Box {
    BoxKind kind;
    std::string caption;
    std::string text;
  };

  void SetText(Control control, const std::string& text) override { texts[control] = text; }
  void SetEnabled(Control control, bool enabled) override { disabled[control] = !enabled; }
  void SetVisible(Control control, bool visible) override { hidden[control] = !visible; }
  void SetFocus(Control control) override { focus = control; }
  std::string EditText() const override { return Text(Control::kEdit); }
  int Choice() const override { return choice; }
  void SetChoice(int index) override { choice = index; }
  void SetDrives(const std::vector<std::string>& items, int selected) override {
    drives = items;
    drive = selected;
  }
  int SelectedDrive() const override { return drive; }
  void SetSets(const std::vector<std::string>& items, int selected) override {
    sets = items;
    set = selected;
  }
  int SelectedSet() const override { return set; }
  void SetProgressRange(std::int32_t min, std::int32_t max) override {
    range_min = min;
    range_max = max;
  }
  void SetProgressPosition(std::int32_t at) override {
    position = at;
    positions.push_back(at);
  }
  bool ShowBox(BoxKind kind, const std::string& caption, const std::string& text) override;
  std::string PickFolder(const std::string& caption, const std::string& start) override;
  void ShowAboutBox() override { ++about_shown; }
  void ShowList(const ListDialog& dialog) override { lists.push_back(dialog); }
  // Records the dialog and answers with the next scripted answer, its entries as
  // `edit` leaves those shown; closed once none is left.
  ScheduleAnswer ShowSchedule(const ScheduleDialog& dialog) override;
  void ProcessEvents() override;
  void Close() override { ++closed; }

  void Answer(const std::vector<bool>& answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }
  std::string Text(Control control) const;
  bool Enabled(Control control) const;
  bool Visible(Control control) const;
  // "caption | text" of every box, in order.
  std::vector<std::string> Lines() const;

  std::map<Control, std::string> texts;
  std::map<Control, bool> disabled;
  std::map<Control, bool> hidden;
  Control focus = Control::kWindow;
  int choice = -1;
  std::vector<std::string> drives;
  int drive = -1;
  std::vector<std::string> sets;
  int set = -1;
  std::int32_t range_min = 0;
  std::int32_t range_max = 100;
  std::int32_t position = 0;
  std::vector<std::int32_t> positions;
  std::vector<Box> boxes;
  std::function<void(const Box&)> on_box;
  // "caption | start" of every folder picker, answered with `chosen_folder`.
  std::vector<std::string> pickers;
  std::string chosen_folder;
  int events = 0;
  std::function<void()> on_events;
  int about_shown = 0;
  std::vector<ListDialog> lists;
  struct ScheduleStep {
    ScheduleAction action;
    std::function<void(ScheduleEntries&)> edit = {};
  };
  std::deque<ScheduleStep> schedule_steps;
  std::vector<ScheduleDialog> schedule_dialogs;
  // The prompts for a medium are answered Anuluj, else OK.
  bool cancel_media = false;
  int closed = 0;

 private:
  std::deque<bool> answers_;
};

}  // namespace mero::test
