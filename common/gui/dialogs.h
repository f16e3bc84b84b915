#pragma once

#include <QString>

#include "common/window/window_view.h"

class QWidget;

namespace mero {

// Shows the windows' modal boxes. Tests answer them through a fake.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns when the user has closed the box: true for "Tak" (and for "OK").
  virtual bool Show(BoxKind kind, const QString& caption, const QString& text) = 0;
  // The platform's folder picker over `parent`, opened at `start`: the folder chosen, in
  // the system's notation, or "" when the user cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) = 0;
};

// The real boxes: modal over the whole application, centred on the screen, with
// Polish button texts.
class QtDialogs : public Dialogs {
 public:
  bool Show(BoxKind kind, const QString& caption, const QString& text) override;
  QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) override;
};

}  // namespace mero
