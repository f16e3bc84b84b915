#include "common/gui/program_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "common/gui/app_title.h"
#include "common/gui/drive_box.h"
#include "common/gui/error_text.h"
#include "common/gui/form_font.h"
#include "common/gui/frm_about.h"
#include "common/gui/radio_group.h"
#include "common/gui/window_ui.h"
#include "common/settings/settings.h"

namespace mero {

ProgramWindow::ProgramWindow(const WindowEnv& env, const WindowLayout& layout,
                             const char* confirm_caption, const char* error_caption,
                             bool events_on_progress, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      env_(env),
      app_title_(DefaultAppTitle(env.program_file)),
      choice_(new RadioGroup(this)),
      exit_(new QPushButton(QString::fromLatin1(layout.exit_name), this)) {
  setObjectName(QString::fromLatin1(layout.name));
  setFont(FormFont());
  setFixedSize(layout.client);
  move(layout.position);
  // The captions until activation are the controls' names; activation replaces them.
  setWindowTitle(QString::fromLatin1(layout.name));

  choice_->setTitle(QString::fromLatin1(layout.choice_name));
  choice_->setGeometry(layout.choice);
  exit_->setGeometry(layout.exit);
  StartBtn = new QPushButton(QStringLiteral("StartBtn"), this);
  StartBtn->setGeometry(layout.start);
  LokLbl = new QLabel(QStringLiteral("LokLbl"), this);
  LokLbl->setGeometry(QRect(layout.label, QSize(32, 13)));
  EdLok = new QLineEdit(QStringLiteral("EdLok"), this);
  EdLok->setGeometry(layout.edit);
  LokLbl->setBuddy(EdLok);
  // A square the edit's height, just after it.
  LokBtn = new QToolButton(this);
  LokBtn->setText(QStringLiteral("…"));
  LokBtn->setGeometry(layout.edit.right() + 3, layout.edit.top(), layout.edit.height(),
                      layout.edit.height());
  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(layout.progress);
  ProgressBar->setTextVisible(false);
  StatusBar = new QLabel(this);
  StatusBar->setGeometry(0, layout.status_top, layout.client.width(), 19);
  StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar->setIndent(2);
  // Created after the radio group so that it lies over the group's right-hand part.
  DiskBox = new QComboBox(this);
  DiskBox->setGeometry(layout.drive_box);
  Button1 = new QPushButton(QStringLiteral("O programie ..."), this);
  Button1->setGeometry(layout.about);

  const struct {
    QWidget* widget;
    const char* name;
  } names[] = {{choice_, layout.choice_name},
               {exit_, layout.exit_name},
               {StartBtn, "StartBtn"},
               {LokLbl, "LokLbl"},
               {EdLok, "EdLok"},
               {LokBtn, "LokBtn"},
               {ProgressBar, "ProgressBar"},
               {StatusBar, "StatusBar"},
               {DiskBox, "DiskBox"},
               {Button1, "Button1"}};
  for (const auto& n : names) n.widget->setObjectName(QString::fromLatin1(n.name));

  ui_ = std::make_unique<WindowUi>(
      *StatusBar, *ProgressBar, env_.dialogs,
      BoxCaptions{[this] { return app_title_; },
                  [confirm_caption] { return QString::fromUtf8(confirm_caption); },
                  [error_caption] { return QString::fromUtf8(error_caption); }},
      std::vector<QAbstractButton*>{StartBtn, exit_}, events_on_progress);

  connect(choice_, &RadioGroup::Clicked, this, &ProgramWindow::UpdateLocationControls);
  connect(StartBtn, &QPushButton::clicked, this, &ProgramWindow::StartBtnClick);
  connect(exit_, &QPushButton::clicked, this, &QWidget::close);
  connect(LokBtn, &QToolButton::clicked, this, &ProgramWindow::LokBtnClick);
  connect(Button1, &QPushButton::clicked, this, &ProgramWindow::Button1Click);
}

ProgramWindow::~ProgramWindow() = default;

UserInterface& ProgramWindow::Ui() {
  return *ui_;
}

void ProgramWindow::showEvent(QShowEvent* event) {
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

void ProgramWindow::ShowLocation(const char* fallback) {
  backup_dir_ = LoadBackupDir(env_.env.fs, env_.settings, fallback);
  EdLok->setText(QString::fromStdString(backup_dir_));
  FillDriveCombo(*DiskBox, env_.env.drives);
  UpdateLocationControls();
}

void ProgramWindow::UpdateLocationControls() {
  const bool diskettes = choice_->ItemIndex() == 0;
  LokLbl->setVisible(!diskettes);
  EdLok->setVisible(!diskettes);
  LokBtn->setVisible(!diskettes);
  DiskBox->setVisible(diskettes && DiskBox->count() > 1);
}

void ProgramWindow::SetTabOrder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* next : order) {
    if (previous != nullptr) QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

void ProgramWindow::StartBtnClick() {
  try {
    Location location{std::nullopt, ComboDriveLetter(*DiskBox)};
    if (choice_->ItemIndex() != 0) location.folder = EdLok->text().toStdString();
    Start(location);
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindow::LokBtnClick() {
  // The label's caption, without its accelerator mark, says which folder is asked for.
  QString caption = LokLbl->text();
  caption.remove(QLatin1Char('&'));
  const QString chosen = env_.dialogs.ChooseFolder(this, caption, EdLok->text());
  if (!chosen.isEmpty()) EdLok->setText(chosen);
}

void ProgramWindow::Button1Click() {
  if (about_box_ != nullptr) about_box_->exec();
}

void ProgramWindow::ReportError(std::exception_ptr error) {
  env_.dialogs.Show(BoxKind::kError, app_title_, QString::fromStdString(DescribeError(error)));
}

}  // namespace mero
