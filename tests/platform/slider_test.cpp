// TRxSlider: clamping, change events, orientation, keyboard and mouse input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <memory>
#include <string>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/RxSlider.h"

using namespace platform;

namespace {

// A shown, active window with one slider of each orientation, each counting
// its change events.
class SliderTest : public ::testing::Test {
 protected:
  // Both handlers are set before the form is shown. The wait for activation matters to the
  // keyboard tests, because QApplication::focusWidget() stays null until a window of the program
  // is active. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    form.reset(new TForm(Application));
    form->SetClientSize(300, 220);
    horizontal = new TRxSlider(form.get(), form.get(), TSliderOrientation::soHorizontal);
    horizontal->SetBounds(10, 10, 200, 24);
    vertical = new TRxSlider(form.get(), form.get(), TSliderOrientation::soVertical);
    vertical->SetBounds(240, 10, 24, 200);
    horizontal->OnChange = [this](TObject* sender) { Record(sender); };
    vertical->OnChange = [this](TObject* sender) { Record(sender); };
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }));
  }

  // Shared by both sliders. Value() is read during the event, not afterwards, so valueSeen shows
  // whether the new value was already stored when OnChange ran.
  void Record(TObject* sender) {
    ++changes;
    lastSender = sender;
    valueSeen = static_cast<TRxSlider*>(sender)->Value();
  }

  TRxSlider* Slider(TSliderOrientation orientation) const {
    return orientation == TSliderOrientation::soVertical ? vertical : horizontal;
  }
  // The cast is unchecked: it holds only as long as the slider's Widget() is a QSlider.
  static QSlider* QtSlider(TRxSlider* slider) { return static_cast<QSlider*>(slider->Widget()); }

  std::unique_ptr<TForm> form;
  TRxSlider* horizontal = nullptr;
  TRxSlider* vertical = nullptr;
  int changes = 0;
  TObject* lastSender = nullptr;
  // No test expects -1, so a handler that never ran cannot pass for one that read the right value.
  int valueSeen = -1;
};

// Start must lie within MinValue..MaxValue, since the test asserts that it is stored unclamped.
// ExpectedChanges counts the events of the second SetValue alone.
struct SetValueCase {
  const char* Name;
  int MinValue, MaxValue;
  int Start;
  int Set;
  int Expected;
  int ExpectedChanges;
};

// Set may lie outside the range: from 10, -5 is stored as 0 and fires once. From 100, 101 clamps
// to the 100 already there and fires nothing, so the comparison has to come after the clamping.
const SetValueCase kSetValueCases[] = {
    {"InsideTheRange", 0, 100, 10, 42, 42, 1},
    {"AboveTheMaximumClampsToIt", 0, 100, 10, 250, 100, 1},
    {"BelowTheMinimumClampsToIt", 0, 100, 10, -5, 0, 1},
    {"NegativeRange", -20, -10, -15, -11, -11, 1},
    {"SameValueFiresNothing", 0, 100, 10, 10, 10, 0},
    {"ClampedToTheSameValueFiresNothing", 0, 100, 100, 101, 100, 0},
    {"ClampedToTheSameMinimumFiresNothing", 5, 9, 5, -1000, 5, 0},
};

}  // namespace

TEST_F(SliderTest, SetValueClampsAndFiresOnlyOnARealChange) {
  for (const SetValueCase& c : kSetValueCases) {
    SCOPED_TRACE(c.Name);
    // The rows share one slider, so a new range may clamp what the last row left: the 0 of the
    // third row does not fit -20..-10. The count is therefore cleared only after the range and the
    // start value are set.
    horizontal->SetRange(c.MinValue, c.MaxValue);
    horizontal->SetValue(c.Start);
    ASSERT_EQ(horizontal->Value(), c.Start);
    changes = 0;
    horizontal->SetValue(c.Set);
    EXPECT_EQ(horizontal->Value(), c.Expected);
    EXPECT_EQ(changes, c.ExpectedChanges);
    if (c.ExpectedChanges > 0) {
      EXPECT_EQ(lastSender, horizontal);
      EXPECT_EQ(valueSeen, c.Expected);  // the handler reads the new value
    }
    // The widget shows the stored value, and reporting it back changes nothing.
    EXPECT_EQ(QtSlider(horizontal)->value(), c.Expected);
    // Pumping lets late notifications from the widget arrive; an echo of the value just set would
    // raise the count here.
    driver::Pump(2);
    EXPECT_EQ(changes, c.ExpectedChanges);
  }
}

// No range is set first, so 80 has to fit the range a new slider starts with.
TEST_F(SliderTest, NarrowingTheRangeClampsTheValueAndFires) {
  horizontal->SetValue(80);
  changes = 0;
  horizontal->SetRange(0, 50);
  EXPECT_EQ(horizontal->Value(), 50);
  EXPECT_EQ(changes, 1);
  horizontal->SetRange(0, 60);  // the value still fits: no event
  EXPECT_EQ(horizontal->Value(), 50);
  EXPECT_EQ(changes, 1);
}

// The new value must differ from the 10 set before, as QSlider emits valueChanged only when its
// value changes.
TEST_F(SliderTest, AUserChangeOfTheWidgetReachesValueAndOnChange) {
  horizontal->SetValue(10);
  changes = 0;
  // What a drag of the handle does: the widget's own value moves.
  QtSlider(horizontal)->setValue(37);
  driver::Pump();
  EXPECT_EQ(horizontal->Value(), 37);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(valueSeen, 37);
}

// A click on the groove moves the handle towards the click, so a click near
// either end shows which end holds the minimum.
TEST_F(SliderTest, VerticalSliderHasItsMinimumAtTheBottom) {
  struct Case {
    const char* Name;
    TSliderOrientation Orientation;
    // In the slider's own pixels. The vertical one is 24 x 200, so (12, 196) is midway across and
    // 4 pixels from the bottom.
    int X, Y;
    bool TowardsMinimum;
  };
  const Case cases[] = {
      {"VerticalNearTheBottom", TSliderOrientation::soVertical, 12, 196, true},
      {"VerticalNearTheTop", TSliderOrientation::soVertical, 12, 4, false},
      {"HorizontalNearTheLeft", TSliderOrientation::soHorizontal, 4, 12, true},
      {"HorizontalNearTheRight", TSliderOrientation::soHorizontal, 196, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRxSlider* slider = Slider(c.Orientation);
    // Starting halfway leaves room to move either way.
    slider->SetValue(50);
    changes = 0;
    driver::PostClick(slider, Qt::LeftButton, Qt::NoModifier, c.X, c.Y);
    driver::Pump(3);
    // Only the direction is checked, because how far a click on the groove moves the handle
    // depends on the Qt style.
    if (c.TowardsMinimum)
      EXPECT_LT(slider->Value(), 50);
    else
      EXPECT_GT(slider->Value(), 50);
    EXPECT_GE(changes, 1);
  }
}

TEST_F(SliderTest, ArrowKeysMoveTheFocusedSliderByIncrement) {
  struct Case {
    const char* Name;
    TSliderOrientation Orientation;
    int Increment;
    int Key;
    // Signed, and as large as Increment: with 3 and Key_Down the value goes from 50 to 47.
    int ExpectedDelta;
  };
  const Case cases[] = {
      {"HorizontalRight", TSliderOrientation::soHorizontal, 1, Qt::Key_Right, +1},
      {"HorizontalLeft", TSliderOrientation::soHorizontal, 1, Qt::Key_Left, -1},
      {"VerticalUp", TSliderOrientation::soVertical, 1, Qt::Key_Up, +1},
      {"VerticalDown", TSliderOrientation::soVertical, 1, Qt::Key_Down, -1},
      {"IncrementFiveRight", TSliderOrientation::soHorizontal, 5, Qt::Key_Right, +5},
      {"IncrementThreeDown", TSliderOrientation::soVertical, 3, Qt::Key_Down, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRxSlider* slider = Slider(c.Orientation);
    // The increment stays on the slider from row to row, so each row sets its own.
    slider->SetIncrement(c.Increment);
    slider->SetValue(50);
    slider->Widget()->setFocus();
    // The key is posted to the form's widget, not to the slider, so focus has to be settled before
    // it is sent.
    ASSERT_EQ(QApplication::focusWidget(), slider->Widget());
    changes = 0;
    driver::PostKey(form->Widget(), c.Key);
    driver::Pump(2);
    EXPECT_EQ(slider->Value(), 50 + c.ExpectedDelta);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastSender, slider);
  }
}

// Relies on 100 being the top of a new slider's range; with a higher maximum the key would move
// the value and fire.
TEST_F(SliderTest, ArrowKeyAtTheEndOfTheRangeFiresNothing) {
  horizontal->SetValue(100);
  horizontal->Widget()->setFocus();
  changes = 0;
  driver::PostKey(form->Widget(), Qt::Key_Right);
  driver::Pump(2);
  EXPECT_EQ(horizontal->Value(), 100);
  EXPECT_EQ(changes, 0);
}
