/*
 * Keeps the value, range and options in the object and copies them to a QSlider through
 * SyncWidget(). A move by the user comes back through valueChanged into SetValue(), the same path
 * the program uses, so OnChange fires once for either.
 */
#include "RxSlider.h"

#include <QSlider>
#include <algorithm>

#include "HandlerCall.h"

namespace platform {

TRxSlider::TRxSlider(TComponent* owner, TControl* parent, TSliderOrientation orientation)
    : TControl(owner, parent,
               new QSlider(orientation == TSliderOrientation::soVertical ? Qt::Vertical : Qt::Horizontal)),
      FOrientation(orientation) {
  auto* slider = static_cast<QSlider*>(Widget());
  slider->setFocusPolicy(Qt::StrongFocus);
  // Qt's vertical sliders already have their minimum at the bottom.
  QObject::connect(slider, &QSlider::valueChanged, slider,
                   [this](int value) { detail::CallFromQt([this, value] { SetValue(value); }); });
  SyncWidget();
}

void TRxSlider::SetValue(int value) {
  // Clamping needs FMinValue <= FMaxValue, which SetRange() ensures by raising a maximum that lies
  // below the minimum.
  value = std::clamp(value, FMinValue, FMaxValue);
  if (value == FValue) return;
  FValue = value;
  // The widget is updated before OnChange, so a handler finds both in agreement.
  SyncWidget();
  if (OnChange) OnChange(this);
}

void TRxSlider::SetRange(int minValue, int maxValue) {
  FMinValue = minValue;
  FMaxValue = std::max(minValue, maxValue);
  SyncWidget();
  // Brings the old value into the new range: 80 in a range of 0 to 50 becomes 50 and fires
  // OnChange; a value still inside fires nothing.
  SetValue(FValue);
}

void TRxSlider::SetIncrement(int increment) {
  FIncrement = std::max(1, increment);
  SyncWidget();
}

void TRxSlider::SetOptions(TSliderOptions options) {
  FOptions = options;
  SyncWidget();
}

void TRxSlider::SyncWidget() {
  auto* slider = static_cast<QSlider*>(Widget());
  // Without the blocker, setRange() could move the slider and re-enter SetValue() halfway through
  // the update.
  const QSignalBlocker blocker(slider);
  slider->setRange(FMinValue, FMaxValue);
  slider->setSingleStep(FIncrement);
  // A tenth of the range, but at least one increment: 0 to 100 pages by 10, while 0 to 5 divides
  // to 0 and uses FIncrement.
  slider->setPageStep(std::max(FIncrement, (FMaxValue - FMinValue) / 10));
  slider->setTracking(true);
  if (FOptions & soShowPoints) {
    slider->setTickPosition(FOrientation == TSliderOrientation::soVertical ? QSlider::TicksRight
                                                                            : QSlider::TicksBelow);
    slider->setTickInterval(std::max(1, (FMaxValue - FMinValue) / 10));
  } else {
    slider->setTickPosition(QSlider::NoTicks);
  }
  slider->setValue(FValue);
}

}  // namespace platform
