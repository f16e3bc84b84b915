#include "restore/gui/zdysku.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "common/gui/radio_group.h"
#include "common/messages.h"
#include "common/settings/settings.h"
#include "restore/core/restore_run.h"

namespace mero {

namespace {

QString Msg(restore_msg::Id id) {
  return QString::fromStdString(restore_msg::Text(id));
}

const WindowLayout kLayout = {.name = "OdtwForm",
                              .client = {420, 167},
                              .position = {127, 221},
                              .choice_name = "OdtworzSrc",
                              .choice = {4, 1, 273, 62},
                              .drive_box = {188, 16, 78, 21},
                              .label = {8, 72},
                              .edit = {6, 89, 265, 21},
                              .progress = {4, 128, 409, 16},
                              .start = {296, 8, 113, 25},
                              .exit_name = "CloseBtn",
                              .exit = {296, 40, 113, 25},
                              .about = {297, 72, 113, 25},
                              .status_top = 148};

}  // namespace

TOdtwForm::TOdtwForm(const WindowEnv& env, QWidget* parent)
    : ProgramWindow(env, kLayout, restore_msg::Text(restore_msg::kConfirmCaption).c_str(),
                    // Only the backup writes to diskettes, where the error box is used.
                    kErrorCaptionText,
                    /*events_on_progress=*/false, parent),
      OdtworzSrc(choice_),
      CloseBtn(exit_) {
  OdtworzSrc->SetItems(QStringLiteral("Item1"), QStringLiteral("Item2"));
  ProgressBar->hide();

  SetTabOrder({OdtworzSrc->Item(0), OdtworzSrc->Item(1), EdLok, LokBtn, StartBtn, CloseBtn, DiskBox,
               Button1});
}

void TOdtwForm::FormActivate() {
  app_title_ = Msg(restore_msg::kAppTitle);
  setWindowTitle(QString::fromUtf8(restore_msg::kWindowCaption));
  OdtworzSrc->setTitle(QString::fromUtf8(restore_msg::kSourceCaption));
  OdtworzSrc->SetItems(Msg(restore_msg::kFromDiskette), Msg(restore_msg::kFromFolder));
  OdtworzSrc->SetItemIndex(0);
  LokLbl->setText(Msg(restore_msg::kSourceFolder));
  // The label grows with its caption, as the form's labels do.
  LokLbl->resize(LokLbl->sizeHint().width(), LokLbl->height());
  program_dir_ = env_.program_dir;
  StatusBar->setText(Msg(restore_msg::kTargetFolder) + QStringLiteral(": ") +
                     QString::fromStdString(program_dir_));
  StartBtn->setText(Msg(restore_msg::kStart));
  CloseBtn->setText(Msg(restore_msg::kClose));
  ShowLocation(kDefaultBackupDirRestore);
  // The radio group holds the focus when the window first shows.
  OdtworzSrc->Item(0)->setFocus();
}

void TOdtwForm::Start(const Location& location) {
  const RunOutcome outcome = RunRestore({program_dir_, location}, env_.env, Ui());
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
}

}  // namespace mero
