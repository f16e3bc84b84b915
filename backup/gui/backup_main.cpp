#include "backup/gui/backup_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "backup/core/backup_run.h"
#include "common/drive_ready.h"
#include "common/gui/app_title.h"
#include "common/gui/drive_box.h"
#include "common/gui/error_text.h"
#include "common/gui/form_font.h"
#include "common/gui/frm_about.h"
#include "common/gui/radio_group.h"
#include "common/gui/window_ui.h"
#include "common/messages.h"
#include "common/settings/settings.h"

namespace mero {

namespace {
QString Msg(backup_msg::Id id) {
  return QString::fromStdString(backup_msg::Text(id));
}
}  // namespace

TBackupFrm::TBackupFrm(const WindowEnv& env, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      env_(env),
      program_dir_(env.program_dir),
      app_title_(DefaultAppTitle(env.program_file)) {
  setObjectName(QStringLiteral("BackupFrm"));
  setFont(FormFont());
  setFixedSize(429, 174);
  move(152, 207);
  // The captions until activation are the controls' names; activation replaces them.
  setWindowTitle(QStringLiteral("BackupFrm"));

  StartBtn = new QPushButton(QStringLiteral("StartBtn"), this);
  StartBtn->setGeometry(288, 12, 129, 25);

  StatusBar = new QLabel(this);
  StatusBar->setGeometry(0, 155, 429, 19);
  StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar->setIndent(2);

  DiskDest = new RadioGroup(this);
  DiskDest->setTitle(QStringLiteral("DiskDest"));
  DiskDest->setGeometry(6, 6, 259, 67);

  LokLbl = new QLabel(QStringLiteral("LokLbl"), this);
  LokLbl->setGeometry(8, 80, 32, 13);

  EdLok = new QLineEdit(QStringLiteral("C:\\"), this);
  EdLok->setGeometry(6, 95, 256, 21);
  LokLbl->setBuddy(EdLok);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(7, 128, 257, 16);
  ProgressBar->setTextVisible(false);

  ExitBtn = new QPushButton(QStringLiteral("ExitBtn"), this);
  ExitBtn->setGeometry(288, 48, 129, 25);

  // Created after the radio group so that it lies over the group's right-hand part.
  DiskBox = new QComboBox(this);
  DiskBox->setGeometry(176, 20, 78, 21);

  Button1 = new QPushButton(QStringLiteral("O programie ..."), this);
  Button1->setGeometry(288, 85, 129, 25);

  const struct {
    QWidget* widget;
    const char* name;
  } names[] = {{StartBtn, "StartBtn"}, {StatusBar, "StatusBar"}, {DiskDest, "DiskDest"},
               {LokLbl, "LokLbl"},     {EdLok, "EdLok"},         {ProgressBar, "ProgressBar"},
               {ExitBtn, "ExitBtn"},   {DiskBox, "DiskBox"},     {Button1, "Button1"}};
  for (const auto& n : names) n.widget->setObjectName(QString::fromLatin1(n.name));

  QWidget::setTabOrder(StartBtn, DiskDest->Item(0));
  QWidget::setTabOrder(DiskDest->Item(0), DiskDest->Item(1));
  QWidget::setTabOrder(DiskDest->Item(1), EdLok);
  QWidget::setTabOrder(EdLok, ExitBtn);
  QWidget::setTabOrder(ExitBtn, DiskBox);
  QWidget::setTabOrder(DiskBox, Button1);
  StartBtn->setFocus();

  ui_ = std::make_unique<WindowUi>(
      *StatusBar, *ProgressBar, env_.dialogs,
      BoxCaptions{[this] { return app_title_; }, [] { return Msg(backup_msg::kConfirmCaption); },
                  [] { return Msg(backup_msg::kErrorCaption); }},
      std::vector<QAbstractButton*>{StartBtn, ExitBtn}, /*events_on_progress=*/true);

  connect(DiskDest, &RadioGroup::Clicked, this, &TBackupFrm::DiskDestClick);
  connect(StartBtn, &QPushButton::clicked, this, &TBackupFrm::StartBtnClick);
  connect(ExitBtn, &QPushButton::clicked, this, &TBackupFrm::ExitBtnClick);
  connect(Button1, &QPushButton::clicked, this, &TBackupFrm::Button1Click);
}

TBackupFrm::~TBackupFrm() = default;

UserInterface& TBackupFrm::Ui() {
  return *ui_;
}

void TBackupFrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The boxes give the activation back without a new first show, so this runs once.
  if (activated_ || event->spontaneous()) return;
  activated_ = true;
  try {
    FormActivate();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TBackupFrm::FormActivate() {
  InitMessages();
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
  LoadSettings();
  EdLok->setText(QString::fromStdString(backup_dir_));
  FillDriveBox();
  UpdateLocationControls();
}

void TBackupFrm::InitMessages() {
  backup_msg::InitMessages();
}

void TBackupFrm::LoadSettings() {
  backup_dir_ = LoadBackupDir(kDefaultBackupDirBackup);
}

void TBackupFrm::SaveSettings() {
  SaveBackupDir(backup_dir_);
}

void TBackupFrm::FillDriveBox() {
  FillDriveCombo(*DiskBox, env_.env.drives);
}

char TBackupFrm::ChosenDriveLetter() const {
  return ComboDriveLetter(*DiskBox);
}

void TBackupFrm::UpdateLocationControls() {
  const bool diskettes = DiskDest->ItemIndex() == 0;
  LokLbl->setVisible(!diskettes);
  EdLok->setVisible(!diskettes);
  DiskBox->setVisible(diskettes && DiskBox->count() > 1);
}

void TBackupFrm::DiskDestClick() {
  UpdateLocationControls();
}

void TBackupFrm::StartBtnClick() {
  try {
    Location destination{std::nullopt, ChosenDriveLetter()};
    if (DiskDest->ItemIndex() != 0) destination.folder = EdLok->text().toStdString();
    const RunOutcome outcome = RunBackup({program_dir_, destination}, env_.env, *ui_);
    if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
    // Also after a failure the run reported: the folder itself was good.
    if (outcome.folder_usable) SaveSettings();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TBackupFrm::ExitBtnClick() {
  close();
}

void TBackupFrm::Button1Click() {
  if (about_box_ != nullptr) about_box_->exec();
}

void TBackupFrm::ReportError(std::exception_ptr error) {
  env_.dialogs.Show(BoxKind::kError, app_title_, QString::fromStdString(DescribeError(error)));
}

}  // namespace mero
