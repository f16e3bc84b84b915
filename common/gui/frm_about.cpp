/*
 * Builds the About box in one pass of its constructor, from the content that AboutBoxOf derives
 * from a layout. Two nested frames make the panel; the picture and the labels are children of the
 * outer one, so their rectangles count from its corner, while the OK button's counts from the
 * dialog's. Nothing is rebuilt later, and the Qt parents delete the child widgets.
 */
#include "common/gui/frm_about.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/gui/about_picture.h"
#include "common/gui/form_font.h"
#include "common/window/about_box.h"

namespace mero {

QImage ProgramPicture() {
  QImage picture;
  // Bytes that do not decode leave the image null, and the box then shows an empty place instead
  // of the picture.
  picture.loadFromData(kAboutPictureBmp, static_cast<int>(kAboutPictureBmpSize), "BMP");
  return picture;
}

TAboutBox::TAboutBox(const AboutBoxLayout& layout, QWidget* parent) : QDialog(parent) {
  const AboutBoxContent content = AboutBoxOf(layout);
  setObjectName(QStringLiteral("AboutBox"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromStdString(content.caption));
  setFont(FormFont());
  setFixedSize(content.client.width, content.client.height);
  move(content.first_position.x, content.first_position.y);

  const Rect& panel = content.panel;
  auto* panel1 = new QFrame(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel1->setGeometry(panel.left, panel.top, panel.width, panel.height);
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(1);
  // The raised inner bevel inside the lowered outer one.
  auto* inner = new QFrame(panel1);
  // One pixel in on each side, just inside the outer line: a panel 300 wide gives an inner frame
  // of 298. Made before the picture and the labels, it lies beneath them.
  inner->setGeometry(1, 1, panel.width - 2, panel.height - 2);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
  inner->setLineWidth(1);

  const Rect& picture = content.picture;
  auto* program_icon = new QLabel(panel1);
  program_icon->setObjectName(QStringLiteral("ProgramIcon"));
  program_icon->setGeometry(picture.left, picture.top, picture.width, picture.height);
  program_icon->setScaledContents(true);
  program_icon->setPixmap(QPixmap::fromImage(ProgramPicture()));

  for (const AboutLabel& item : content.labels) {
    auto* label = new QLabel(QString::fromStdString(item.text), panel1);
    label->setObjectName(QString::fromLatin1(item.name));
    label->setFont(AboutLabelFont());
    label->setStyleSheet(QStringLiteral("color: black"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const Rect& r = item.rect;
    // The faces here may run taller than the form's; never cut a descender off.
    label->setGeometry(r.left, r.top, r.width, std::max(r.height, label->sizeHint().height()));
    if (item.wraps) {
      label->setWordWrap(true);
      // heightForWidth answers only for a label that wraps, so wrapping is switched on first. The
      // height may grow here past the layout's, not shrink below it.
      label->resize(r.width, std::max(r.height, label->heightForWidth(r.width)));
    }
    if (item.fits_text) label->adjustSize();
  }
  const Rect& ok = content.ok_button;
  auto* ok_button = new QPushButton(QString::fromStdString(content.ok_text), this);
  ok_button->setObjectName(QStringLiteral("Button1"));
  ok_button->setGeometry(ok.left, ok.top, ok.width, ok.height);
  ok_button->setDefault(true);
  connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
  // Only the button takes the focus, so it holds it whenever the box shows.
  ok_button->setFocus();
}

}  // namespace mero
