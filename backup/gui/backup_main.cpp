#include "backup/gui/backup_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "backup/core/backup_run.h"
#include "common/gui/radio_group.h"
#include "common/messages.h"
#include "common/settings/settings.h"

namespace mero {

namespace {

QString Msg(backup_msg::Id id) {
  return QString::fromStdString(backup_msg::Text(id));
}

const WindowLayout kLayout = {.name = "BackupFrm",
                              .client = {429, 174},
                              .position = {152, 207},
                              .choice_name = "DiskDest",
                              .choice = {6, 6, 259, 67},
                              .drive_box = {176, 20, 78, 21},
                              .label = {8, 80},
                              .edit = {6, 95, 256, 21},
                              .progress = {7, 128, 257, 16},
                              .start = {288, 12, 129, 25},
                              .exit_name = "ExitBtn",
                              .exit = {288, 48, 129, 25},
                              .about = {288, 85, 129, 25},
                              .status_top = 155};

}  // namespace

TBackupFrm::TBackupFrm(const WindowEnv& env, QWidget* parent)
    : ProgramWindow(env, kLayout, backup_msg::Text(backup_msg::kConfirmCaption).c_str(),
                    backup_msg::Text(backup_msg::kErrorCaption).c_str(),
                    /*events_on_progress=*/true, parent),
      DiskDest(choice_),
      ExitBtn(exit_) {
  program_dir_ = env.program_dir;
  EdLok->setText(QStringLiteral("C:\\"));

  SetTabOrder(
      {StartBtn, DiskDest->Item(0), DiskDest->Item(1), EdLok, LokBtn, ExitBtn, DiskBox, Button1});
  StartBtn->setFocus();
}

void TBackupFrm::FormActivate() {
  setWindowTitle(Msg(backup_msg::kAppCaption));
  StatusBar->setText(Msg(backup_msg::kSourceFolder) + QStringLiteral(": ") +
                     QString::fromStdString(program_dir_));
  StartBtn->setText(Msg(backup_msg::kStart));
  DiskDest->setTitle(Msg(backup_msg::kDestination));
  DiskDest->SetItems(Msg(backup_msg::kToDiskettes), Msg(backup_msg::kToFolder));
  DiskDest->SetItemIndex(0);
  LokLbl->setText(Msg(backup_msg::kFolderLabel));
  // The label grows with its caption, as the form's labels do.
  LokLbl->resize(LokLbl->sizeHint().width(), LokLbl->height());
  ProgressBar->hide();
  ExitBtn->setText(Msg(backup_msg::kExit));
  ShowLocation(kDefaultBackupDirBackup);
}

void TBackupFrm::Start(const Location& location) {
  const RunOutcome outcome = RunBackup({program_dir_, location}, env_.env, Ui());
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
  // Also after a failure the run reported: the folder itself was good.
  if (outcome.folder_usable) SaveBackupDir(env_.env.fs, env_.settings, backup_dir_);
}

}  // namespace mero
