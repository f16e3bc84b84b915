/*
 * Builds a modal dialog from the layout table, runs it, and turns what the user did into a
 * ScheduleAnswer. One pass over the layout makes the widgets and remembers each edit with its
 * field, so that the texts can be read back once exec returns. The buttons only record an action
 * and end the dialog; nothing is carried out here.
 */
#include "common/gui/schedule_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>
#include <vector>

#include "common/gui/form_font.h"
#include "common/window/layout.h"

namespace mero {

ScheduleAnswer ShowScheduleDialog(QWidget* parent, const ScheduleDialog& dialog) {
  const DialogLayout& layout = kScheduleDialogLayout;
  QDialog box(parent);
  box.setObjectName(QString::fromLatin1(layout.name));
  box.setWindowTitle(QString::fromStdString(dialog.caption));
  box.setFont(FormFont());
  box.setFixedSize(layout.client.width, layout.client.height);
  // Starting from the given entries lets a field that has no edit in the layout come back
  // unchanged.
  ScheduleAnswer answer{ScheduleAction::kClose, dialog.entries};
  std::vector<std::pair<ScheduleField, QLineEdit*>> edits;
  QLabel* label = nullptr;  // the last label, whose accelerator moves to the next edit
  bool first_button = true;
  for (const DialogControl& control : layout.controls) {
    const QString text = QString::fromStdString(ShownText(dialog, control));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case DialogKind::kLabel:
        widget = label = new QLabel(text, &box);
        break;
      case DialogKind::kText: {
        auto* lines = new QLabel(&box);
        // Plain text keeps Qt from reading a text that looks like markup as rich text.
        lines->setTextFormat(Qt::PlainText);
        lines->setText(text);
        lines->setWordWrap(true);
        lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (control.framed) {
          lines->setFrameStyle(QFrame::Panel | QFrame::Sunken);
          lines->setMargin(2);
        }
        widget = lines;
        break;
      }
      case DialogKind::kEdit: {
        auto* edit = new QLineEdit(text, &box);
        if (label != nullptr) label->setBuddy(edit);
        // Forgotten once used, so that a later edit without its own label cannot take the buddy
        // over.
        label = nullptr;
        edits.emplace_back(control.field, edit);
        widget = edit;
        break;
      }
      case DialogKind::kButton: {
        auto* button = new QPushButton(text, &box);
        // Only the first button of the layout is the default. Auto-default is off because a push
        // button in a QDialog otherwise becomes the default when it gets the focus.
        button->setDefault(first_button);
        button->setAutoDefault(false);
        first_button = false;
        if (control.field == ScheduleField::kRemove) button->setEnabled(dialog.can_remove);
        const ScheduleAction action = ActionOf(control.field);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, &answer, action] {
          answer.action = action;
          if (action == ScheduleAction::kClose) {
            box.reject();
          } else {
            box.accept();
          }
        });
        widget = button;
        break;
      }
    }
    // A new DialogKind needs a case that sets widget, which is dereferenced here.
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width,
                        control.rect.height);
  }
  // The first edit, the time, holds the focus when the dialog opens.
  if (!edits.empty()) edits.front().second->setFocus();
  // Escape and the close box leave the action at closed.
  box.exec();
  for (const auto& [field, edit] : edits) {
    // Read back whatever the action, so a closed dialog returns the typed texts too; fields
    // without an entry are skipped.
    if (std::string* entry = EntryOf(answer.entries, field)) *entry = edit->text().toStdString();
  }
  return answer;
}

}  // namespace mero
