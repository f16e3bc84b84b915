#pragma once

#include <QString>

namespace mero {

// The kinds of modal box the windows show.
enum class BoxKind {
  kPlain,         // no icon, one "OK" button
  kQuestion,      // question icon, "Tak" (default) and "Nie"
  kStopQuestion,  // stop icon, "Tak" (default) and "Nie"
  kError,         // stop icon, one "OK" button
};

// Shows the windows' modal boxes. Tests answer them through a fake.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns when the user has closed the box: true for "Tak" (and for "OK").
  virtual bool Show(BoxKind kind, const QString& caption, const QString& text) = 0;
};

// The real boxes: modal over the whole application, centred on the screen, with
// Polish button texts.
class QtDialogs : public Dialogs {
 public:
  bool Show(BoxKind kind, const QString& caption, const QString& text) override;
};

}  // namespace mero
