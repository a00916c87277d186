#pragma once
// TPaintBox: a drawing area with a pixel surface the size of the control.
// Drawing on its canvas only marks the changed part; that part reaches the
// screen through Qt's paint path at most once per display frame (16 ms on a
// monotonic clock), so drawing never waits for the screen. It has no picture
// of its own beyond the surface: Repaint() clears the surface to the parent's
// colour and shows it.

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
  // The window-system side: the widget paints the asked-for part.
  friend class detail::PaintBoxWidget;
  void PaintRegion(QPainter& painter, const QRegion& region);

  void SurfaceChanged() override;
  TColor BackgroundColor() const;

  TSurface FSurface;
  TCanvas FCanvas;
  std::chrono::steady_clock::time_point FLastPresent{};
  bool FPresentScheduled = false;
  long FPresentCount = 0;
};

}  // namespace platform
