#pragma once
// TPanel: a coloured container with an optional bevel and a centred caption.
// Docked children share the area inside the bevel.

#include "Control.h"

namespace platform {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
 public:
  TPanel(TComponent* owner, TControl* parent);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  int BevelWidth() const { return FBevelWidth; }
  TRect DockingArea() const override;

 protected:
  void ColorChanged() override;
  void CaptionChanged() override;

 private:
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  int FBevelWidth = 1;
};

}  // namespace platform
