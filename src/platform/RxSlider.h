#pragma once
// TRxSlider: an integer Value between MinValue and MaxValue. The setter clamps
// and fires OnChange only when the stored value changes. Vertical sliders have
// their minimum at the bottom. The arrow keys move the value by Increment.

#include "Control.h"

namespace platform {

enum class TSliderOrientation { soHorizontal, soVertical };
using TSliderOptions = unsigned;
constexpr TSliderOptions soShowPoints = 1 << 0;
constexpr TSliderOptions soSmooth = 1 << 1;

class TRxSlider : public TControl {
 public:
  TRxSlider(TComponent* owner, TControl* parent, TSliderOrientation orientation);

  int Value() const { return FValue; }
  void SetValue(int value);
  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  // Sets both ends; the value is clamped into the new range (firing OnChange if it moves).
  void SetRange(int minValue, int maxValue);
  int Increment() const { return FIncrement; }
  void SetIncrement(int increment);
  TSliderOrientation Orientation() const { return FOrientation; }
  void SetOptions(TSliderOptions options);

  TNotifyEvent OnChange;

 private:
  void SyncWidget();

  TSliderOrientation FOrientation;
  int FValue = 0;
  int FMinValue = 0;
  int FMaxValue = 100;
  int FIncrement = 1;
  TSliderOptions FOptions = 0;
};

}  // namespace platform
