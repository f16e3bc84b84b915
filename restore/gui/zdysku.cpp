#include "restore/gui/zdysku.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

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
#include "restore/core/restore_run.h"

namespace mero {

namespace {
QString Msg(restore_msg::Id id) {
  return QString::fromStdString(restore_msg::Text(id));
}
}  // namespace

TOdtwForm::TOdtwForm(const WindowEnv& env, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      env_(env),
      app_title_(DefaultAppTitle(env.program_file)) {
  setObjectName(QStringLiteral("OdtwForm"));
  setFont(FormFont());
  setFixedSize(420, 167);
  move(127, 221);
  // The captions until activation are the controls' names; activation replaces them.
  setWindowTitle(QStringLiteral("OdtwForm"));

  OdtworzSrc = new RadioGroup(this);
  OdtworzSrc->setTitle(QStringLiteral("OdtworzSrc"));
  OdtworzSrc->SetItems(QStringLiteral("Item1"), QStringLiteral("Item2"));
  OdtworzSrc->setGeometry(4, 1, 273, 62);

  LokLbl = new QLabel(QStringLiteral("LokLbl"), this);
  LokLbl->setGeometry(8, 72, 32, 13);

  EdLok = new QLineEdit(QStringLiteral("EdLok"), this);
  EdLok->setGeometry(6, 89, 265, 21);

  StartBtn = new QPushButton(QStringLiteral("StartBtn"), this);
  StartBtn->setGeometry(296, 8, 113, 25);

  CloseBtn = new QPushButton(QStringLiteral("CloseBtn"), this);
  CloseBtn->setGeometry(296, 40, 113, 25);

  StatusBar = new QLabel(this);
  StatusBar->setGeometry(0, 148, 420, 19);
  StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar->setIndent(2);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(4, 128, 409, 16);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();

  // Created after the radio group so that it lies over the group's right-hand part.
  DiskBox = new QComboBox(this);
  DiskBox->setGeometry(188, 16, 78, 21);

  Button1 = new QPushButton(QStringLiteral("O programie ..."), this);
  Button1->setGeometry(297, 72, 113, 25);

  const struct {
    QWidget* widget;
    const char* name;
  } names[] = {{OdtworzSrc, "OdtworzSrc"},   {LokLbl, "LokLbl"},     {EdLok, "EdLok"},
               {StartBtn, "StartBtn"},       {CloseBtn, "CloseBtn"}, {StatusBar, "StatusBar"},
               {ProgressBar, "ProgressBar"}, {DiskBox, "DiskBox"},   {Button1, "Button1"}};
  for (const auto& n : names) n.widget->setObjectName(QString::fromLatin1(n.name));

  QWidget::setTabOrder(OdtworzSrc->Item(0), OdtworzSrc->Item(1));
  QWidget::setTabOrder(OdtworzSrc->Item(1), EdLok);
  QWidget::setTabOrder(EdLok, StartBtn);
  QWidget::setTabOrder(StartBtn, CloseBtn);
  QWidget::setTabOrder(CloseBtn, DiskBox);
  QWidget::setTabOrder(DiskBox, Button1);

  ui_ = std::make_unique<WindowUi>(
      *StatusBar, *ProgressBar, env_.dialogs,
      // The restore table has no caption for the error box; only the backup writes to
      // diskettes, where that box is used.
      BoxCaptions{[this] { return app_title_; }, [] { return Msg(restore_msg::kConfirmCaption); },
                  [] { return QStringLiteral("Błąd"); }},
      std::vector<QAbstractButton*>{StartBtn, CloseBtn}, /*events_on_progress=*/false);

  connect(OdtworzSrc, &RadioGroup::Clicked, this, &TOdtwForm::OdtworzSrcClick);
  connect(StartBtn, &QPushButton::clicked, this, &TOdtwForm::StartBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TOdtwForm::CloseBtnClick);
  connect(Button1, &QPushButton::clicked, this, &TOdtwForm::Button1Click);
}

TOdtwForm::~TOdtwForm() = default;

UserInterface& TOdtwForm::Ui() {
  return *ui_;
}

void TOdtwForm::showEvent(QShowEvent* event) {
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

void TOdtwForm::FormActivate() {
  InitMessages();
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
  LoadSettings();
  EdLok->setText(QString::fromStdString(backup_dir_));
  FillDriveBox();
  UpdateLocationControls();
  // The radio group holds the focus when the window first shows.
  OdtworzSrc->Item(0)->setFocus();
}

void TOdtwForm::InitMessages() {
  restore_msg::InitMessages();
}

void TOdtwForm::LoadSettings() {
  backup_dir_ = LoadBackupDir(kDefaultBackupDirRestore);
}

void TOdtwForm::FillDriveBox() {
  FillDriveCombo(*DiskBox, env_.env.drives);
}

char TOdtwForm::ChosenDriveLetter() const {
  return ComboDriveLetter(*DiskBox);
}

void TOdtwForm::UpdateLocationControls() {
  const bool diskette = OdtworzSrc->ItemIndex() == 0;
  LokLbl->setVisible(!diskette);
  EdLok->setVisible(!diskette);
  DiskBox->setVisible(diskette && DiskBox->count() > 1);
}

void TOdtwForm::OdtworzSrcClick() {
  UpdateLocationControls();
}

void TOdtwForm::StartBtnClick() {
  try {
    Location source{std::nullopt, ChosenDriveLetter()};
    if (OdtworzSrc->ItemIndex() != 0) source.folder = EdLok->text().toStdString();
    const RunOutcome outcome = RunRestore({program_dir_, source}, env_.env, *ui_);
    if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TOdtwForm::CloseBtnClick() {
  close();
}

void TOdtwForm::Button1Click() {
  if (about_box_ != nullptr) about_box_->exec();
}

void TOdtwForm::ReportError(std::exception_ptr error) {
  env_.dialogs.Show(BoxKind::kError, app_title_, QString::fromStdString(DescribeError(error)));
}

}  // namespace mero
