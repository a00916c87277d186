#pragma once
// TSpeedButton: a button that never takes the focus. With GroupIndex 0 it does
// not latch. Buttons of one parent sharing a non-zero GroupIndex are an
// exclusive group: a click on an up button puts it down and releases the
// others; a click on the down one releases it only with AllowAllUp. OnClick
// fires on every click.

#include "raster/Bitmap.h"
#include "Control.h"

namespace platform {

class TSpeedButton : public TControl {
 public:
  TSpeedButton(TComponent* owner, TControl* parent);

  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int groupIndex) { FGroupIndex = groupIndex; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool allowAllUp) { FAllowAllUp = allowAllUp; }
  bool Down() const { return FDown; }
  void SetDown(bool down);
  bool Flat() const { return FFlat; }
  void SetFlat(bool flat);
  // A picture shown instead of the caption; its bottom-left pixel's colour is
  // transparent.
  void SetGlyph(const TBitmap& glyph);

  // What a click of the mouse does; also for the keyboard-less to call.
  void Click();

  TNotifyEvent OnClick;

 protected:
  void CaptionChanged() override;

 private:
  void SyncWidget();

  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FDown = false;
  bool FFlat = false;
};

}  // namespace platform
