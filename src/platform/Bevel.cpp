#include "Bevel.h"

#include <QPainter>
#include <QWidget>

#include "Frame3D.h"

namespace platform {

namespace {

// A lowered box: a shadowed outline with a highlight one pixel inside it, so
// the box looks cut into the panel.
class BevelWidget : public QWidget {
 public:
  explicit BevelWidget(TBevel* bevel) : FBevel(bevel) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = FBevel->Width();
    const int h = FBevel->Height();
    detail::DrawFrame3D(painter, TRect{0, 0, w - 1, h - 1}, clBtnShadow, clBtnShadow);
    detail::DrawFrame3D(painter, TRect{1, 1, w, h}, clBtnHighlight, clBtnHighlight);
  }

 private:
  TBevel* FBevel;
};

}  // namespace

TBevel::TBevel(TComponent* owner, TControl* parent) : TControl(owner, parent, new BevelWidget(this)) {
  Widget()->lower();
}

}  // namespace platform
