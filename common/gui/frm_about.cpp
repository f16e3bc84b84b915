/*
 * Draws the programs' picture in code and builds the About box around it. ProgramPicture paints on
 * a true-colour canvas and reduces that to the palette. The constructor takes texts, sizes and
 * positions from AboutBoxOf, makes the panel, the picture, the labels and the button, and finds
 * the labels again by object name to fill the public pointers. The widgets belong to their Qt
 * parents, which delete them.
 */
#include "common/gui/frm_about.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "common/gui/form_font.h"
#include "common/window/about_box.h"

namespace mero {

namespace {

// The sixteen colours of the classic palette; the picture uses no others.
QList<QRgb> SixteenColours() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Angles run counter-clockwise from three o'clock, as in drawArc; the sine is subtracted because y
// grows downwards. Around (179, 150), radius 94 at 90° gives (179, 56), straight above the centre.
QPointF OnCircle(QPointF centre, double radius, double degrees) {
  const double a = qDegreesToRadians(degrees);
  return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// A dial gauge over a caliper: what the application keeps the records of.
void DrawPicture(QPainter& p) {
  // A new QImage holds undefined pixels, so this fill comes first and covers the whole 359 × 354
  // canvas.
  p.fillRect(0, 0, 359, 354, QColor(255, 255, 255));

  const QPointF centre(179, 150);
  p.setPen(QPen(QColor(0, 0, 128), 10));
  p.setBrush(QColor(192, 192, 192));
  p.drawEllipse(centre, 128, 128);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(centre, 112, 112);

  // Coloured bands along the scale: green, yellow, red.
  const QRectF band(centre.x() - 100, centre.y() - 100, 200, 200);
  // A negative span runs clockwise, and drawArc counts in sixteenths of a degree: red starts at 45
  // * 16 = 720 and spans -1440, ending at -45°. The three bands meet end to end over the same 270°
  // as the ticks.
  const struct {
    int from, span;
    QColor colour;
  } bands[] = {
      {45, -90, QColor(255, 0, 0)}, {135, -90, QColor(255, 255, 0)}, {225, -90, QColor(0, 128, 0)}};
  for (const auto& b : bands) {
    // Flat caps end a band exactly at its angle; other caps would run over into the next colour.
    p.setPen(QPen(b.colour, 12, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(band, b.from * 16, b.span * 16);
  }

  // Ticks from 225° down to -45°, every fifth one longer.
  for (int i = 0; i <= 30; ++i) {
    // Thirty steps of 9° make the 270°: i = 0 gives 225°, i = 15 gives 90°, straight up, and i =
    // 30 gives -45°.
    const double angle = 225.0 - i * 9.0;
    const bool major = i % 5 == 0;
    p.setPen(QPen(QColor(0, 0, 0), major ? 4 : 2));
    p.drawLine(OnCircle(centre, major ? 76 : 84, angle), OnCircle(centre, 94, angle));
  }

  p.setPen(QPen(QColor(128, 0, 0), 7, Qt::SolidLine, Qt::RoundCap));
  // At 62° the needle points into the yellow band; the hub, drawn afterwards, covers its inner
  // end.
  p.drawLine(centre, OnCircle(centre, 88, 62));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 128));
  p.drawEllipse(centre, 14, 14);

  // The caliper: beam with its scale, a fixed jaw at the left and a sliding one.
  p.setPen(QPen(QColor(0, 0, 0), 2));
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(14, 292, 331, 26);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(20, 297, 319, 16);
  for (int x = 24; x <= 334; x += 6) {
    // Marks stand 6 pixels apart and every fifth is long: x = 24, 54, 84 and so on to 324. The
    // last mark is at 330.
    const int len = (x - 24) % 30 == 0 ? 12 : 6;
    p.drawLine(x, 297, x, 297 + len);
  }
  QPolygon fixed_jaw({{14, 318}, {14, 350}, {30, 350}, {46, 318}});
  QPolygon fixed_tip({{14, 292}, {14, 274}, {24, 274}, {34, 292}});
  p.setBrush(QColor(128, 128, 128));
  p.drawPolygon(fixed_jaw);
  p.drawPolygon(fixed_tip);
  p.setBrush(QColor(0, 128, 128));
  // The slider comes after the beam and its scale, so that it hides the part behind it.
  p.drawRect(200, 286, 44, 38);
  QPolygon sliding_jaw({{200, 324}, {216, 350}, {232, 350}, {232, 324}});
  QPolygon sliding_tip({{210, 286}, {220, 274}, {230, 274}, {230, 286}});
  p.drawPolygon(sliding_jaw);
  p.drawPolygon(sliding_tip);
}

}  // namespace

QImage ProgramPicture() {
  QImage canvas(359, 354, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the canvas is converted.
    QPainter painter(&canvas);
    DrawPicture(painter);
  }
  // The threshold mode takes the nearest palette colour for a pixel instead of mixing a pattern,
  // which keeps plain areas plain.
  return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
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
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(panel.left, panel.top, panel.width, panel.height);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  // The raised inner bevel inside the lowered outer one.
  auto* inner = new QFrame(Panel1);
  // One pixel in on each side, so that the outer frame's line stays visible around it.
  inner->setGeometry(1, 1, panel.width - 2, panel.height - 2);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
  inner->setLineWidth(1);

  const Rect& picture = content.picture;
  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(picture.left, picture.top, picture.width, picture.height);
  // The picture is stretched to the layout's rectangle, whatever that rectangle's proportions.
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(QPixmap::fromImage(ProgramPicture()));

  for (const AboutLabel& item : content.labels) {
    auto* label = new QLabel(QString::fromStdString(item.text), Panel1);
    label->setObjectName(QString::fromLatin1(item.name));
    // The font must be set before the heights are measured below, as sizeHint and heightForWidth
    // depend on it.
    label->setFont(AboutLabelFont());
    label->setStyleSheet(QStringLiteral("color: black"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const Rect& r = item.rect;
    // The faces here may run taller than the form's; never cut a descender off.
    label->setGeometry(r.left, r.top, r.width, std::max(r.height, label->sizeHint().height()));
    if (item.wraps) {
      label->setWordWrap(true);
      // A wrapped text needs the height of all its lines at the given width, so it is measured
      // again once wrapping is on.
      label->resize(r.width, std::max(r.height, label->heightForWidth(r.width)));
    }
    if (item.fits_text) label->adjustSize();
  }
  // The names are those given to the labels in the loop above, so this must follow it; a name that
  // the content lacks gives null.
  const auto named = [this](const char* name) {
    return Panel1->findChild<QLabel*>(QString::fromLatin1(name));
  };
  ProductName = named("ProductName");
  ModuleName = named("ModuleName");
  Label2 = named("Label2");
  MakerHeading = named("MakerHeading");
  MakerAddress = named("MakerAddress");
  PhoneCaption = named("PhoneCaption");
  PhoneValue = named("PhoneValue");
  MailCaption = named("MailCaption");
  MailValue = named("MailValue");
  WebCaption = named("WebCaption");
  WebValue = named("WebValue");

  const Rect& ok = content.ok_button;
  Button1 = new QPushButton(QString::fromStdString(content.ok_text), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(ok.left, ok.top, ok.width, ok.height);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  // Only the button takes the focus, so it holds it whenever the box shows.
  Button1->setFocus();
}

}  // namespace mero
