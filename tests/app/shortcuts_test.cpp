// The keys that stand for the window's buttons: each does exactly what a
// click on its button does, whichever control has the focus (a slider, a
// formula button, none), and the keys the focused controls use still reach
// them. F11 toggles full screen with the usual resize rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <string>

#include "MainFormFixture.h"
#include "RowNames.h"
#include "app/HelpText.h"
#include "driver/Events.h"
#include "driver/FallbackStop.h"
#include "driver/HandlerHook.h"
#include "driver/RunStopper.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

// What a click may change, as seen once everything it set off is over.
struct TFormState {
  bool Bank, Flicker, Points, Scheme1, Scheme2, Scheme3;
  std::string Preset;
  int S1, S2, s3, S4, Formula;
  TColor PanelColor;
  engine::TPhases PhasesAtStart;  // seen in the run's first pump, before it advanced them
  int Clicks;                         // of the button the key stands for
  bool RunStarted;
  friend bool operator==(const TFormState&, const TFormState&) = default;
};

std::ostream& operator<<(std::ostream& out, const TFormState& s) {
  return out << "bank " << s.Bank << " flicker " << s.Flicker << " points " << s.Points << " schemes " << s.Scheme1
             << s.Scheme2 << s.Scheme3 << " preset " << s.Preset << " sliders " << s.S1 << "/" << s.S2 << "/" << s.s3
             << "/" << s.S4 << " formula " << s.Formula << " panels " << std::hex << s.PanelColor << std::dec
             << " clicks " << s.Clicks << " run " << s.RunStarted;
}

enum class TFocus { Slider, FormulaButton, Nothing };

struct TShortcutCase {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Modifiers;
  TSpeedButton* TMainForm::*Button;  // the button it stands for
  int Preset;                        // or the preset button it stands for, 1..21
};

TSpeedButton* ButtonOf(TMainForm& form, const TShortcutCase& row) {
  if (row.Button) return form.*row.Button;
  return row.Preset == 21 ? form.SpeedButton24 : form.PresetButtons[std::size_t(row.Preset - 1)];
}

// Clicks the button (or presses the key, with the focus given), lets every
// run it starts be stopped at once, waits for the layouts and the settle
// period it causes, and tells what changed.
TFormState Outcome(const TShortcutCase& row, TFocus focus, bool byKey) {
  auto form = CreateMainForm();
  // A preset in bank B shows the bank is read as for a click.
  if (row.Preset) form->bnk->SetDown(row.Preset % 2 == 0);
  EXPECT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled(); }, 5s));
  if (focus == TFocus::Slider) form->S2->Widget()->setFocus(Qt::OtherFocusReason);
  if (focus == TFocus::FormulaButton) form->r3->Widget()->setFocus(Qt::OtherFocusReason);
  if (focus == TFocus::Nothing && QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
  driver::Pump(10);

  form->SetPhase({0.1, 0.2, 0.3, 0.4});
  TSpeedButton* button = ButtonOf(*form, row);
  int clicks = 0;
  driver::THook<TNotifyEvent> count(
      button->OnClick, [&] { ++clicks; }, nullptr);
  bool runStarted = false;
  engine::TPhases phasesAtStart{};
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form->RunDepth() == 0) return;
    if (!runStarted) phasesAtStart = form->Phase();
    runStarted = true;
    form->SpeedButton50Click(nullptr);
  });
  watch.start();
  const int sliderBefore = form->S2->Value();
  if (byKey)
    driver::PostKey(form->Widget(), row.Key, row.Modifiers);
  else
    driver::PostClick(button);
  driver::PumpFor(100ms);
  EXPECT_TRUE(driver::PumpUntil([&] { return form->RunDepth() == 0 && !form->tmr->Enabled(); }, 5s));
  watch.stop();
  if (focus == TFocus::Slider && !row.Preset) {
    EXPECT_EQ(form->S2->Value(), sliderBefore) << "the slider moved";
  }
  return TFormState{form->bnk->Down(),   form->ff->Down(),   form->sbPts->Down(),    form->cg->Down(),
                    form->cn->Down(),    form->cb->Down(),   form->Lbl->Caption(),   form->S1->Value(),
                    form->S2->Value(),   form->s3->Value(),  form->S4->Value(),      form->SelectedFormula(),
                    form->PanelColor(),  phasesAtStart,      clicks,                 runStarted};
}

const TShortcutCase kShortcutCases[] = {
    {"F5Play",            Qt::Key_F5, Qt::NoModifier,      &TMainForm::play,  0},
    {"Digit1Preset1",     Qt::Key_1,  Qt::NoModifier,      nullptr,           1},
    {"Digit7Preset7",     Qt::Key_7,  Qt::NoModifier,      nullptr,           7},
    {"Digit0Preset10",    Qt::Key_0,  Qt::NoModifier,      nullptr,           10},
    {"Alt1Preset11",      Qt::Key_1,  Qt::AltModifier,     nullptr,           11},
    {"Alt3Preset13",      Qt::Key_3,  Qt::AltModifier,     nullptr,           13},
    {"Alt0Preset20",      Qt::Key_0,  Qt::AltModifier,     nullptr,           20},
    {"DPreset21",         Qt::Key_D,  Qt::NoModifier,      nullptr,           21},
    {"BBank",             Qt::Key_B,  Qt::NoModifier,      &TMainForm::bnk,   0},
    {"FFlicker",          Qt::Key_F,  Qt::NoModifier,      &TMainForm::ff,    0},
    {"PPoints",           Qt::Key_P,  Qt::NoModifier,      &TMainForm::sbPts, 0},
    {"Ctrl1Scheme1",      Qt::Key_1,  Qt::ControlModifier, &TMainForm::cg,    0},
    {"Ctrl2Scheme2",      Qt::Key_2,  Qt::ControlModifier, &TMainForm::cn,    0},
    {"Ctrl3Scheme3",      Qt::Key_3,  Qt::ControlModifier, &TMainForm::cb,    0},
};

// Where the focus is when the key comes.
struct TFocusCase {
  const char* Name;
  TFocus Focus;
};
constexpr TFocusCase kFocusCases[] = {
    {"SliderFocused", TFocus::Slider},
    {"FormulaButtonFocused", TFocus::FormulaButton},
    {"NothingFocused", TFocus::Nothing},
};

class Shortcut : public ::testing::TestWithParam<std::tuple<TShortcutCase, TFocusCase>> {};

TEST_P(Shortcut, DoesWhatAClickOnItsButtonDoes) {
  const auto& [row, focus] = GetParam();
  const TFormState clicked = Outcome(row, focus.Focus, false);
  const TFormState pressed = Outcome(row, focus.Focus, true);
  EXPECT_EQ(clicked.Clicks, 1);
  EXPECT_EQ(pressed, clicked);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shortcut,
                         ::testing::Combine(::testing::ValuesIn(kShortcutCases), ::testing::ValuesIn(kFocusCases)),
                         testing_support::RowName());

// The keys a focused control uses reach it, and none of them does anything else.
struct TControlKeyCase {
  const char* Name;
  int Key;
  bool Slider;   // S2 (0..1000, at 768 after start-up) focused, else the formula button r3
  int Expected;  // S2's value, or the selected formula afterwards
};

const TControlKeyCase kControlKeyCases[] = {
    {"SliderRight",      Qt::Key_Right,    true,  769},
    {"SliderLeft",       Qt::Key_Left,     true,  767},
    {"SliderHome",       Qt::Key_Home,     true,  0},
    {"SliderEnd",        Qt::Key_End,      true,  1000},
    {"SliderPageUp",     Qt::Key_PageUp,   true,  -1},
    {"SliderPageDown",   Qt::Key_PageDown, true,  -1},
    {"FormulaDown",      Qt::Key_Down,     false, 4},
    {"FormulaUp",        Qt::Key_Up,       false, 2},
};

class ControlKey : public ::testing::TestWithParam<TControlKeyCase> {};

TEST_P(ControlKey, ReachesTheFocusedControlAndNothingElse) {
  const TControlKeyCase& row = GetParam();
  auto form = CreateMainForm();
  TControl* control = row.Slider ? static_cast<TControl*>(form->S2) : form->r3;
  control->Widget()->setFocus(Qt::OtherFocusReason);
  driver::Pump(10);
  const int before = row.Slider ? form->S2->Value() : form->SelectedFormula();
  const std::string preset = form->Lbl->Caption();
  bool runStarted = false;
  driver::RunStopper stopper(form.get(), 1ms);
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] { runStarted = runStarted || form->RunDepth() > 0; });
  watch.start();
  driver::PostKey(form->Widget(), row.Key);
  driver::PumpFor(100ms);
  const int after = row.Slider ? form->S2->Value() : form->SelectedFormula();
  if (row.Expected >= 0) {
    EXPECT_EQ(after, row.Expected);
  } else {
    EXPECT_NE(after, before) << "a page step moves the slider";
  }
  EXPECT_FALSE(runStarted);
  EXPECT_EQ(form->Lbl->Caption(), preset);
  EXPECT_FALSE(form->bnk->Down() || form->ff->Down() || form->sbPts->Down());
  EXPECT_TRUE(form->cb->Down());
}

INSTANTIATE_TEST_SUITE_P(Keys, ControlKey, ::testing::ValuesIn(kControlKeyCases), testing_support::RowName());

// F11 during a run: full screen, the run stops, and once the size has settled
// the drawing area is rebuilt at the new size; F11 again gives the old size back.
TEST(FullScreen, F11TogglesWithTheUsualResizeRules) {
  auto form = CreateMainForm();
  form->Widget()->showNormal();
  form->SetClientSize(900, 650);
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled() && form->pb->Width() == 900 - 316; }, 5s));
  const QSize screen = form->Widget()->screen()->geometry().size();
  ASSERT_NE(screen, QSize(900, 650));

  driver::FallbackStop fallback(form.get(), 10s);
  driver::QueueAfter(50ms, [&] { driver::PostKey(form->Widget(), Qt::Key_F11); });
  form->playClick(nullptr);
  EXPECT_FALSE(fallback.Fired()) << "full screen did not stop the run";
  ASSERT_TRUE(driver::PumpUntil([&] { return form->FullScreen() && form->ClientWidth() == screen.width(); }, 5s));
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled(); }, 5s));
  EXPECT_EQ(form->pb->Width(), screen.width() - 316);
  EXPECT_EQ(form->pb->Height(), screen.height() - 76);
  EXPECT_EQ(form->Buffer()->Width(), form->pb->Width() - 19);

  driver::PostKey(form->Widget(), Qt::Key_F11);
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->FullScreen() && form->ClientWidth() == 900; }, 5s));
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled(); }, 5s));
  EXPECT_EQ(form->ClientHeight(), 650);
  EXPECT_EQ(form->pb->Width(), 900 - 316);
}

// The keys are told to assistive technology, one line per row of the help's
// keys, the keys that stand for buttons among them.
TEST(ShortcutHelp, TheDrawingAreaDescribesEveryKey) {
  auto form = CreateMainForm(false);
  const std::string description = form->pb->Widget()->accessibleDescription().toStdString();
  for (const help::TEntry& entry : help::KeysAndMouse()) {
    EXPECT_NE(description.find("\n  " + std::string(entry.Input) + "  "), std::string::npos) << entry.Input;
    EXPECT_NE(description.find(std::string(entry.Text) + "\n"), std::string::npos) << entry.Text;
  }
  for (const char* key : {"F5", "Ctrl+S", "Ctrl+C", "Ctrl+Shift+S", "F11", "Ctrl+Q"})
    EXPECT_NE(description.find("\n  " + std::string(key) + " "), std::string::npos) << key;
}

}  // namespace
