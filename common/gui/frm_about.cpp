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

namespace mero {

const AboutBoxLayout kBackupAboutLayout = {"Archiwizacja danych",
                                           QSize(386, 249),
                                           QPoint(217, 135),
                                           QSize(369, 204),
                                           QSize(168, 13),
                                           27,
                                           38,
                                           115,
                                           QPoint(302, 219)};

const AboutBoxLayout kRestoreAboutLayout = {"Odtwarzanie danych",
                                            QSize(388, 247),
                                            QPoint(217, 162),
                                            QSize(372, 200),
                                            QSize(167, 13),
                                            11,
                                            22,
                                            90,
                                            QPoint(303, 215)};

namespace {

// The sixteen colours of the classic palette; the picture uses no others.
QList<QRgb> SixteenColours() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QPointF OnCircle(QPointF centre, double radius, double degrees) {
  const double a = qDegreesToRadians(degrees);
  return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// A dial gauge over a caliper: what the application keeps the records of.
void DrawPicture(QPainter& p) {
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
  const struct {
    int from, span;
    QColor colour;
  } bands[] = {
      {45, -90, QColor(255, 0, 0)}, {135, -90, QColor(255, 255, 0)}, {225, -90, QColor(0, 128, 0)}};
  for (const auto& b : bands) {
    p.setPen(QPen(b.colour, 12, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(band, b.from * 16, b.span * 16);
  }

  // Ticks from 225° down to -45°, every fifth one longer.
  for (int i = 0; i <= 30; ++i) {
    const double angle = 225.0 - i * 9.0;
    const bool major = i % 5 == 0;
    p.setPen(QPen(QColor(0, 0, 0), major ? 4 : 2));
    p.drawLine(OnCircle(centre, major ? 76 : 84, angle), OnCircle(centre, 94, angle));
  }

  p.setPen(QPen(QColor(128, 0, 0), 7, Qt::SolidLine, Qt::RoundCap));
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
    const int len = (x - 24) % 30 == 0 ? 12 : 6;
    p.drawLine(x, 297, x, 297 + len);
  }
  QPolygon fixed_jaw({{14, 318}, {14, 350}, {30, 350}, {46, 318}});
  QPolygon fixed_tip({{14, 292}, {14, 274}, {24, 274}, {34, 292}});
  p.setBrush(QColor(128, 128, 128));
  p.drawPolygon(fixed_jaw);
  p.drawPolygon(fixed_tip);
  p.setBrush(QColor(0, 128, 128));
  p.drawRect(200, 286, 44, 38);
  QPolygon sliding_jaw({{200, 324}, {216, 350}, {232, 350}, {232, 324}});
  QPolygon sliding_tip({{210, 286}, {220, 274}, {230, 274}, {230, 286}});
  p.drawPolygon(sliding_jaw);
  p.drawPolygon(sliding_tip);
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, parent);
  label->setFont(AboutLabelFont());
  label->setStyleSheet(QStringLiteral("color: black"));
  // The faces here may run taller than the form's; never cut a descender off.
  label->setGeometry(x, y, w, std::max(h, label->sizeHint().height()));
  return label;
}

}  // namespace

QImage ProgramPicture() {
  QImage canvas(359, 354, QImage::Format_RGB32);
  {
    QPainter painter(&canvas);
    DrawPicture(painter);
  }
  return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

TAboutBox::TAboutBox(const AboutBoxLayout& layout, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("O programie"));
  setFont(FormFont());
  setFixedSize(layout.client);
  move(layout.first_position);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(QRect(QPoint(8, 10), layout.panel));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  // The raised inner bevel inside the lowered outer one.
  auto* inner = new QFrame(Panel1);
  inner->setGeometry(1, 1, layout.panel.width() - 2, layout.panel.height() - 2);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
  inner->setLineWidth(1);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 75, 67);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(QPixmap::fromImage(ProgramPicture()));

  ProductName = Label(Panel1, QStringLiteral("Merolinta"), 90, 10, 272, 26);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(QRect(layout.ok_button, QSize(75, 25)));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  // Labels size to their text, as the form's labels do.
  ModuleName = Label(
      Panel1,
      QStringLiteral("moduł \"") + QString::fromUtf8(layout.module_name) + QStringLiteral("\""), 92,
      58, layout.module_label.width(), layout.module_label.height());
  ModuleName->setObjectName(QStringLiteral("ModuleName"));
  ModuleName->adjustSize();
  Label2 = Label(Panel1, QStringLiteral("Wersja 4.0"), 91, 40, 62, 13);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->adjustSize();

  // The maker's contact block. The maker is invented; its domain is a reserved one.
  MakerHeading = Label(Panel1, QStringLiteral("Producent:"), layout.heading_x, 80,
                       layout.value_x - layout.heading_x - 4, 13);
  MakerAddress = Label(Panel1,
                       QStringLiteral("Pracownia Ternowit s.c.\n"
                                      "ul. Cyrklowa 14\n"
                                      "30-999 Kraków"),
                       layout.value_x, 80, 215, 39);
  MakerAddress->setWordWrap(true);
  MakerAddress->resize(215, std::max(39, MakerAddress->heightForWidth(215)));
  MakerAddress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const int caption_w = layout.value_x - layout.caption_x - 4;
  PhoneCaption = Label(Panel1, QStringLiteral("Telefon:"), layout.caption_x, 138, caption_w, 13);
  PhoneValue = Label(Panel1, QStringLiteral("(12) 000 47 11"), layout.value_x, 138, 215, 13);
  MailCaption = Label(Panel1, QStringLiteral("E-mail:"), layout.caption_x, 155, caption_w, 13);
  MailValue = Label(Panel1, QStringLiteral("biuro@ternowit.example"), layout.value_x, 155, 215, 13);
  WebCaption = Label(Panel1, QStringLiteral("Internet:"), layout.caption_x, 173, caption_w, 13);
  WebValue = Label(Panel1, QStringLiteral("www.ternowit.example"), layout.value_x, 173, 215, 13);

  // Only the button takes the focus, so it holds it whenever the box shows.
  Button1->setFocus();
}

}  // namespace mero
