// TPanel's colour, bevel and caption as drawn; TLabel's automatic size and
// tooltip; face names resolved to the installed metric-compatible fonts.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Bevel.h"
#include "platform/Label.h"
#include "platform/Panel.h"

using namespace platform;

namespace {

TColor PixelAt(const QImage& image, int x, int y) {
  const QColor color = image.pixelColor(x, y);
  return RGB(color.red(), color.green(), color.blue());
}

QImage Picture(TControl* control) { return control->Widget()->grab().toImage(); }

// Whether any pixel of the rectangle has `color`.
bool Contains(const QImage& image, const QRect& area, TColor color) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (PixelAt(image, x, y) == color) return true;
  return false;
}

}  // namespace

TEST(Panel, DrawsItsColourAndBevel) {
  struct Case {
    const char* Name;
    TBevelCut Bevel;
    TColor Color;
    TColor TopLeft, BottomRight;  // the outermost pixels
  };
  const Case cases[] = {
      {"Lowered", TBevelCut::bvLowered, clNavy, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight)},
      {"Raised", TBevelCut::bvRaised, clMaroon, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)},
      {"None", TBevelCut::bvNone, clTeal, clTeal, clTeal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPanel panel(nullptr, nullptr);
    panel.SetBounds(0, 0, 40, 30);
    panel.SetBevelOuter(c.Bevel);
    panel.SetColor(c.Color);
    EXPECT_EQ(panel.Color(), c.Color);
    const QImage image = Picture(&panel);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(PixelAt(image, 20, 15), c.Color);
    EXPECT_EQ(PixelAt(image, 1, 1), c.Color);  // the bevel is one pixel wide
    EXPECT_EQ(PixelAt(image, 0, 0), c.TopLeft);
    EXPECT_EQ(PixelAt(image, 20, 0), c.TopLeft);
    EXPECT_EQ(PixelAt(image, 0, 15), c.TopLeft);
    EXPECT_EQ(PixelAt(image, 39, 29), c.BottomRight);
    EXPECT_EQ(PixelAt(image, 39, 15), c.BottomRight);
    EXPECT_EQ(PixelAt(image, 20, 29), c.BottomRight);
  }
}

// A bevel on a panel, as the control column's four frames stand: one lowered
// outline (shadow on the top and left edges, highlight on the bottom and
// right), and the panel's colour everywhere inside it, from one pixel in.
TEST(Bevel, IsOneLoweredOutlineOnThePanel) {
  TPanel panel(nullptr, nullptr);
  panel.SetBounds(0, 0, 60, 50);
  panel.SetBevelOuter(TBevelCut::bvNone);
  panel.SetColor(clTeal);
  auto* bevel = new TBevel(&panel, &panel);
  bevel->SetBounds(5, 4, 30, 20);
  const QImage image = Picture(&panel);
  const TColor shadow = ColorToRGB(clBtnShadow);
  const TColor highlight = ColorToRGB(clBtnHighlight);
  const struct {
    const char* Name;
    int X, Y;
    TColor Expected;
  } spots[] = {
      {"top-left corner", 5, 4, shadow},        {"top edge", 20, 4, shadow},
      {"left edge", 5, 14, shadow},             {"bottom-right corner", 34, 23, highlight},
      {"bottom edge", 20, 23, highlight},       {"right edge", 34, 14, highlight},
      {"one in from the top-left", 6, 5, clTeal}, {"one in from the top", 20, 5, clTeal},
      {"one in from the left", 6, 14, clTeal},  {"one in from the bottom-right", 33, 22, clTeal},
      {"one in from the bottom", 20, 22, clTeal}, {"one in from the right", 33, 14, clTeal},
      {"the middle", 20, 14, clTeal},           {"outside, left", 4, 14, clTeal},
      {"outside, right", 35, 14, clTeal},       {"outside, below", 20, 24, clTeal},
  };
  for (const auto& spot : spots) {
    SCOPED_TRACE(spot.Name);
    EXPECT_EQ(PixelAt(image, spot.X, spot.Y), spot.Expected);
  }
}

TEST(Panel, DrawsItsCaptionCentredInTheFontColour) {
  TPanel panel(nullptr, nullptr);
  panel.SetBounds(0, 0, 120, 40);
  panel.SetBevelOuter(TBevelCut::bvNone);
  panel.SetColor(clWhite);
  TFont font = MakeFont("Arial", -14, fsBold);
  font.Color = clRed;
  panel.SetFont(font);
  const QRect middle(30, 8, 60, 24);
  EXPECT_FALSE(Contains(Picture(&panel), QRect(0, 0, 120, 40), clRed));
  panel.SetCaption("Mix");
  const QImage image = Picture(&panel);
  EXPECT_TRUE(Contains(image, middle, clRed));
  // Nothing of the text near the edges.
  EXPECT_FALSE(Contains(image, QRect(0, 0, 20, 40), clRed));
  EXPECT_FALSE(Contains(image, QRect(100, 0, 20, 40), clRed));
  EXPECT_EQ(panel.Caption(), "Mix");
}

TEST(Label, AutoSizeFollowsTheText) {
  TPanel parent(nullptr, nullptr);
  parent.SetBounds(0, 0, 400, 100);
  auto* label = new TLabel(&parent, &parent);
  label->SetBounds(12, 9, 5, 5);
  ASSERT_TRUE(label->AutoSize());
  int previousWidth = 0;
  for (const std::string caption : {"i", "Osc", "Osc Z1 320", "Osc Z1 320 with a longer caption"}) {
    SCOPED_TRACE(caption);
    label->SetCaption(caption);
    // The text's extent: its advance and the font's line height.
    const QFontMetrics metrics(label->Widget()->font());
    EXPECT_GT(label->Width(), previousWidth);
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QString::fromStdString(caption)));
    EXPECT_EQ(label->Height(), metrics.height());
    EXPECT_EQ(label->Left(), 12);  // the top-left corner stays
    EXPECT_EQ(label->Top(), 9);
    EXPECT_EQ(label->Widget()->geometry(), QRect(12, 9, label->Width(), label->Height()));
    previousWidth = label->Width();
  }
  const int smallHeight = label->Height();
  label->SetFont(MakeFont("Arial", -24, 0));
  EXPECT_GT(label->Height(), smallHeight);
  label->SetCaption("");
  EXPECT_EQ(label->Width(), 0);
}

TEST(Label, WithoutAutoSizeKeepsItsSize) {
  TPanel parent(nullptr, nullptr);
  auto* label = new TLabel(&parent, &parent);
  label->SetAutoSize(false);
  label->SetBounds(3, 4, 10, 6);
  label->SetCaption("A caption much wider than ten pixels");
  label->SetFont(MakeFont("Arial", -30, 0));
  EXPECT_EQ(label->BoundsRect(), Rect(3, 4, 13, 10));
  label->SetAutoSize(true);  // fits at once
  EXPECT_GT(label->Width(), 10);
  EXPECT_GT(label->Height(), 6);
}

TEST(Label, HintIsTheTooltip) {
  TPanel parent(nullptr, nullptr);
  auto* label = new TLabel(&parent, &parent);
  label->SetHint("Frequency of the first oscillator");
  EXPECT_EQ(label->Hint(), "Frequency of the first oscillator");
  EXPECT_EQ(label->Widget()->toolTip(), QString("Frequency of the first oscillator"));
  // With no caption, the hint is also the name read out to assistive technology.
  EXPECT_EQ(label->Widget()->accessibleName(), QString("Frequency of the first oscillator"));
  label->SetCaption("F1");
  EXPECT_EQ(label->Widget()->accessibleName(), QString("F1"));
}

// The substitutes are the program's to give; the layer draws every stored face
// with the family the table names, and a face the table lacks as it is.
TEST(Fonts, FaceNamesResolveThroughTheSubstituteTable) {
  const std::vector<TFontSubstitute> programs = TApplication::FontSubstitutes();
  TApplication::SetFontSubstitutes({
      {"Stored Serif", "Liberation Serif"},
      {"Stored Sans",  "Liberation Sans"},
      {"Default",      "Liberation Mono"},
  });
  struct Case {
    const char* Name;
    int Height;
    TFontStyles Style;
    const char* Family;
  };
  const Case cases[] = {
      {"Stored Serif",     -13, 0,      "Liberation Serif"},
      {"Stored Sans",      -11, fsBold, "Liberation Sans"},
      {"Default",          -12, 0,      "Liberation Mono"},
      {"",                 -12, 0,      "Liberation Mono"},
      {"Liberation Serif", -11, 0,      "Liberation Serif"},
  };
  TPanel parent(nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* label = new TLabel(&parent, &parent);
    label->SetFont(MakeFont(c.Name, c.Height, c.Style));
    const QFontInfo info(label->Widget()->font());
    EXPECT_EQ(info.family().toStdString(), c.Family);
    EXPECT_EQ(info.pixelSize(), -c.Height);
    EXPECT_EQ(info.bold(), (c.Style & fsBold) != 0);
    // A child takes its parent's font when it is created.
    parent.SetFont(MakeFont(c.Name, c.Height, c.Style));
    auto* child = new TLabel(&parent, &parent);
    EXPECT_EQ(QFontInfo(child->Widget()->font()).family().toStdString(), c.Family);
  }
  TApplication::SetFontSubstitutes(programs);
}
