#include "RadioButton.h"

#include <QKeyEvent>
#include <QRadioButton>

#include "HandlerCall.h"
#include "QtSupport.h"

namespace platform {

namespace detail {

class RadioWidget : public QRadioButton {
 public:
  explicit RadioWidget(TRadioButton* radio) : FRadio(radio) { setAutoExclusive(false); }

 protected:
  // The group is the layer's, not Qt's: the arrow keys move the check to the
  // neighbouring button, as on the framework's radio groups.
  void keyPressEvent(QKeyEvent* event) override {
    int step = 0;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left) step = -1;
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right) step = 1;
    if (step == 0) return QRadioButton::keyPressEvent(event);
    detail::CallFromQt([&] { FRadio->MoveCheck(step); });
  }
  // A click checks the button; a click on the checked one changes nothing.
  void nextCheckState() override {
    detail::CallFromQt([this] { FRadio->SetChecked(true); });
    setChecked(FRadio->Checked());
  }

 private:
  TRadioButton* FRadio;
};

}  // namespace detail

TRadioButton::TRadioButton(TComponent* owner, TControl* parent) : TControl(owner, parent, new detail::RadioWidget(this)) {
  SyncWidget();
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  if (FChecked && Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* other = dynamic_cast<TRadioButton*>(sibling);
      if (other && other != this && other->FChecked) {
        other->FChecked = false;
        other->SyncWidget();
      }
    }
  }
  SyncWidget();
  if (FChecked && OnClick) OnClick(this);
}

void TRadioButton::MoveCheck(int step) {
  if (!Parent()) return;
  std::vector<TRadioButton*> group;
  for (TControl* sibling : Parent()->Controls())
    if (auto* radio = dynamic_cast<TRadioButton*>(sibling)) group.push_back(radio);
  std::size_t index = 0;
  while (index < group.size() && group[index] != this) ++index;
  const int count = int(group.size());
  TRadioButton* next = group[std::size_t((int(index) + step + count) % count)];
  next->SetChecked(true);
  next->Widget()->setFocus(Qt::TabFocusReason);
}

void TRadioButton::CaptionChanged() { static_cast<QRadioButton*>(Widget())->setText(ToQString(Caption())); }

// Only the checked button of a group takes the focus from the Tab key.
void TRadioButton::SyncWidget() {
  auto* radio = static_cast<QRadioButton*>(Widget());
  const QSignalBlocker blocker(radio);
  radio->setChecked(FChecked);
  radio->setFocusPolicy(FChecked ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace platform
