#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/gui/dialogs.h"

class QRadioButton;

namespace mero::test {

struct ShownBox {
  BoxKind kind;
  std::string caption;
  std::string text;
};

// Records every box and answers it without showing anything: questions from a script
// (an unscripted one is answered No), the others by closing them. `on_box` runs while
// the box is "open", e.g. to look at the window or to swap a medium.
class FakeDialogs : public Dialogs {
 public:
  bool Show(BoxKind kind, const QString& caption, const QString& text) override;
  // Records "caption | start" and answers with `chosen_folder`.
  QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) override;

  void Answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }
  // "caption | text" of every box, in order.
  std::vector<std::string> Lines() const;

  std::vector<ShownBox> shown;
  std::vector<std::string> folder_pickers;
  QString chosen_folder;
  std::function<void(const ShownBox&)> on_box;

 private:
  std::deque<bool> answers_;
};

// Hands every real modal box to `handle` while it is open: polls every 10 ms, since a
// box shown from a click does not exist yet when the click starts. `handle` must close
// the box.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget*)> handle);

 private:
  QTimer timer_;
  std::function<void(QWidget*)> handle_;
};

// The control of `window` (or of a box) that the layout names `name`, found as any
// outside tool finds it; the test fails when the face made no such control of that kind.
template <class Widget>
Widget* Named(const QWidget& window, const char* name) {
  auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
  if (found == nullptr) throw std::logic_error(std::string("no control named ") + name);
  return found;
}

// Clicks a radio button on its mark: it takes clicks only there and on its text.
void ClickItem(QRadioButton* item);
// The controls that Tab visits from `first`, by name, the radio group counting as one.
std::vector<std::string> TabWalk(QWidget& window, QWidget* first, int steps);

// Clicks the button of `box` whose text is `text`; false when there is none.
bool ClickButton(QWidget* box, const QString& text);
// The texts of the box's buttons, in the order they are laid out.
std::vector<std::string> ButtonTexts(QWidget* box);

// The lines of boxes without what a success box carries under its text, the outcome
// line, whose figures change from run to run.
std::vector<std::string> WithoutOutcome(std::vector<std::string> lines);

}  // namespace mero::test
