/*
 * Drives a checkable QToolButton from FDown, which holds whether the button is down. A click from
 * Qt goes through Click(), where SetDown() applies the group rules, SyncWidget() then overwrites
 * the check state Qt gave the widget, and OnClick runs last. A group has no object of its own: its
 * members are found among the parent's controls.
 */
#include "SpeedButton.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include "HandlerCall.h"
#include "QtSupport.h"

namespace platform {

TSpeedButton::TSpeedButton(TComponent* owner, TControl* parent)
    : TControl(owner, parent, new QToolButton) {
  auto* button = static_cast<QToolButton*>(Widget());
  button->setFocusPolicy(Qt::NoFocus);
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(button, &QToolButton::clicked, button, [this] { detail::CallFromQt([this] { Click(); }); });
  SyncWidget();
}

void TSpeedButton::Click() {
  if (FGroupIndex != 0) {
    if (!FDown)
      SetDown(true);
    else if (FAllowAllUp)
      SetDown(false);
  }
  SyncWidget();  // the widget toggled itself; the group decides
  if (OnClick) OnClick(this);
}

void TSpeedButton::SetDown(bool down) {
  // Outside a group nothing latches, so a request to go down turns into one to go up.
  if (FGroupIndex == 0) down = false;
  if (down == FDown) return;
  if (FDown && !FAllowAllUp) return;  // a group without an all-up state keeps one button down
  FDown = down;
  if (FDown && Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* other = dynamic_cast<TSpeedButton*>(sibling);
      if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
        // Set directly, since SetDown(false) refuses to release a down button while AllowAllUp is
        // off.
        other->FDown = false;
        other->SyncWidget();
      }
    }
  }
  SyncWidget();
}

void TSpeedButton::SetFlat(bool flat) {
  FFlat = flat;
  static_cast<QToolButton*>(Widget())->setAutoRaise(flat);
}

void TSpeedButton::SetGlyph(const TBitmap& glyph) {
  const TSurface& surface = glyph.Surface();
  QImage image(surface.Width(), surface.Height(), QImage::Format_ARGB32);
  // The last row is read without a check, so the glyph needs at least one pixel. Pixels equal to
  // this one become 0, which is alpha 0 in ARGB32.
  const TPixel transparent = surface.Row(surface.Height() - 1)[0];
  for (int y = 0; y < surface.Height(); ++y) {
    const TPixel* row = surface.Row(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < surface.Width(); ++x) out[x] = row[x] == transparent ? 0u : row[x];
  }
  auto* button = static_cast<QToolButton*>(Widget());
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  button->setIconSize(QSize(surface.Width(), surface.Height()));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TSpeedButton::CaptionChanged() { static_cast<QToolButton*>(Widget())->setText(ToQString(Caption())); }

void TSpeedButton::SyncWidget() {
  auto* button = static_cast<QToolButton*>(Widget());
  // setChecked() would emit toggled(); blocked, the widget follows FDown silently.
  const QSignalBlocker blocker(button);
  button->setChecked(FDown);
}

}  // namespace platform
