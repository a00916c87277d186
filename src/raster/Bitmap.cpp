#include "Bitmap.h"

namespace platform {

TBitmap::TBitmap() : FSurface(1, 1, clWhite), FCanvas(&FSurface) { FSurface.SetName("off-screen picture"); }

void TBitmap::SetWidth(int width) {
  // Setting the current size again must not repaint or dirty anything.
  if (ClampSide(width) == FSurface.Width()) return;
  FSurface.Resize(width, FSurface.Height(), clWhite);
}

void TBitmap::SetHeight(int height) {
  if (ClampSide(height) == FSurface.Height()) return;
  FSurface.Resize(FSurface.Width(), height, clWhite);
}

}  // namespace platform
