#pragma once

#include <QAbstractButton>
#include <initializer_list>
#include <vector>

namespace mero {

// Disables the buttons, in order, for as long as it lives, so that a run cannot start
// twice; enables them again, in the same order, however the run ends.
class ButtonsLock {
 public:
  ButtonsLock(std::initializer_list<QAbstractButton*> buttons) : buttons_(buttons) {
    for (QAbstractButton* b : buttons_) b->setEnabled(false);
  }
  ~ButtonsLock() {
    for (QAbstractButton* b : buttons_) b->setEnabled(true);
  }
  ButtonsLock(const ButtonsLock&) = delete;
  ButtonsLock& operator=(const ButtonsLock&) = delete;

 private:
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace mero
