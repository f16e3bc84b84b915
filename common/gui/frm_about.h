#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>

class QFrame;
class QLabel;
class QPushButton;

namespace mero {

// What tells one program's About box from the other's.
struct AboutBoxLayout {
  const char* module_name;  // shown after "moduł "
  QSize client;
  QPoint first_position;
  QSize panel;
  QSize module_label;
  int heading_x;
  int caption_x;
  int value_x;
  QPoint ok_button;
};

extern const AboutBoxLayout kBackupAboutLayout;
extern const AboutBoxLayout kRestoreAboutLayout;

// The programs' picture: 359 × 354 pixels in 16 colours.
QImage ProgramPicture();

// The About box: product, version, module and the maker's contact block. It has no
// behaviour of its own; the main window shows it modally, and "OK" hides it again.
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
