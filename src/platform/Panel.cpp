/*
 * Paints a panel afresh from the TPanel's current state, so changing a colour, caption or bevel
 * only needs a repaint request. The bevel also affects layout, since it narrows the area that
 * docked children share.
 */
#include "Panel.h"

#include <QPainter>
#include <QWidget>

#include "Frame3D.h"
#include "QtSupport.h"

namespace platform {

namespace {

// Draws the panel from what it shows: its colour, its bevel and its caption.
class PanelWidget : public QWidget {
 public:
  // Opaque painting means Qt does not clear the background first, so paintEvent() has to fill the
  // whole widget.
  explicit PanelWidget(TPanel* panel) : FPanel(panel) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = FPanel->Width();
    const int h = FPanel->Height();
    painter.fillRect(0, 0, w, h, ToQColor(FPanel->Color()));
    const TRect outline{0, 0, w, h};
    if (FPanel->BevelOuter() == TBevelCut::bvLowered)
      detail::DrawFrame3D(painter, outline, clBtnShadow, clBtnHighlight);
    if (FPanel->BevelOuter() == TBevelCut::bvRaised)
      detail::DrawFrame3D(painter, outline, clBtnHighlight, clBtnShadow);
    if (!FPanel->Caption().empty()) {
      painter.setPen(ToQColor(FPanel->Font().Color));
      painter.setFont(font());
      painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, ToQString(FPanel->Caption()));
    }
  }

 private:
  TPanel* FPanel;
};

}  // namespace

// The widget receives `this` before the panel is constructed, so its constructor may only store
// the pointer.
TPanel::TPanel(TComponent* owner, TControl* parent) : TControl(owner, parent, new PanelWidget(this)) {}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  if (bevel == FBevelOuter) return;
  FBevelOuter = bevel;
  // DockingArea() depends on the bevel, so the children are laid out again before the repaint.
  Realign();
  Widget()->update();
}

TRect TPanel::DockingArea() const {
  const int inset = FBevelOuter == TBevelCut::bvNone ? 0 : FBevelWidth;
  // A raised panel of 100 by 40 gives {1, 1, 99, 39}; without a bevel it gives {0, 0, 100, 40}.
  return TRect{inset, inset, Width() - inset, Height() - inset};
}

void TPanel::ColorChanged() { Widget()->update(); }
void TPanel::CaptionChanged() { Widget()->update(); }

}  // namespace platform
