#pragma once
// TPaintBox: a drawing area with a pixel surface the size of the control in
// the screen's own pixels. On a screen at a scale of 2 a control 600 units
// wide has a surface 1200 pixels wide, each surface pixel one pixel of the
// screen; at a scale of 1 the two sizes agree. Drawing on its canvas only
// marks the changed part; that part reaches the screen through Qt's paint
// path at most once per display frame (16 ms on a monotonic clock), so
// drawing never waits for the screen. It has no picture of its own beyond
// the surface: Repaint() clears the surface to the parent's colour and shows
// it. When the window meets another scale (another screen, a new setting)
// the surface is made anew at it and the form lays out again, as after a
// resize.

#include <chrono>

#include "raster/Canvas.h"
#include "Control.h"
#include "raster/Surface.h"

class QPainter;
class QRegion;

namespace platform {

namespace detail {
class PaintBoxWidget;
}

class TPaintBox : public TControl, private TSurfaceObserver {
 public:
  TPaintBox(TComponent* owner, TControl* parent);
  ~TPaintBox() override;

  TCanvas* Canvas() { return &FCanvas; }
  TSurface& Surface() { return FSurface; }
  void Repaint();

  // The drawing area's size in the screen's pixels: its surface's, and the
  // size everything drawn on it works in. Width() and Height() are the
  // control's size in the layout's units.
  int PixelWidth() const { return FSurface.Width(); }
  int PixelHeight() const { return FSurface.Height(); }
  // Screen pixels per layout unit that the surface was made for: 1, 1.5, 2...
  double PixelRatio() const { return FRatio; }

  // X and Y are in the surface's pixels.
  TMouseEvent OnMouseDown;

  // Asks at once for the changed part to be painted, without waiting for the
  // display frame to end; it reaches the screen in the next pump.
  void PresentNow();
  // Presents that reached the paint path since the paint box was created.
  long PresentCount() const { return FPresentCount; }

 protected:
  void PrepareSize(int width, int height) override;
  void BoundsChanged(bool sizeChanged) override;

 private:
  // The window-system side: the widget paints the asked-for part, and tells
  // when the screen's pixels per unit may no longer be the surface's.
  friend class detail::PaintBoxWidget;
  void PaintRegion(QPainter& painter, const QRegion& region);
  void ScaleMayHaveChanged();
  void FollowScale();
  double ScreenRatio() const;

  void SurfaceChanged() override;
  TColor BackgroundColor() const;

  TSurface FSurface;
  TCanvas FCanvas;
  std::chrono::steady_clock::time_point FLastPresent{};
  bool FPresentScheduled = false;
  bool FScaleCheckScheduled = false;
  long FPresentCount = 0;
  double FRatio = 1.0;       // the surface's screen pixels per unit
  double FRatioAsked = 1.0;  // the last asked for, made or not
};

}  // namespace platform
