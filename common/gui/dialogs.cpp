#include "common/gui/dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "common/gui/form_font.h"

namespace mero {

namespace {
bool AsksYesNo(BoxKind kind) {
  return kind == BoxKind::kQuestion || kind == BoxKind::kStopQuestion;
}

QMessageBox::Icon IconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::kQuestion:
      return QMessageBox::Question;
    case BoxKind::kStopQuestion:
    case BoxKind::kError:
      return QMessageBox::Critical;
    case BoxKind::kPlain:
      break;
  }
  return QMessageBox::NoIcon;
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
  box.setIcon(IconOf(kind));
  if (!AsksYesNo(kind)) {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
  }
  // One role for both keeps them in the order added, "Tak" first, on every desktop.
  QPushButton* yes = box.addButton(QStringLiteral("Tak"), QMessageBox::ActionRole);
  QPushButton* no = box.addButton(QStringLiteral("Nie"), QMessageBox::ActionRole);
  box.setDefaultButton(yes);
  // Escape and the close box answer No, as anything but Yes must.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace mero
