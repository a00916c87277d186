// TRadioButton and TSpeedButton: their groups, their click events, the
// keyboard and the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QToolButton>
#include <array>
#include <memory>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Panel.h"
#include "platform/RadioButton.h"
#include "platform/RxSlider.h"
#include "platform/SpeedButton.h"

using namespace platform;

namespace {

// A shown, active window with two panels side by side.
class ButtonsTest : public ::testing::Test {
 protected:
  // Builds the form and both panels but does not show them, so that a derived fixture can add its
  // buttons first and then call ShowForm. The panels span 0 to 200 and 210 to 410 of the 420 wide
  // client area and do not overlap. The fixture holds plain pointers to them and deletes only the
  // form.
  void SetUp() override {
    form.reset(new TForm(Application));
    form->SetClientSize(420, 200);
    left = new TPanel(form.get(), form.get());
    left->SetBounds(0, 0, 200, 200);
    right = new TPanel(form.get(), form.get());
    right->SetBounds(210, 0, 200, 200);
  }

  // The ASSERT leaves only this function, not the SetUp that calls it. It is the last step there,
  // and gtest does not run the test body after a fatal failure in SetUp.
  void ShowForm() {
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }));
  }

  std::unique_ptr<TForm> form;
  TPanel* left = nullptr;
  TPanel* right = nullptr;
  std::vector<TObject*> clicks;  // senders, in order
};

// ---------------------------------------------------------------- radio buttons

// Three radio buttons on the left panel, two on the right one.
class RadioButtonTest : public ButtonsTest {
 protected:
  // The base must run first: MakeRadio needs its form and panels.
  void SetUp() override {
    ButtonsTest::SetUp();
    for (int i = 0; i < 3; ++i) a[std::size_t(i)] = MakeRadio(left, i);
    for (int i = 0; i < 2; ++i) b[std::size_t(i)] = MakeRadio(right, i);
    ShowForm();
  }

  TRadioButton* MakeRadio(TPanel* parent, int row) {
    auto* radio = new TRadioButton(form.get(), parent);
    // Rows are 24 apart and 20 high, so neighbours keep a gap of 4 and a click lands on one button
    // only.
    radio->SetBounds(8, 8 + row * 24, 120, 20);
    radio->SetCaption("Option");
    radio->OnClick = [this](TObject* sender) { clicks.push_back(sender); };
    return radio;
  }

  // Which of `group` are checked, as the layer and as the widgets say.
  template <std::size_t N>
  static std::vector<int> CheckedOf(const std::array<TRadioButton*, N>& group) {
    std::vector<int> checked;
    for (std::size_t i = 0; i < N; ++i) {
      // The cast is unchecked and relies on the widget being a QRadioButton. A mismatch fails the
      // test but does not stop the loop; the list returned follows the layer's answer.
      const bool widgetChecked = static_cast<QRadioButton*>(group[i]->Widget())->isChecked();
      EXPECT_EQ(widgetChecked, group[i]->Checked()) << "button " << i;
      if (group[i]->Checked()) checked.push_back(int(i));
    }
    return checked;
  }

  std::array<TRadioButton*, 3> a{};
  std::array<TRadioButton*, 2> b{};
};

// The point a person clicks: the round indicator at the left.
constexpr int kRadioX = 8;
// Half of the height of 20 that MakeRadio gives each button.
constexpr int kRadioY = 10;

TEST_F(RadioButtonTest, ParentsAreSeparateGroups) {
  a[0]->SetChecked(true);
  b[1]->SetChecked(true);
  a[2]->SetChecked(true);
  EXPECT_EQ(CheckedOf(a), std::vector<int>{2});
  EXPECT_EQ(CheckedOf(b), std::vector<int>{1});
  b[0]->SetChecked(true);
  EXPECT_EQ(CheckedOf(a), std::vector<int>{2});
  EXPECT_EQ(CheckedOf(b), std::vector<int>{0});
}

// Shared by the test that sets Checked from the program and the one that clicks with the mouse:
// both must give the same check and the same events.
struct RadioCase {
  const char* Name;
  int InitiallyChecked;  // -1: none
  int Target;
  bool ExpectClick;
};

const RadioCase kRadioCases[] = {
    {"NoneCheckedYet", -1, 1, true},
    {"AnotherOneChecked", 0, 2, true},
    {"TheCheckedOneItself", 1, 1, false},
};

TEST_F(RadioButtonTest, SetCheckedSelectsExclusivelyAndFiresOnceOnAChange) {
  for (const RadioCase& c : kRadioCases) {
    SCOPED_TRACE(c.Name);
    for (TRadioButton* radio : a) radio->SetChecked(false);
    if (c.InitiallyChecked >= 0) a[std::size_t(c.InitiallyChecked)]->SetChecked(true);
    // Setting up the starting check fires OnClick too, so the record is emptied after it and holds
    // only what the step under test causes.
    clicks.clear();
    a[std::size_t(c.Target)]->SetChecked(true);
    EXPECT_EQ(CheckedOf(a), std::vector<int>{c.Target});
    // Only the button that becomes checked reports. With 0 checked and 2 as target, the record is
    // a[2] alone: the release of a[0] adds no entry.
    EXPECT_EQ(clicks, c.ExpectClick ? std::vector<TObject*>{a[std::size_t(c.Target)]} : std::vector<TObject*>{});
  }
}

TEST_F(RadioButtonTest, AUserClickSelectsAndFiresOnlyOnAChange) {
  for (const RadioCase& c : kRadioCases) {
    SCOPED_TRACE(c.Name);
    for (TRadioButton* radio : a) radio->SetChecked(false);
    if (c.InitiallyChecked >= 0) a[std::size_t(c.InitiallyChecked)]->SetChecked(true);
    clicks.clear();
    driver::PostClick(a[std::size_t(c.Target)], Qt::LeftButton, Qt::NoModifier, kRadioX, kRadioY);
    driver::Pump(2);
    EXPECT_EQ(CheckedOf(a), std::vector<int>{c.Target});
    EXPECT_EQ(clicks, c.ExpectClick ? std::vector<TObject*>{a[std::size_t(c.Target)]} : std::vector<TObject*>{});
  }
}

TEST_F(RadioButtonTest, ArrowKeysMoveTheCheckAndTheFocus) {
  struct Case {
    const char* Name;
    int From;
    int Key;
    int To;
  };
  // Each case starts where the one before ended: 0 to 1, 1 to 2, 2 to 1, 1 to 0. None steps past
  // the first or last button.
  const Case cases[] = {
      {"DownToTheNext", 0, Qt::Key_Down, 1},
      {"RightToTheNext", 1, Qt::Key_Right, 2},
      {"UpToThePrevious", 2, Qt::Key_Up, 1},
      {"LeftToThePrevious", 1, Qt::Key_Left, 0},
  };
  b[0]->SetChecked(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    a[std::size_t(c.From)]->SetChecked(true);
    a[std::size_t(c.From)]->Widget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), a[std::size_t(c.From)]->Widget());
    clicks.clear();
    // The key goes to the window's widget and names no button, so the focus decides which one
    // reacts. That is why the focus is asserted before this.
    driver::PostKey(form->Widget(), c.Key);
    driver::Pump(2);
    EXPECT_EQ(CheckedOf(a), std::vector<int>{c.To});
    EXPECT_EQ(clicks, std::vector<TObject*>{a[std::size_t(c.To)]});
    EXPECT_EQ(QApplication::focusWidget(), a[std::size_t(c.To)]->Widget());
    EXPECT_EQ(CheckedOf(b), std::vector<int>{0});  // the other group is untouched
  }
}

TEST_F(RadioButtonTest, OnlyTheCheckedButtonIsATabStop) {
  // Tests the one bit, as a policy such as Qt::StrongFocus combines Tab with click focus and an
  // equality test would miss it.
  auto tabStops = [](const std::array<TRadioButton*, 3>& group) {
    std::vector<int> stops;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->Widget()->focusPolicy() & Qt::TabFocus) stops.push_back(int(i));
    return stops;
  };
  a[1]->SetChecked(true);
  EXPECT_EQ(tabStops(a), std::vector<int>{1});
  // The first check was set by the program, this one by the mouse: the tab stop has to follow
  // both.
  driver::PostClick(a[2], Qt::LeftButton, Qt::NoModifier, kRadioX, kRadioY);
  driver::Pump(2);
  EXPECT_EQ(tabStops(a), std::vector<int>{2});
  // Still reachable by the mouse.
  EXPECT_TRUE(a[0]->Widget()->focusPolicy() & Qt::ClickFocus);
}

// ---------------------------------------------------------------- speed buttons

// On the left panel: `ungrouped` with GroupIndex 0 and a group of three with
// GroupIndex 1. On the right panel: one more button with GroupIndex 1.
class SpeedButtonTest : public ButtonsTest {
 protected:
  void SetUp() override {
    ButtonsTest::SetUp();
    ungrouped = MakeButton(left, 0, 0);
    // Group button i sits in row i + 1, as row 0 of the left panel holds `ungrouped`.
    for (int i = 0; i < 3; ++i) group[std::size_t(i)] = MakeButton(left, 1, i + 1);
    other = MakeButton(right, 1, 0);
    ShowForm();
  }

  TSpeedButton* MakeButton(TPanel* parent, int groupIndex, int row) {
    auto* button = new TSpeedButton(form.get(), parent);
    button->SetBounds(8, 8 + row * 30, 60, 25);
    button->SetCaption("Go");
    button->SetGroupIndex(groupIndex);
    button->OnClick = [this](TObject* sender) { clicks.push_back(sender); };
    return button;
  }

  std::vector<int> DownOfGroup() const {
    std::vector<int> down;
    for (std::size_t i = 0; i < group.size(); ++i) {
      EXPECT_EQ(static_cast<QToolButton*>(group[i]->Widget())->isChecked(), group[i]->Down()) << "button " << i;
      if (group[i]->Down()) down.push_back(int(i));
    }
    return down;
  }

  TSpeedButton* ungrouped = nullptr;
  std::array<TSpeedButton*, 3> group{};
  TSpeedButton* other = nullptr;
};

TEST_F(SpeedButtonTest, GroupIndexZeroNeverLatchesButFiresEveryClick) {
  for (int click = 1; click <= 3; ++click) {
    driver::PostClick(ungrouped);
    driver::Pump(2);
    EXPECT_FALSE(ungrouped->Down());
    EXPECT_FALSE(static_cast<QToolButton*>(ungrouped->Widget())->isChecked());
    // The record is not cleared between clicks, so its size equals the number of clicks so far.
    EXPECT_EQ(clicks.size(), std::size_t(click));
  }
  ungrouped->SetDown(true);
  EXPECT_FALSE(ungrouped->Down());
}

TEST_F(SpeedButtonTest, ClicksInAGroup) {
  struct Case {
    const char* Name;
    bool AllowAllUp;
    int InitiallyDown;  // -1: none
    int Clicked;
    std::vector<int> ExpectedDown;
  };
  const Case cases[] = {
      {"UpButtonWithNoneDown", false, -1, 0, {0}},
      {"UpButtonReleasesTheDownOne", false, 0, 2, {2}},
      {"DownButtonStaysDown", false, 1, 1, {1}},
      {"UpButtonReleasesTheDownOneWithAllowAllUp", true, 2, 1, {1}},
      {"DownButtonIsReleasedWithAllowAllUp", true, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A group without AllowAllUp refuses to release its last down button, so it is allowed here
    // while the state is reset. The case's own value is set only after the starting button is
    // down.
    for (TSpeedButton* button : group) button->SetAllowAllUp(true);
    for (TSpeedButton* button : group) button->SetDown(false);
    if (c.InitiallyDown >= 0) group[std::size_t(c.InitiallyDown)]->SetDown(true);
    for (TSpeedButton* button : group) button->SetAllowAllUp(c.AllowAllUp);
    other->SetDown(true);
    clicks.clear();
    driver::PostClick(group[std::size_t(c.Clicked)]);
    driver::Pump(2);
    EXPECT_EQ(DownOfGroup(), c.ExpectedDown);
    // Unlike a radio button, a speed button fires even when the click changes nothing: in
    // DownButtonStaysDown, button 1 stays down and still reports once.
    EXPECT_EQ(clicks, std::vector<TObject*>{group[std::size_t(c.Clicked)]});
    // The same GroupIndex on another parent is another group.
    EXPECT_TRUE(other->Down());
  }
}

// The reverse of the check in ClicksInAGroup: here the click is on the other panel and the left
// group must keep its down button.
TEST_F(SpeedButtonTest, OtherParentIsASeparateGroup) {
  group[0]->SetDown(true);
  driver::PostClick(other);
  driver::Pump(2);
  EXPECT_TRUE(other->Down());
  EXPECT_EQ(DownOfGroup(), std::vector<int>{0});
}

TEST_F(SpeedButtonTest, SetDown) {
  group[0]->SetDown(true);
  group[1]->SetDown(true);  // releases the others
  EXPECT_EQ(DownOfGroup(), std::vector<int>{1});
  group[1]->SetDown(false);  // no all-up state: refused
  EXPECT_EQ(DownOfGroup(), std::vector<int>{1});
  for (TSpeedButton* button : group) button->SetAllowAllUp(true);
  // The same call as the refused one above; only AllowAllUp has changed, and now the group ends
  // with none down.
  group[1]->SetDown(false);
  EXPECT_EQ(DownOfGroup(), std::vector<int>{});
  EXPECT_TRUE(clicks.empty());  // setting Down is not a click
}

TEST_F(SpeedButtonTest, TagReachesTheHandlerThroughTheSender) {
  group[2]->SetTag(37);
  int tagSeen = 0;
  // Replaces the recording handler from MakeButton. The cast holds because the sender is the
  // button that was clicked.
  group[2]->OnClick = [&](TObject* sender) { tagSeen = static_cast<TSpeedButton*>(sender)->Tag(); };
  driver::PostClick(group[2]);
  driver::Pump(2);
  EXPECT_EQ(tagSeen, 37);
  EXPECT_EQ(ungrouped->Tag(), 0);
}

TEST_F(SpeedButtonTest, NeverTakesTheFocus) {
  auto* slider = new TRxSlider(form.get(), right, TSliderOrientation::soHorizontal);
  slider->SetBounds(8, 100, 150, 24);
  slider->Widget()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), slider->Widget());
  driver::PostClick(group[0]);
  driver::PostClick(ungrouped);
  driver::Pump(2);
  // Shows that both clicks arrived; without it, lost clicks would also leave the focus on the
  // slider and the next check would prove nothing.
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), slider->Widget());
  for (TSpeedButton* button : {ungrouped, group[0], other}) EXPECT_EQ(button->Widget()->focusPolicy(), Qt::NoFocus);
}

}  // namespace
