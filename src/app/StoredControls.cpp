/*
 * Builds labels and sliders from a few arguments or a table row, and defines the fonts the
 * window's parts share; position and starting value come from the caller, hints and slider options
 * are fixed here.
 */
#include "app/StoredControls.h"

using namespace platform;

namespace fonts {
// A const at namespace scope is private to its file by default; the extern declarations in the
// header are what let other files link to these.
const TFont kDefault11 = MakeFont("Default", -11, 0);
const TFont kTimesBold11 = MakeFont("Times New Roman", -11, fsBold);
const TFont kTimesBold12 = MakeFont("Times New Roman", -12, fsBold);
const TFont kTimesBold13 = MakeFont("Times New Roman", -13, fsBold);
const TFont kTimesBoldItalic13 = MakeFont("Times New Roman", -13, fsBold | fsItalic);
const TFont kTimesBoldItalic19 = MakeFont("Times New Roman", -19, fsBold | fsItalic);
const TFont kArialBold11 = MakeFont("Arial", -11, fsBold);
const TFont kArialBoldItalic11 = MakeFont("Arial", -11, fsBold | fsItalic);
}  // namespace fonts

namespace {

constexpr const char* kLabelHint = "Pts per beam";
constexpr const char* kSliderHint = "File duration slider follows Fx Duration";

}  // namespace

TLabel* NewHintedLabel(TComponent* owner, TControl* parent, int left, int top, const char* caption,
                       const TFont& font) {
  auto* label = new TLabel(owner, parent);
  label->SetFont(font);
  // Width and height start at zero because the caption, not the caller, decides the size.
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
  label->SetHint(kLabelHint);
  return label;
}

TRxSlider* NewSlider(TComponent* owner, TControl* parent, const TSliderRow& row) {
  auto* slider = new TRxSlider(owner, parent, row.Orientation);
  slider->SetBounds(row.Left, row.Top, row.Width, row.Height);
  slider->SetRange(row.MinValue, row.MaxValue);
  slider->SetIncrement(1);
  slider->SetOptions(soShowPoints | soSmooth);
  // No OnChange is bound yet, so setting the starting value runs no form handler.
  slider->SetValue(row.Value);
  slider->SetHint(kSliderHint);
  return slider;
}
