#include "common/gui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "common/gui/form_font.h"
#include "common/platform/stop_request.h"

namespace mero {

namespace {
bool AsksYesNo(BoxKind kind) {
  return kind == BoxKind::kQuestion || kind == BoxKind::kStopQuestion ||
         kind == BoxKind::kCaution || kind == BoxKind::kRetry || kind == BoxKind::kMedium;
}

QMessageBox::Icon IconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::kQuestion:
    case BoxKind::kCaution:
      return QMessageBox::Question;
    case BoxKind::kStopQuestion:
    case BoxKind::kError:
      return QMessageBox::Critical;
    case BoxKind::kRetry:
      return QMessageBox::Warning;
    case BoxKind::kPlain:
    case BoxKind::kMedium:
      break;
  }
  return QMessageBox::NoIcon;
}
// The box wraps every line wider than half the screen, so that a two-line message came
// out as three; a line with room on the screen is kept whole, as the system's box keeps it.
void KeepLinesWhole(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (label == nullptr || screen == nullptr) return;
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  }
  // A little over the text's own width, for the rounding of the layout.
  const int room = screen->availableGeometry().width() * 3 / 4;
  label->setMinimumWidth(std::min(widest + 4, room));
}

}  // namespace

bool QtDialogs::Show(BoxKind kind, const QString& caption, const QString& text) {
  // No parent: the box is centred on the screen and blocks every window.
  QMessageBox box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setFont(FormFont());
  box.setWindowTitle(caption);
  // Paths may hold characters that rich text would swallow.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  KeepLinesWhole(box, text);
  box.setIcon(IconOf(kind));
  // A request to stop the run ends a wait for the user as it ends a copy: the box closes
  // as if answered "Nie".
  QTimer stop_watch;
  QObject::connect(&stop_watch, &QTimer::timeout, &box, [&box] {
    if (StopRequested()) box.reject();
  });
  stop_watch.start(100);
  if (!AsksYesNo(kind)) {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
  }
  // One role for both keeps them in the order added, "Tak" first, on every desktop.
  const bool retry = kind == BoxKind::kRetry;
  const bool medium = kind == BoxKind::kMedium;
  QPushButton* yes = box.addButton(retry    ? QStringLiteral("&Ponów")
                                   : medium ? QStringLiteral("OK")
                                            : QStringLiteral("Tak"),
                                   QMessageBox::ActionRole);
  QPushButton* no = box.addButton(
      retry || medium ? QStringLiteral("Anuluj") : QStringLiteral("Nie"), QMessageBox::ActionRole);
  box.setDefaultButton(kind == BoxKind::kCaution ? no : yes);
  // Escape and the close box answer No, as anything but Yes must.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

QString QtDialogs::ChooseFolder(QWidget* parent, const QString& caption, const QString& start) {
  return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(parent, caption, start));
}

}  // namespace mero
