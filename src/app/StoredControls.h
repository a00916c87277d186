#pragma once
// What the window's folders share when they create their stored controls: the
// fonts, the hinted labels and the sliders. Each folder creates its own
// controls with these, so a control's settings stay next to the code using it.

#include "platform/Font.h"
#include "platform/Label.h"
#include "platform/RxSlider.h"

// The window's fonts; the number is the character height in pixels.
namespace fonts {
extern const platform::TFont kDefault11;
extern const platform::TFont kTimesBold11;
extern const platform::TFont kTimesBold12;
extern const platform::TFont kTimesBold13;
extern const platform::TFont kTimesBoldItalic13;
extern const platform::TFont kTimesBoldItalic19;
extern const platform::TFont kArialBold11;
extern const platform::TFont kArialBoldItalic11;
}  // namespace fonts

// A label that is transparent, sized to its text and hinted "Pts per beam".
platform::TLabel* NewHintedLabel(platform::TComponent* owner, platform::TControl* parent, int left, int top,
                                 const char* caption, const platform::TFont& font);

// One slider as the form stores it.
struct TSliderRow {
  platform::TSliderOrientation Orientation;
  int Left, Top, Width, Height;
  int MinValue, MaxValue;
  int Value;
};

// Every slider of the window steps by 1, shows its tick points, moves smoothly
// and carries the same hint.
platform::TRxSlider* NewSlider(platform::TComponent* owner, platform::TControl* parent, const TSliderRow& row);
