#include "Bevel.h"

#include <QPainter>
#include <QWidget>

#include "Frame3D.h"

namespace platform {

namespace {

// A lowered box: one outline, shadowed on the top and left edges and lit on
// the bottom and right ones, as a lowered panel's bevel is. The widget draws
// nothing inside it, so the panel's own colour shows one pixel in.
class BevelWidget : public QWidget {
 public:
  explicit BevelWidget(TBevel* bevel) : FBevel(bevel) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    detail::DrawFrame3D(painter, TRect{0, 0, FBevel->Width(), FBevel->Height()}, clBtnShadow, clBtnHighlight);
  }

 private:
  TBevel* FBevel;
};

}  // namespace

TBevel::TBevel(TComponent* owner, TControl* parent) : TControl(owner, parent, new BevelWidget(this)) {
  Widget()->lower();
}

}  // namespace platform
