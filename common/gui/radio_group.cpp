/*
 * Turns the toggles of two radio buttons into one signal and places the buttons by hand, again
 * whenever the size, font or style changes.
 */
#include "common/gui/radio_group.h"

#include <QEvent>

namespace mero {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {
  for (auto& item : items_) {
    item = new QRadioButton(this);
    connect(item, &QRadioButton::toggled, this, [this](bool checked) {
      // A change toggles both buttons, one off and one on; reporting only the checked one gives a
      // single signal.
      if (checked) emit Clicked();
    });
  }
  Arrange();
}

void RadioGroup::SetItems(const QString& first, const QString& second) {
  items_[0]->setText(first);
  items_[1]->setText(second);
}

int RadioGroup::ItemIndex() const {
  if (items_[0]->isChecked()) return 0;
  if (items_[1]->isChecked()) return 1;
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  Item(index)->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Arrange();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Arrange();
}

void RadioGroup::Arrange() {
  // Evenly spread over what the frame leaves under the caption, which depends on the style.
  const QRect area = contentsRect();
  const int count = static_cast<int>(items_.size());
  const int free = area.height() - 2;
  const int item_height = free / count;
  // For an area 43 high, free is 41 and an item 20; half the remainder rounds to 0, so the spare
  // pixel falls below the second item.
  const int top = area.top() + 1 + (free % count) / 2;
  for (int i = 0; i < count; ++i) {
    items_[static_cast<std::size_t>(i)]->setGeometry(8, top + i * item_height, width() - 10,
                                                     item_height);
  }
}

}  // namespace mero
