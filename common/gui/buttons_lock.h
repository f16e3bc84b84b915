#pragma once

#include <QAbstractButton>
#include <exception>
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

// Runs `run` with the buttons locked; returns what it raised, once they are enabled again,
// so that the error is reported when the run is over.
template <class Run>
std::exception_ptr RunLocked(std::initializer_list<QAbstractButton*> buttons, Run&& run) {
  ButtonsLock lock(buttons);
  try {
    run();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace mero
