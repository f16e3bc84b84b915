/*
 * Stands in for the user in window tests. One part takes the place of message boxes: it records
 * what would have been shown and answers from a queue filled beforehand. The rest works on real
 * widgets: a timer reaches modal boxes, and the helpers send clicks and keys or read back focus
 * and button texts as plain strings a test can compare.
 */
#include "tests/gui/gui_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <algorithm>

#include "common/gui/radio_group.h"

namespace mero::test {

// The box is recorded before `on_box` runs, so the hook already finds it in `shown`.
bool FakeDialogs::Show(BoxKind kind, const QString& caption, const QString& text) {
  shown.push_back({kind, caption.toStdString(), text.toStdString()});
  if (on_box) on_box(shown.back());
  // Only these four kinds take an answer from the queue; the others return true and leave it
  // untouched, so a script lists answers for questions only.
  if (kind != BoxKind::kQuestion && kind != BoxKind::kStopQuestion && kind != BoxKind::kCaution &&
      kind != BoxKind::kRetry) {
    return true;
  }
  if (answers_.empty()) return false;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

QString FakeDialogs::ChooseFolder(QWidget*, const QString& caption, const QString& start) {
  folder_pickers.push_back(caption.toStdString() + " | " + start.toStdString());
  return chosen_folder;
}

std::vector<std::string> FakeDialogs::Lines() const {
  std::vector<std::string> lines;
  for (const ShownBox& box : shown) lines.push_back(box.caption + " | " + box.text);
  return lines;
}

ModalDriver::ModalDriver(std::function<void(QWidget*)> handle) : handle_(std::move(handle)) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* box = QApplication::activeModalWidget();
    if (box != nullptr && box->isVisible()) handle_(box);
  });
  timer_.start();
}

void ClickItem(QRadioButton* item) {
  QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

namespace {
std::string FocusName() {
  QWidget* f = QApplication::focusWidget();
  if (f == nullptr) return "<none>";
  // Inside a group the focus sits on a radio button, so its parent's name is reported.
  if (qobject_cast<RadioGroup*>(f->parentWidget()) != nullptr) {
    return f->parentWidget()->objectName().toStdString();
  }
  return f->objectName().toStdString();
}
}  // namespace

std::vector<std::string> TabWalk(QWidget& window, QWidget* first, int steps) {
  QApplication::setActiveWindow(&window);
  first->setFocus();
  // The starting control counts too: 7 steps give 8 names.
  std::vector<std::string> names{FocusName()};
  for (int i = 0; i < steps; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    names.push_back(FocusName());
  }
  return names;
}

bool ClickButton(QWidget* box, const QString& text) {
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    if (b->text() == text && b->isVisible()) {
      b->click();
      return true;
    }
  }
  return false;
}

std::vector<std::string> ButtonTexts(QWidget* box) {
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    if (b->isVisible()) buttons.push_back(b);
  }
  // Left to right, as the user reads them.
  std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
    // x() alone is relative to each button's own parent, so positions are mapped to the box first.
    return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
  });
  std::vector<std::string> texts;
  for (QAbstractButton* b : buttons) texts.push_back(b->text().toStdString());
  return texts;
}

std::vector<std::string> WithoutOutcome(std::vector<std::string> lines) {
  // Without a blank line find gives npos and substr keeps the whole line.
  for (std::string& line : lines) line = line.substr(0, line.find("\n\n"));
  return lines;
}

}  // namespace mero::test
