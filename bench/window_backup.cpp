// A whole backup to a folder through the backup window, with no display and every box
// answered at once: window_backup PROGRAM_DIR DEST_DIR. Exits 0 when the backup reported
// success. Run it with QT_QPA_PLATFORM=offscreen and a settings folder of its own.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "backup/gui/backup_main.h"
#include "common/gui/radio_group.h"
#include "common/platform/paths.h"
#include "common/run/system_env.h"

namespace {

class AnsweringDialogs final : public mero::Dialogs {
 public:
  bool Show(mero::BoxKind, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s | %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    last_text = text;
    return true;
  }
  QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  QString last_text;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_backup PROGRAM_DIR DEST_DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  AnsweringDialogs dialogs;
  const std::string program_dir = mero::WithTrailingSeparator(argv[1]);
  mero::SystemEnv system;
  mero::TBackupFrm window(
      mero::WindowEnv{program_dir, program_dir + "Zabezpiecz", system.settings(), system.env(),
                      mero::PlatformDefaultFolders()},
      dialogs);
  window.show();
  // The controls, by the names the layout gives them.
  window.findChild<mero::RadioGroup*>(QStringLiteral("DiskDest"))->SetItemIndex(1);
  window.findChild<QLineEdit*>(QStringLiteral("EdLok"))->setText(QString::fromLocal8Bit(argv[2]));
  window.findChild<QPushButton*>(QStringLiteral("StartBtn"))->click();
  return dialogs.last_text == "Archiwizacja danych zakończyła się pomyślnie" ? 0 : 1;
}
