#pragma once
// TPanel: a coloured container with an optional bevel and a centred caption.
// Docked children share the area inside the bevel.

#include "Control.h"

class QPainter;

namespace platform {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
 public:
  TPanel(TComponent* owner, TControl* parent);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  int BevelWidth() const { return FBevelWidth; }
  TRect DockingArea() const override;

  void Paint(QPainter& painter);  // drawn by the panel's widget

 protected:
  void ColorChanged() override;
  void CaptionChanged() override;

 private:
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  int FBevelWidth = 1;
};

// Draws a one-pixel 3D frame just inside `rect`: `topLeft` on the top and left
// edges, `bottomRight` on the others.
void DrawFrame3D(QPainter& painter, const TRect& rect, TColor topLeft, TColor bottomRight);

}  // namespace platform
