#pragma once
// TRadioButton: exclusive among the radio buttons of one parent. Checking an
// unchecked button clears the others and fires OnClick; checking the checked
// one does nothing. Only the checked button of a group is a tab stop; the arrow
// keys move the check through the group.

#include "Control.h"

namespace platform {

namespace detail {
class RadioWidget;
}

class TRadioButton : public TControl {
 public:
  TRadioButton(TComponent* owner, TControl* parent);

  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);

  TNotifyEvent OnClick;

 protected:
  void CaptionChanged() override;

 private:
  friend class detail::RadioWidget;
  void MoveCheck(int step);  // arrow keys: check the previous or next button of the group
  void SyncWidget();
  bool FChecked = false;
};

}  // namespace platform
