/*
 * Keeps a tree of controls in step with a tree of Qt widgets and docks children inside their
 * parent. A docked control that changes size, visibility or alignment makes its parent realign,
 * and Realign gives the docked children their rectangles through SetBounds. A new size there
 * realigns, by default, that child's own children, so a layout travels down the tree. FRealigning
 * keeps it from running back up into a parent that is still placing.
 */
#include "Control.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "QtSupport.h"

namespace platform {

TControl::TControl(TComponent* owner, TControl* parent, QWidget* widget)
    : TComponent(owner), FParent(parent), FWidget(widget) {
  if (FParent) {
    FParent->FControls.push_back(this);
    // The font is copied once, here: a later SetFont on the parent does not reach children that
    // already exist.
    FFont = FParent->FFont;
    FWidget->setParent(FParent->FWidget);
    // Qt hides a widget when it gets a new parent, so it has to be shown again.
    FWidget->show();
  }
  FWidget->setFont(ToQFont(FFont));
}

TControl::~TControl() {
  // Owned components go first, while FControls and FWidget still exist, because a child's
  // destructor erases itself from its parent's FControls.
  DestroyComponents();
  // Children owned elsewhere lose their parent; their widgets must not go down with ours.
  for (TControl* child : FControls) {
    child->FParent = nullptr;
    child->FWidget->hide();
    // Qt deletes child widgets together with their parent, so these must be detached before
    // FWidget is deleted below.
    child->FWidget->setParent(nullptr);
  }
  if (FParent) {
    auto& siblings = FParent->FControls;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  delete FWidget;
}

void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }

void TControl::SetBounds(int left, int top, int width, int height) {
  // A negative size counts as 0: left 10 with width -5 gives right 10.
  const TRect bounds{left, top, left + std::max(0, width), top + std::max(0, height)};
  if (bounds == FBounds) return;
  const bool sizeChanged = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  // This comes before FBounds changes, so an exception here leaves both the bounds and the widget
  // as they were. A mere move skips it.
  if (sizeChanged) PrepareSize(bounds.Width(), bounds.Height());
  FBounds = bounds;
  ApplyGeometry();
  BoundsChanged(sizeChanged);
  // A docked control that changes its own size makes its siblings move.
  if (sizeChanged && FParent && FAlign != TAlign::alNone && !FParent->FRealigning) FParent->Realign();
}

void TControl::ApplyGeometry() {
  FWidget->setGeometry(FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
}

void TControl::BoundsChanged(bool sizeChanged) {
  if (sizeChanged) Realign();
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

void TControl::PlaceChild(TControl* child, const TRect& bounds) {
  child->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void TControl::Realign() {
  // A nested call is dropped, not queued; the pass already running goes on with its own free area.
  if (FRealigning) return;
  FRealigning = true;
  // A child that cannot take its new size throws; the next realign must still run.
  struct Done {
    bool& realigning;
    ~Done() { realigning = false; }
  } done{FRealigning};
  // Each docked child cuts its strip off what is left. In a 200 x 100 area, a top child 20 high
  // takes (0, 0)-(200, 20), a left child 50 wide then takes (0, 20)-(50, 100), and a client child
  // gets (50, 20)-(200, 100).
  TRect free = DockingArea();
  auto place = [&](TAlign align) {
    for (TControl* child : FControls) {
      if (child->FAlign != align || !child->FVisible) continue;
      const int w = child->Width();
      const int h = child->Height();
      switch (align) {
        case TAlign::alTop:
          PlaceChild(child, TRect{free.Left, free.Top, free.Right, free.Top + h});
          free.Top += h;
          break;
        case TAlign::alBottom:
          PlaceChild(child, TRect{free.Left, free.Bottom - h, free.Right, free.Bottom});
          free.Bottom -= h;
          break;
        case TAlign::alLeft:
          PlaceChild(child, TRect{free.Left, free.Top, free.Left + w, free.Bottom});
          free.Left += w;
          break;
        case TAlign::alRight:
          PlaceChild(child, TRect{free.Right - w, free.Top, free.Right, free.Bottom});
          free.Right -= w;
          break;
        case TAlign::alClient:
          // The free area is not reduced here, so several client children would share the same
          // rectangle.
          PlaceChild(child, free);
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  place(TAlign::alTop);
  place(TAlign::alBottom);
  place(TAlign::alLeft);
  place(TAlign::alRight);
  place(TAlign::alClient);
}

void TControl::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  ColorChanged();
}

void TControl::ColorChanged() { FWidget->update(); }

void TControl::SetFont(const TFont& font) {
  FFont = font;
  FWidget->setFont(ToQFont(FFont));
  FontChanged();
}

void TControl::FontChanged() {}

void TControl::SetHint(const std::string& hint) {
  FHint = hint;
  FWidget->setToolTip(ToQString(hint));
  UpdateAccessibleName();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  CaptionChanged();
  UpdateAccessibleName();
}

void TControl::CaptionChanged() {}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  FWidget->setVisible(visible);
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

void TControl::SetEnabled(bool enabled) {
  FEnabled = enabled;
  FWidget->setEnabled(enabled);
}

void TControl::SetAccessibleName(const std::string& name) {
  FAccessibleName = name;
  UpdateAccessibleName();
}

void TControl::SetAccessibleDescription(const std::string& description) {
  FWidget->setAccessibleDescription(ToQString(description));
}

void TControl::UpdateAccessibleName() {
  // An empty string counts as not set, so clearing the accessible name brings the caption or hint
  // back.
  const std::string& name = !FAccessibleName.empty() ? FAccessibleName : !FCaption.empty() ? FCaption : FHint;
  FWidget->setAccessibleName(ToQString(name));
}

}  // namespace platform
