#pragma once

#include <QDialog>
#include <QImage>

#include "common/window/layout.h"

class QFrame;
class QLabel;
class QPushButton;

namespace mero {

// The programs' picture: 359 × 354 pixels in 16 colours.
QImage ProgramPicture();

// The About box, built from what the window logic says it shows: product, version,
// module and the maker's contact block. It has no behaviour of its own; the main window
// shows it modally, and "OK" hides it again.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  TAboutBox(const AboutBoxLayout& layout, QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QPushButton* Button1;
  QLabel* ModuleName;
  QLabel* Label2;
  QLabel* MakerHeading;
  QLabel* MakerAddress;
  QLabel* PhoneCaption;
  QLabel* PhoneValue;
  QLabel* MailCaption;
  QLabel* MailValue;
  QLabel* WebCaption;
  QLabel* WebValue;
};

}  // namespace mero
