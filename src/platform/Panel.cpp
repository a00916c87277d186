#include "Panel.h"

#include <QPainter>
#include <QWidget>

#include "QtSupport.h"

namespace platform {

namespace {

class PanelWidget : public QWidget {
 public:
  explicit PanelWidget(TPanel* panel) : FPanel(panel) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FPanel->Paint(painter);
  }

 private:
  TPanel* FPanel;
};

}  // namespace

void DrawFrame3D(QPainter& painter, const TRect& rect, TColor topLeft, TColor bottomRight) {
  if (rect.IsEmpty()) return;
  const int right = rect.Right - 1;
  const int bottom = rect.Bottom - 1;
  painter.setPen(ToQColor(topLeft));
  painter.drawLine(rect.Left, rect.Top, right, rect.Top);
  painter.drawLine(rect.Left, rect.Top, rect.Left, bottom);
  painter.setPen(ToQColor(bottomRight));
  painter.drawLine(right, rect.Top, right, bottom);
  painter.drawLine(rect.Left, bottom, right, bottom);
}

TPanel::TPanel(TComponent* owner, TControl* parent) : TControl(owner, parent, new PanelWidget(this)) {}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  if (bevel == FBevelOuter) return;
  FBevelOuter = bevel;
  Realign();
  Widget()->update();
}

TRect TPanel::DockingArea() const {
  const int inset = FBevelOuter == TBevelCut::bvNone ? 0 : FBevelWidth;
  return TRect{inset, inset, Width() - inset, Height() - inset};
}

void TPanel::Paint(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), ToQColor(Color()));
  const TRect outline{0, 0, Width(), Height()};
  if (FBevelOuter == TBevelCut::bvLowered) DrawFrame3D(painter, outline, clBtnShadow, clBtnHighlight);
  if (FBevelOuter == TBevelCut::bvRaised) DrawFrame3D(painter, outline, clBtnHighlight, clBtnShadow);
  if (!Caption().empty()) {
    painter.setPen(ToQColor(Font().Color));
    painter.setFont(Widget()->font());
    painter.drawText(QRect(0, 0, Width(), Height()), Qt::AlignCenter, ToQString(Caption()));
  }
}

void TPanel::ColorChanged() { Widget()->update(); }
void TPanel::CaptionChanged() { Widget()->update(); }

}  // namespace platform
