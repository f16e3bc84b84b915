#pragma once

#include <QDialog>
#include <QImage>

#include "common/window/layout.h"

namespace mero {

// The programs' picture: 359 × 354 pixels in 16 colours.
QImage ProgramPicture();

// The About box, built from what the window logic says it shows: product, version,
// module and the maker's contact block. It has no behaviour of its own; the main window
// shows it modally, and "OK" hides it again.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // Its controls are named as the layout names them.
  TAboutBox(const AboutBoxLayout& layout, QWidget* parent = nullptr);
};

}  // namespace mero
