// The main window on a screen of more pixels per unit (QT_SCALE_FACTOR 1.5,
// 2): the panels keep their layout in units, while everything drawn works in
// the drawing area's own screen pixels: the buffer, the border's outlines one
// pixel each, the picture and the SVG kept. At a scale of 1 the two agree.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>
#include <string>

#include "DialogAnswer.h"
#include "MainFormFixture.h"
#include "ScreenScale.h"
#include "driver/ErrorReports.h"
#include "driver/FallbackStop.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

class DevicePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = CreateMainForm();
    ratio = form->pb->PixelRatio();
    ASSERT_DOUBLE_EQ(ratio, AskedScale()) << "the drawing area's pixels per unit are not the scale asked for";
    std::cout << "screen pixels per unit: " << ratio << "; drawing area " << form->pb->Width() << " x "
              << form->pb->Height() << " units, " << form->pb->PixelWidth() << " x " << form->pb->PixelHeight()
              << " pixels" << std::endl;
  }

  std::unique_ptr<TMainForm> form;
  double ratio = 1.0;
};

}  // namespace

// The layout's sizes in units; the drawing area's surface and the buffer in
// screen pixels, the buffer 19 smaller than the area as at a scale of 1.
TEST_F(DevicePixelsTest, TheBufferFollowsTheDrawingAreasPixels) {
  EXPECT_EQ(form->pb->Width(), form->ClientWidth() - 316);
  EXPECT_EQ(form->pb->Height(), form->ClientHeight() - 76);
  EXPECT_EQ(form->pb->PixelWidth(), ScreenPixelsOf(form->pb->Width(), ratio));
  EXPECT_EQ(form->pb->PixelHeight(), ScreenPixelsOf(form->pb->Height(), ratio));
  ASSERT_NE(form->Buffer(), nullptr);
  EXPECT_EQ(form->Buffer()->Width(), form->pb->PixelWidth() - 19);
  EXPECT_EQ(form->Buffer()->Height(), form->pb->PixelHeight() - 19);
  // The captions still stand over the middle of the area, in units.
  EXPECT_EQ(form->CenterX(), form->pb->Width() / 2);
}

// The eight outlines, red 80 + 16 i at an inset of 2 i screen pixels, one
// pixel wide with one black pixel between, on all four sides.
TEST_F(DevicePixelsTest, TheBordersOutlinesAreOneScreenPixelEach) {
  form->FormResize(nullptr);
  const TCanvas* canvas = form->pb->Canvas();
  const int right = form->pb->PixelWidth() - 1;
  const int bottom = form->pb->PixelHeight() - 1;
  const int middleX = right / 2;
  const int middleY = bottom / 2;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE("outline " + std::to_string(i));
    const TColor red = RGB(80 + 16 * i, 0, 0);
    const int inset = 2 * i;
    EXPECT_EQ(canvas->Pixel(inset, middleY), red);
    EXPECT_EQ(canvas->Pixel(right - inset, middleY), red);
    EXPECT_EQ(canvas->Pixel(middleX, inset), red);
    EXPECT_EQ(canvas->Pixel(middleX, bottom - inset), red);
    EXPECT_EQ(canvas->Pixel(inset + 1, middleY), clBlack);
    EXPECT_EQ(canvas->Pixel(right - inset - 1, middleY), clBlack);
    EXPECT_EQ(canvas->Pixel(middleX, inset + 1), clBlack);
    EXPECT_EQ(canvas->Pixel(middleX, bottom - inset - 1), clBlack);
  }
}

// Ctrl+S writes the drawing area at its screen pixels; Ctrl+Shift+S an SVG
// whose size and coordinates are those pixels too.
TEST_F(DevicePixelsTest, KeptFiguresHaveTheDrawingAreasPixels) {
  {
    driver::FallbackStop stop(form.get(), 300ms);
    form->playClick(nullptr);
  }
  driver::ErrorReports errors;
  QTemporaryDir folder;
  const QString picture = folder.filePath("figure.png");
  {
    // Gone before the next dialog, which it would answer too.
    TDialogAnswer saved(ChooseFile(picture));
    PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, saved);
  }
  const QImage image(picture, "PNG");
  EXPECT_EQ(image.width(), form->pb->PixelWidth());
  EXPECT_EQ(image.height(), form->pb->PixelHeight());

  const QString vectors = folder.filePath("figure.svg");
  TDialogAnswer exported(ChooseFile(vectors));
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, exported);
  QFile file(vectors);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string svg = file.readAll().toStdString();
  const std::string width = std::to_string(form->pb->PixelWidth());
  const std::string height = std::to_string(form->pb->PixelHeight());
  EXPECT_NE(svg.find("width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\""),
            std::string::npos)
      << svg.substr(0, 300);
  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
}
