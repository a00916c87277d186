#pragma once
// TLabel: static text, transparent, sized to its text unless AutoSize is off;
// its hint shows as a tooltip.

#include "Control.h"

namespace platform {

class TLabel : public TControl {
 public:
  TLabel(TComponent* owner, TControl* parent);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);

 protected:
  void CaptionChanged() override;
  void FontChanged() override;

 private:
  void FitToText();
  bool FAutoSize = true;
};

}  // namespace platform
