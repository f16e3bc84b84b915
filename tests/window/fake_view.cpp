/*
 * Calls from the window logic are recorded in public members first, and only then does a test's
 * hook run or the next scripted answer leave its queue.
 */
#include "tests/window/fake_view.h"

namespace mero::test {

bool FakeView::ShowBox(BoxKind kind, const std::string& caption, const std::string& text) {
  boxes.push_back({kind, caption, text});
  // Runs before the queue is read, so an Answer() made inside the hook can still serve this same
  // box.
  if (on_box) on_box(boxes.back());
  if (kind == BoxKind::kMedium) return !cancel_media;
  // Other kinds take nothing from the queue: after Answer({false}), a kPlain box returns true and
  // the next kQuestion gets the false.
  if (kind != BoxKind::kQuestion && kind != BoxKind::kStopQuestion && kind != BoxKind::kCaution &&
      kind != BoxKind::kRetry) {
    return true;
  }
  if (answers_.empty()) return false;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::string FakeView::PickFolder(const std::string& caption, const std::string& start) {
  pickers.push_back(caption + " | " + start);
  return chosen_folder;
}

ScheduleAnswer FakeView::ShowSchedule(const ScheduleDialog& dialog) {
  schedule_dialogs.push_back(dialog);
  ScheduleAnswer answer{ScheduleAction::kClose, dialog.entries};
  if (schedule_steps.empty()) return answer;
  // A copy, because pop_front destroys the queued step before its `edit` is called.
  const ScheduleStep step = schedule_steps.front();
  schedule_steps.pop_front();
  answer.action = step.action;
  if (step.edit) step.edit(answer.entries);
  return answer;
}

void FakeView::ProcessEvents() {
  ++events;
  if (on_events) on_events();
}

std::string FakeView::Text(Control control) const {
  const auto found = texts.find(control);
  return found == texts.end() ? std::string() : found->second;
}

bool FakeView::Enabled(Control control) const {
  // The map holds the inverse, so a control that was never set counts as enabled.
  const auto found = disabled.find(control);
  return found == disabled.end() || !found->second;
}

bool FakeView::Visible(Control control) const {
  const auto found = hidden.find(control);
  return found == hidden.end() || !found->second;
}

std::vector<std::string> FakeView::Lines() const {
  std::vector<std::string> lines;
  for (const Box& box : boxes) lines.push_back(box.caption + " | " + box.text);
  return lines;
}

}  // namespace mero::test
