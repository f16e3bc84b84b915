/*
 * Turns a window layout into live widgets and stands between them and the window logic. The
 * constructor makes the widgets, hands the window to make_logic, and only then connects the
 * signals, which do nothing but call logic_. In the other direction the window is driven through
 * methods that name a Control, which Widget maps to its widget. Controls that only some layouts
 * have stay null and are tested before use. The first show starts the logic through Activated, and
 * a close goes through only if the logic agrees.
 */
#include "common/gui/program_window.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/gui/form_font.h"
#include "common/gui/frm_about.h"
#include "common/gui/radio_group.h"
#include "common/gui/schedule_dialog.h"

namespace mero {

namespace {
// Strings outside the toolkit are UTF-8; EditText and PickFolder convert back with toStdString.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
QRect ToQRect(const Rect& r) {
  return {r.left, r.top, r.width, r.height};
}

// Rows of a drop-down list as high as the form asks, whatever the style would make them.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  FixedRowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is fixed; the width stays what the style measured for the text.
    size.setHeight(height_);
    return size;
  }

 private:
  int height_;
};

// `text` broken between words into lines no wider than `width`, and a word wider than
// that (a long folder name) where it reaches the edge.
QString Wrapped(const QString& text, const QFontMetrics& metrics, int width) {
  // Fills each line greedily. With room for 10 equal characters, "abc defghijklmnop" gives "abc",
  // "defghijklm" and "nop": the long word starts a line of its own and is cut when an eleventh
  // character would not fit.
  QString wrapped;
  QString line;
  // Where the view's text layout breaks a line.
  const auto end_line = [&] {
    wrapped += line + QChar(QChar::LineSeparator);
    line.clear();
  };
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (metrics.horizontalAdvance(longer) <= width) {
      line = longer;
      continue;
    }
    // Without this test an over-wide first word would leave an empty line above itself.
    if (!line.isEmpty()) end_line();
    for (const QChar c : word) {
      // An empty line takes its character even when that alone is too wide, so every line holds
      // something and the loop always moves on.
      if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) end_line();
      line += c;
    }
  }
  return wrapped + line;
}

// The window's place, moved up and to the left as far as it needs to show whole on its
// screen, which at a large scale the form's place may not.
void KeepOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  // How far to move back: the overshoot past the far edge, but no more than the gap at the near
  // edge. An overshoot of 100 with 40 to spare moves 40, so the left and top edges stay in view; a
  // window that already fits gives a negative overshoot and moves 0.
  const auto back = [](int over, int spare) { return std::max(0, std::min(over, spare)); };
  const int dx = back(frame.right() - room.right(), frame.left() - room.left());
  const int dy = back(frame.bottom() - room.bottom(), frame.top() - room.top());
  if (dx != 0 || dy != 0) window.move(window.pos() - QPoint(dx, dy));
}
}  // namespace

// Rows that break their text between words where it would be wider than the list may be,
// so that a whole line reads in a list no wider than the screen.
class WrappedRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A width of 0, as at the start, leaves the rows unbroken.
  void SetWidth(int width) { width_ = width; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The base class calls this both to measure a row and to paint it, so the row's height matches
    // the broken text. Only the option's copy changes; the item keeps its text.
    if (width_ > 0) option->text = Wrapped(option->text, option->fontMetrics, width_);
  }

 private:
  int width_ = 0;
};

// The order of the steps matters. The widgets come before the logic, because make_logic receives
// this window and may use them at once; the signals come after it, so nothing set up to that point
// can reach logic_ while it is still empty. The layout must supply the label, the edit box and the
// start, browse and about buttons, which are used here without a test.
ProgramWindow::ProgramWindow(const WindowLayout& layout, Dialogs& dialogs,
                             const MakeLogic& make_logic, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      choice_(new RadioGroup(this)),
      exit_(new QPushButton(this)),
      dialogs_(dialogs) {
  setObjectName(QString::fromLatin1(layout.name));
  setFont(FormFont());
  setFixedSize(layout.client.width, layout.client.height);
  move(layout.position.x, layout.position.y);
  KeepOnScreen(*this);
  // The captions until activation are the controls' names; activation replaces them.
  setWindowTitle(QString::fromLatin1(layout.name));

  // Each case leaves its widget in `widget` for the common naming, placing and hiding after the
  // switch. The radio items take only their text here and the window itself takes nothing, so
  // those cases skip that part with continue.
  for (const FormControl& item : FormControls(layout)) {
    QWidget* widget = nullptr;
    switch (item.control) {
      case Control::kChoice:
        choice_->setTitle(Q(item.text));
        widget = choice_;
        break;
      case Control::kFirstItem:
      case Control::kSecondItem:
        choice_->Item(item.control == Control::kFirstItem ? 0 : 1)->setText(Q(item.text));
        continue;
      case Control::kExit:
        exit_->setText(Q(item.text));
        widget = exit_;
        break;
      case Control::kStart:
        widget = start_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kLabel:
        widget = label_ = new QLabel(Q(item.text), this);
        break;
      case Control::kEdit:
        widget = edit_ = new QLineEdit(Q(item.text), this);
        break;
      case Control::kBrowse:
        widget = browse_ = new QToolButton(this);
        browse_->setText(Q(item.text));
        break;
      case Control::kProgress:
        widget = progress_ = new QProgressBar(this);
        progress_->setTextVisible(false);
        break;
      case Control::kStatus:
        widget = status_ = new QLabel(Q(item.text), this);
        status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status_->setIndent(2);
        break;
      case Control::kDriveBox:
        widget = drive_box_ = new QComboBox(this);
        drive_box_->setItemDelegate(new FixedRowHeight(kDriveItemHeight, drive_box_));
        break;
      case Control::kAbout:
        widget = about_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kSetBox:
        widget = set_box_ = new QComboBox(this);
        // The delegate is remembered as well as installed, since SetSets gives it a new width at
        // each filling.
        set_box_->setItemDelegate(set_rows_ = new WrappedRows(set_box_));
        break;
      case Control::kInto:
        widget = into_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kUndo:
        widget = undo_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kSetLabel:
        widget = set_label_ = new QLabel(Q(item.text), this);
        break;
      case Control::kNote:
        widget = note_ = new QLabel(this);
        // Plain text, so that a file name with angle brackets is shown as it is and not read as
        // markup.
        note_->setTextFormat(Qt::PlainText);
        note_->setWordWrap(true);
        note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        break;
      case Control::kProgressText:
        widget = progress_text_ = new QLabel(this);
        progress_text_->setTextFormat(Qt::PlainText);
        break;
      case Control::kCancel:
        widget = cancel_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kHistory:
        widget = history_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kSchedule:
        widget = schedule_ = new QPushButton(Q(item.text), this);
        break;
      case Control::kWindow:
        continue;
    }
    widget->setObjectName(QString::fromLatin1(item.name));
    widget->setGeometry(ToQRect(item.rect));
    // A child hidden explicitly stays hidden when the window is shown, until SetVisible brings it
    // out.
    if (!item.shown) widget->hide();
  }
  // A shortcut letter in the label's text then moves the focus to the edit box.
  label_->setBuddy(edit_);
  if (set_label_ != nullptr) set_label_->setBuddy(set_box_);

  std::vector<QWidget*> order;
  for (const Control control : layout.tab_order) {
    // The group stands in the tab order as its two items, since they take the focus and not the
    // frame around them.
    if (control == Control::kChoice) {
      order.push_back(choice_->Item(0));
      order.push_back(choice_->Item(1));
    } else {
      order.push_back(Widget(control));
    }
  }
  // The set list and the buttons beside the progress bar, where there are, come last.
  for (QWidget* last : {static_cast<QWidget*>(set_box_), static_cast<QWidget*>(into_),
                        static_cast<QWidget*>(undo_), static_cast<QWidget*>(history_),
                        static_cast<QWidget*>(cancel_), static_cast<QWidget*>(schedule_)}) {
    if (last != nullptr) order.push_back(last);
  }
  // Each call places one widget right after another, so the pairs must be linked from front to
  // back: for A, B, C first A to B, then B to C.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // Null when the layout's default is no button or is absent; keyPressEvent tests for that.
  default_button_ = qobject_cast<QAbstractButton*>(Widget(layout.default_button));

  logic_ = make_logic(*this);
  connect(choice_, &RadioGroup::Clicked, this, [this] { logic_->ChoiceChanged(); });
  connect(start_, &QPushButton::clicked, this, [this] { logic_->StartClicked(); });
  connect(exit_, &QPushButton::clicked, this, [this] { logic_->ExitClicked(); });
  connect(browse_, &QToolButton::clicked, this, [this] { logic_->BrowseClicked(); });
  connect(about_, &QPushButton::clicked, this, [this] { logic_->AboutClicked(); });
  // Unlike the set list's signal, textChanged also fires for changes made by the program: a
  // SetText on kEdit with a different text calls FolderEdited before it returns.
  connect(edit_, &QLineEdit::textChanged, this, [this] { logic_->FolderEdited(); });
  if (cancel_ != nullptr) {
    connect(cancel_, &QPushButton::clicked, this, [this] { logic_->CancelClicked(); });
  }
  if (history_ != nullptr) {
    connect(history_, &QPushButton::clicked, this, [this] { logic_->HistoryClicked(); });
  }
  if (schedule_ != nullptr) {
    connect(schedule_, &QPushButton::clicked, this, [this] { logic_->ScheduleClicked(); });
  }
  // Only the user's picks: the logic's own filling of the list is no pick.
  if (set_box_ != nullptr) {
    connect(set_box_, &QComboBox::activated, this, [this] { logic_->SetPicked(); });
  }
  if (into_ != nullptr) {
    connect(into_, &QPushButton::clicked, this, [this] { logic_->IntoClicked(); });
  }
  if (undo_ != nullptr) {
    connect(undo_, &QPushButton::clicked, this, [this] { logic_->UndoClicked(); });
  }
}

ProgramWindow::~ProgramWindow() = default;

void ProgramWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The boxes give the activation back without a new first show, so this runs once.
  if (activated_ || event->spontaneous()) return;
  // Set before the call, so that a show event raised while Activated is still running does not
  // start it again.
  activated_ = true;
  logic_->Activated();
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  // The title bar's close button and Close() both arrive here. A refusal leaves the window open,
  // which lets the logic hold it while it is busy.
  if (logic_->CloseRequested()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ProgramWindow::keyPressEvent(QKeyEvent* event) {
  // Only a bare Return or Enter is handled here. The keypad's Enter carries the keypad modifier,
  // which is masked out; with Ctrl, Shift or Alt the key goes to the base class.
  if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
      (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A radio item is a button too, but Return there means the default, as in a dialog.
  auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
  if (focused != nullptr && (focused == choice_->Item(0) || focused == choice_->Item(1))) {
    focused = nullptr;
  }
  // With the focus in the edit box the cast above gives null and the default button is pressed;
  // with the focus on the exit button, that one is. If the button is disabled or hidden the key is
  // used up without effect.
  QAbstractButton* button = focused != nullptr ? focused : default_button_;
  if (button != nullptr && button->isEnabled() && button->isVisible()) button->click();
  event->accept();
}

// The one place that ties a Control to its widget. It returns null for a control this window's
// layout did not create, so callers that may name an optional one must test the result.
QWidget* ProgramWindow::Widget(Control control) const {
  switch (control) {
    case Control::kWindow:
      return const_cast<ProgramWindow*>(this);
    case Control::kChoice:
      return choice_;
    case Control::kFirstItem:
      return choice_->Item(0);
    case Control::kSecondItem:
      return choice_->Item(1);
    case Control::kDriveBox:
      return drive_box_;
    case Control::kLabel:
      return label_;
    case Control::kEdit:
      return edit_;
    case Control::kBrowse:
      return browse_;
    case Control::kProgress:
      return progress_;
    case Control::kStart:
      return start_;
    case Control::kExit:
      return exit_;
    case Control::kAbout:
      return about_;
    case Control::kStatus:
      return status_;
    case Control::kSetBox:
      return set_box_;
    case Control::kInto:
      return into_;
    case Control::kUndo:
      return undo_;
    case Control::kSetLabel:
      return set_label_;
    case Control::kNote:
      return note_;
    case Control::kProgressText:
      return progress_text_;
    case Control::kCancel:
      return cancel_;
    case Control::kHistory:
      return history_;
    case Control::kSchedule:
      return schedule_;
  }
  return nullptr;
}

void ProgramWindow::SetText(Control control, const std::string& text) {
  const QString q = Q(text);
  switch (control) {
    case Control::kWindow:
      setWindowTitle(q);
      break;
    case Control::kChoice:
      choice_->setTitle(q);
      break;
    case Control::kLabel:
      label_->setText(q);
      // The label grows with its caption, as the form's labels do.
      label_->resize(label_->sizeHint().width(), label_->height());
      break;
    case Control::kEdit:
      edit_->setText(q);
      break;
    case Control::kStatus:
      status_->setText(q);
      break;
    case Control::kNote:
    case Control::kProgressText:
      // The cast relies on the constructor having made these controls as labels. A null stays null
      // through it, so an absent control is passed over.
      if (auto* label = static_cast<QLabel*>(Widget(control))) label->setText(q);
      break;
    case Control::kSetLabel:
      if (set_label_ != nullptr) {
        set_label_->setText(q);
        // Widened to the new caption, as the other label is; the height from the layout is kept.
        set_label_->resize(set_label_->sizeHint().width(), set_label_->height());
      }
      break;
    case Control::kCancel:
    case Control::kHistory:
    case Control::kSchedule:
      if (auto* button = static_cast<QPushButton*>(Widget(control))) button->setText(q);
      break;
    case Control::kFirstItem:
    case Control::kSecondItem:
    case Control::kBrowse:
    case Control::kStart:
    case Control::kExit:
    case Control::kAbout:
    case Control::kInto:
    case Control::kUndo:
      // Radio items, the tool button and the push buttons share only this base class, and it is
      // enough to set a text.
      if (auto* button = static_cast<QAbstractButton*>(Widget(control))) button->setText(q);
      break;
    case Control::kDriveBox:
    case Control::kProgress:
    case Control::kSetBox:
      // These have no caption of their own, so a text for them is dropped; the two lists are
      // filled by SetDrives and SetSets.
      break;
  }
}

void ProgramWindow::SetEnabled(Control control, bool enabled) {
  if (QWidget* widget = Widget(control)) widget->setEnabled(enabled);
}

void ProgramWindow::SetVisible(Control control, bool visible) {
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

void ProgramWindow::SetFocus(Control control) {
  if (control == Control::kChoice) {
    // A negative index, with no item chosen, falls back to the first item, so that the focus has
    // somewhere to land.
    choice_->Item(std::max(0, choice_->ItemIndex()))->setFocus();
  } else {
    // The control must exist in this window: there is no test for null here, unlike in SetEnabled
    // and SetVisible.
    Widget(control)->setFocus();
  }
}

std::string ProgramWindow::EditText() const {
  return edit_->text().toStdString();
}

int ProgramWindow::Choice() const {
  return choice_->ItemIndex();
}

void ProgramWindow::SetChoice(int index) {
  choice_->SetItemIndex(index);
}

void ProgramWindow::SetDrives(const std::vector<std::string>& items, int selected) {
  drive_box_->clear();
  for (const std::string& item : items) drive_box_->addItem(Q(item));
  // Adding the first item to an empty box selects it by itself, so the wanted selection is set
  // last; -1 then leaves the box with nothing chosen.
  drive_box_->setCurrentIndex(selected);
}

int ProgramWindow::SelectedDrive() const {
  // A position in the items last given to SetDrives, or -1 when none is chosen.
  return drive_box_->currentIndex();
}

void ProgramWindow::SetSets(const std::vector<std::string>& items, int selected) {
  if (set_box_ == nullptr) return;
  set_box_->clear();
  for (const std::string& item : items) set_box_->addItem(Q(item));
  set_box_->setCurrentIndex(selected);
  // The list dropped down is as wide as its longest line, as far as the screen allows, its
  // lines broken where they are wider; the box keeps its place.
  QAbstractItemView* list = set_box_->view();
  const QScreen* screen = set_box_->screen();
  // Room kept free beside the text: the scroll bar and 24 pixels more. With a bar of 16 on a
  // screen 1366 wide, that is 40, and lines break at 1326.
  const int frame = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
  // Must come before the list is measured below, because the size hint is taken from rows already
  // broken to this width. Without a screen to ask, 0 turns the breaking off.
  set_rows_->SetWidth(screen != nullptr ? screen->availableGeometry().width() - frame : 0);
  list->setMinimumWidth(list->sizeHintForColumn(0) + 8);
}

int ProgramWindow::SelectedSet() const {
  // -1 means either that the window has no set list or that nothing is chosen in it.
  return set_box_ == nullptr ? -1 : set_box_->currentIndex();
}

void ProgramWindow::SetProgressRange(std::int32_t min, std::int32_t max) {
  progress_->setRange(min, max);
}

void ProgramWindow::SetProgressPosition(std::int32_t position) {
  // The bar ignores a position outside its range, so SetProgressRange has to come first.
  progress_->setValue(position);
}

bool ProgramWindow::ShowBox(BoxKind kind, const std::string& caption, const std::string& text) {
  // Blocks until the box is answered. Going through dialogs_ lets a test give the answer without a
  // real box.
  return dialogs_.Show(kind, Q(caption), Q(text));
}

std::string ProgramWindow::PickFolder(const std::string& caption, const std::string& start) {
  return dialogs_.ChooseFolder(this, Q(caption), Q(start)).toStdString();
}

void ProgramWindow::ShowAboutBox() {
  // Does nothing while no About box has been set; otherwise returns once the user has closed it.
  if (about_box_ != nullptr) about_box_->exec();
}

void ProgramWindow::ShowList(const ListDialog& dialog) {
  // The box lives on the stack and takes its child widgets with it. exec blocks until it is
  // closed, so the handler below can hold `dialog` and `details` by reference.
  QDialog box(this);
  box.setObjectName(QStringLiteral("ListDialog"));
  box.setWindowTitle(Q(dialog.caption));
  box.setFont(FormFont());
  auto* layout = new QVBoxLayout(&box);
  auto* label = new QLabel(Q(dialog.label), &box);
  auto* list = new QListWidget(&box);
  list->setObjectName(QStringLiteral("ListLines"));
  for (const std::string& line : dialog.lines) list->addItem(Q(line));
  label->setBuddy(list);
  auto* details = new QLabel(&box);
  details->setObjectName(QStringLiteral("ListDetails"));
  details->setTextFormat(Qt::PlainText);
  details->setWordWrap(true);
  details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details->setMinimumHeight(80);
  details->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* close = new QPushButton(QStringLiteral("Zamknij"), &box);
  close->setDefault(true);
  layout->addWidget(label);
  // The stretch of 1 gives the list the extra height when the box is enlarged.
  layout->addWidget(list, 1);
  layout->addWidget(details);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, &box, &QDialog::accept);
  connect(list, &QListWidget::currentRowChanged, &box, [&](int row) {
    // The row is -1 when no line is current, and there may be fewer details than lines: with three
    // lines and two details, the third line shows an empty field.
    details->setText(row >= 0 && row < static_cast<int>(dialog.details.size())
                         ? Q(dialog.details[static_cast<std::size_t>(row)])
                         : QString());
  });
  // Done after the handler is connected, so that the first line's details are filled in before the
  // box opens.
  if (!dialog.lines.empty()) list->setCurrentRow(0);
  box.resize(620, 380);
  box.exec();
}

ScheduleAnswer ProgramWindow::ShowSchedule(const ScheduleDialog& dialog) {
  return ShowScheduleDialog(this, dialog);
}

void ProgramWindow::ProcessEvents() {
  // Waiting clicks and key presses are delivered here as well as repaints, so a logic method such
  // as CancelClicked can run while the one that called this is still unfinished.
  QCoreApplication::processEvents();
}

void ProgramWindow::Close() {
  // Goes through closeEvent, so the logic is asked here too and may still refuse.
  close();
}

}  // namespace mero
