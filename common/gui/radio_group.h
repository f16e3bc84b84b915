#pragma once

#include <QGroupBox>
#include <QRadioButton>
#include <array>

namespace mero {

// A captioned group of two exclusive choices, laid out as the windows' radio groups
// are: one below the other, evenly spread under the caption.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit RadioGroup(QWidget* parent);

  void SetItems(const QString& first, const QString& second);
  // 0 or 1; -1 while nothing is chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

 signals:
  // The choice changed, by the user or by SetItemIndex.
  void Clicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Arrange();

  std::array<QRadioButton*, 2> items_{};
};

}  // namespace mero
