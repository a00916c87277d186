/*
 * Shows a caption through a QLabel; a new caption, a new font and a change of AutoSize all lead to
 * FitToText(), which works out the bounds.
 */
#include "Label.h"

#include <QFontMetrics>
#include <QLabel>

#include "QtSupport.h"

namespace platform {

TLabel::TLabel(TComponent* owner, TControl* parent) : TControl(owner, parent, new QLabel) {
  auto* label = static_cast<QLabel*>(Widget());
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(clWindowText));
  label->setPalette(palette);
}

// Switching it on fits the label at once; switching it off leaves the bounds as they are.
void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  FitToText();
}

void TLabel::CaptionChanged() {
  static_cast<QLabel*>(Widget())->setText(ToQString(Caption()));
  FitToText();
}

void TLabel::FontChanged() { FitToText(); }

// An auto-sized label keeps its top-left corner and takes the size of its text.
void TLabel::FitToText() {
  if (!FAutoSize) return;
  const QFontMetrics metrics(Widget()->font());
  const QString text = ToQString(Caption());
  // The height is one line of the font whatever the caption holds, so an empty caption gives width
  // 0 at full line height.
  SetBounds(Left(), Top(), metrics.horizontalAdvance(text), metrics.height());
}

}  // namespace platform
