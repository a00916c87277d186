#include "app/StoredControls.h"

TLabel* NewHintedLabel(TComponent* owner, TControl* parent, int left, int top, const char* caption,
                       const TFont& font) {
  auto* label = new TLabel(owner, parent);
  label->SetFont(font);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
  label->SetHint("Pts per beam");
  return label;
}
