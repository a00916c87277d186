// TForm: the order of its events (create, show, activate, resize), resizes
// from code and from the window system, key preview and closing.
//
// No form here is the application's main form: closing that one ends the
// program for good (see main_form_close_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QScreen>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Panel.h"
#include "platform/RxSlider.h"
#include "platform/Timer.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A stored form as the program has them: its constructor ends with Loaded(),
// which runs OnCreate and shows the window. Its events go into `trace`.
class TracedForm : public TForm {
 public:
  TracedForm(TComponent* owner, std::vector<std::string>& trace, TWindowState state = TWindowState::wsNormal)
      : TForm(owner), FTrace(trace) {
    SetClientSize(300, 200);
    SetWindowState(state);
    OnCreate = [this](TObject* sender) {
      EXPECT_EQ(sender, this);
      FTrace.push_back(Widget()->isVisible() ? "create (shown)" : "create");
    };
    OnActivate = [this](TObject*) { FTrace.push_back("activate"); };
    OnResize = [this](TObject*) {
      FTrace.push_back("resize " + std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight()));
    };
    Loaded();
  }

 private:
  std::vector<std::string>& FTrace;
};

long Count(const std::vector<std::string>& trace, const std::string& entry) {
  return std::count(trace.begin(), trace.end(), entry);
}

}  // namespace

TEST(FormEvents, OnCreateRunsBeforeTheWindowIsShown) {
  std::vector<std::string> trace;
  TracedForm form(Application, trace);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "create");
  EXPECT_TRUE(form.Widget()->isVisible());
}

TEST(FormEvents, OnActivateFiresOnlyOnTheFirstActivation) {
  std::vector<std::string> trace;
  TracedForm form(Application, trace);
  ASSERT_TRUE(driver::PumpUntil([&] { return form.Active(); }));
  EXPECT_EQ(Count(trace, "activate"), 1);

  // Another window takes the activation, then the form gets it back.
  std::vector<std::string> otherTrace;
  TracedForm other(Application, otherTrace);
  ASSERT_TRUE(driver::PumpUntil([&] { return other.Active() && !form.Active(); }));
  form.Widget()->activateWindow();
  ASSERT_TRUE(driver::PumpUntil([&] { return form.Active() && !other.Active(); }));
  driver::Pump(3);
  EXPECT_EQ(Count(trace, "activate"), 1);
  EXPECT_EQ(Count(otherTrace, "activate"), 1);
}

// The window is activated before it is laid out at the size it was shown at,
// so that first layout sees what the activation set up.
TEST(FormEvents, MaximisedFormIsActivatedThenLaidOutAtTheScreenSize) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  ASSERT_GT(screen.width(), 300);
  std::vector<std::string> trace;
  TracedForm form(Application, trace, TWindowState::wsMaximized);
  // The outer size, frame included, is the screen's.
  ASSERT_TRUE(driver::PumpUntil([&] { return form.Width() == screen.width() && form.Height() == screen.height(); }));
  const QWidget* window = form.Widget();
  const QSize frame = window->frameGeometry().size() - window->size();
  EXPECT_EQ(form.ClientWidth(), screen.width() - frame.width());
  EXPECT_EQ(form.ClientHeight(), screen.height() - frame.height());
  EXPECT_EQ(form.WindowState(), TWindowState::wsMaximized);
  const std::string maximised = "resize " + std::to_string(form.ClientWidth()) + "x" + std::to_string(form.ClientHeight());
  const auto activation = std::find(trace.begin(), trace.end(), "activate");
  const auto layout = std::find(trace.begin(), trace.end(), maximised);
  ASSERT_NE(layout, trace.end());
  EXPECT_LT(activation, layout);
}

namespace {

// While alive, the window system's activations never reach a form: as on a
// Wayland compositor without an input seat, or with focus-stealing prevention.
class ActivationWithheld : public QObject {
 public:
  ActivationWithheld() { qApp->installEventFilter(this); }
  ~ActivationWithheld() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

// Records the timer's ticks into the same trace as the form's events.
struct TracedTimer {
  TracedTimer(std::vector<std::string>& trace, int interval) : timer(Application) {
    timer.SetInterval(interval);
    timer.OnTimer = [&trace](TObject*) { trace.push_back("tick"); };
  }
  TTimer timer;
};

std::string MaximisedResize(const TForm& form) {
  return "resize " + std::to_string(form.ClientWidth()) + "x" + std::to_string(form.ClientHeight());
}

}  // namespace

// Where the window system never activates the window, its showing counts as
// the activation, once, and the shown size is laid out after it; a timer due
// long before that waits for both.
TEST(FormStartUp, WithoutActivationTheShowingCountsAsActivationBeforeLayoutAndTicks) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  ActivationWithheld withheld;
  std::vector<std::string> trace;
  TracedTimer ticker(trace, 10);  // due well before the start-up's wait is over
  TracedForm form(Application, trace, TWindowState::wsMaximized);
  ASSERT_TRUE(driver::PumpUntil([&] { return Count(trace, "tick") >= 3; }));
  ticker.timer.SetEnabled(false);
  driver::Pump(3);

  const std::vector<std::string> start(trace.begin(), trace.begin() + 4);
  const std::vector<std::string> expected = {"create", "activate", MaximisedResize(form), "tick"};
  EXPECT_EQ(start, expected);
  EXPECT_EQ(Count(trace, "activate"), 1);
  EXPECT_EQ(form.Width(), screen.width());
}

// The window system's own activation ends the start-up as soon as it comes,
// and a second one does not activate again.
TEST(FormStartUp, TicksWaitForTheActivationAndTheLayoutAtTheShownSize) {
  std::vector<std::string> trace;
  TracedTimer ticker(trace, 1);
  TracedForm form(Application, trace, TWindowState::wsMaximized);
  ASSERT_TRUE(driver::PumpUntil([&] { return Count(trace, "tick") >= 1; }));
  ticker.timer.SetEnabled(false);
  const std::vector<std::string> expected = {"create", "activate", MaximisedResize(form), "tick"};
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4), expected);
}

// A timer restarted while it waited starts a fresh countdown; one switched
// off meanwhile does not tick at all.
TEST(FormStartUp, ATimerChangedDuringStartUpKeepsToItsNewSetting) {
  ActivationWithheld withheld;
  std::vector<std::string> trace;
  TracedTimer restarted(trace, 5);
  std::vector<std::string> offTrace;
  TracedTimer switchedOff(offTrace, 5);
  TracedForm form(Application, trace, TWindowState::wsNormal);
  form.OnActivate = [&](TObject*) {
    trace.push_back("activate");
    restarted.timer.SetInterval(300);  // as the layout does at its end
    switchedOff.timer.SetEnabled(false);
  };
  QElapsedTimer sinceActivation;
  ASSERT_TRUE(driver::PumpUntil([&] {
    if (Count(trace, "activate") == 1 && !sinceActivation.isValid()) sinceActivation.start();
    return Count(trace, "tick") >= 1;
  }));
  EXPECT_GE(sinceActivation.elapsed(), 290) << "the tick came from the fresh 300 ms countdown";
  restarted.timer.SetEnabled(false);
  driver::Pump(3);
  EXPECT_TRUE(offTrace.empty());
}

// A size change that comes while OnActivate's handler pumps is laid out
// there and then, nested in the handler.
TEST(FormStartUp, AResizeDuringTheActivationHandlersPumpIsHandledInsideIt) {
  std::vector<std::string> trace;
  std::unique_ptr<TracedForm> form;
  bool inActivation = false;
  auto onActivate = [&](TObject*) {
    inActivation = true;
    trace.push_back("activate begins");
    form->Widget()->resize(350, 250);
    driver::PumpUntil([&] { return Count(trace, "resize 350x250 inside") > 0; }, 2s);
    trace.push_back("activate ends");
    inActivation = false;
  };
  std::vector<std::string> construction;
  form = std::make_unique<TracedForm>(Application, construction);
  form->OnActivate = onActivate;
  form->OnResize = [&](TObject*) {
    trace.push_back("resize " + std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()) +
                    (inActivation ? " inside" : " after"));
  };
  ASSERT_TRUE(driver::PumpUntil([&] { return Count(trace, "activate ends") == 1; }));
  driver::Pump(3);
  const std::vector<std::string> expected = {"activate begins", "resize 350x250 inside", "activate ends"};
  EXPECT_EQ(trace, expected);
}

namespace {

// A shown, active form with a 20-pixel top panel and a client panel docked.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(new TForm(Application));
    form->SetClientSize(300, 200);
    top = new TPanel(form.get(), form.get());
    top->SetHeight(20);
    top->SetAlign(TAlign::alTop);
    client = new TPanel(form.get(), form.get());
    client->SetAlign(TAlign::alClient);
    form->OnResize = [this](TObject* sender) {
      EXPECT_EQ(sender, form.get());
      ++resizes;
      clientSeen = client->BoundsRect();
    };
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }));
    driver::Pump(3);
    resizes = 0;
  }

  std::unique_ptr<TForm> form;
  TPanel* top = nullptr;
  TPanel* client = nullptr;
  int resizes = 0;
  TRect clientSeen;
};

}  // namespace

TEST_F(FormTest, OnResizeComesWithTheChildrenAlreadyDocked) {
  struct Case {
    const char* Name;
    bool FromWindowSystem;
    int Width, Height;
  };
  const Case cases[] = {
      {"FromCode", false, 320, 240},
      {"FromTheWindowSystem", true, 360, 260},
      {"FromCodeSmaller", false, 200, 100},
      {"FromTheWindowSystemSmaller", true, 150, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    resizes = 0;
    if (c.FromWindowSystem) {
      form->Widget()->resize(c.Width, c.Height);
      ASSERT_TRUE(driver::PumpUntil([&] { return resizes > 0; }));
    } else {
      form->SetClientSize(c.Width, c.Height);
      EXPECT_EQ(resizes, 1);  // at once, in the call
    }
    EXPECT_EQ(form->ClientWidth(), c.Width);
    EXPECT_EQ(form->ClientHeight(), c.Height);
    EXPECT_EQ(clientSeen, Rect(0, 20, c.Width, c.Height));
    // The window system's later report of the same size changes nothing.
    const int resizesSoFar = resizes;
    driver::Pump(3);
    EXPECT_EQ(resizes, resizesSoFar);
  }
}

TEST_F(FormTest, SetWidthResizesAtOnce) {
  struct Case {
    const char* Name;
    int Delta;
    int ExpectedResizes;
  };
  const Case cases[] = {{"Narrower", -40, 1}, {"Wider", +60, 1}, {"SameWidth", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int outer = form->Width();
    const int inner = form->ClientWidth();
    resizes = 0;
    form->SetWidth(outer + c.Delta);
    EXPECT_EQ(resizes, c.ExpectedResizes);
    EXPECT_EQ(form->Width(), outer + c.Delta);
    EXPECT_EQ(form->ClientWidth(), inner + c.Delta);
    EXPECT_EQ(clientSeen.Width(), inner + c.Delta);
    driver::Pump(3);
    EXPECT_EQ(resizes, c.ExpectedResizes);
  }
}

TEST_F(FormTest, SetWidthInsideOnResizeResizesNested) {
  std::vector<std::string> trace;
  int depth = 0;
  form->OnResize = [&](TObject*) {
    ++depth;
    trace.push_back("begin " + std::to_string(form->ClientWidth()) + " at depth " + std::to_string(depth));
    if (depth == 1 && form->ClientWidth() == 250) form->SetWidth(form->Width() - 30);
    trace.push_back("end " + std::to_string(form->ClientWidth()));
    --depth;
  };
  form->SetWidth(form->Width() - 50);
  const std::vector<std::string> expected = {"begin 250 at depth 1", "begin 220 at depth 2", "end 220", "end 220"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(form->ClientWidth(), 220);
  EXPECT_EQ(client->Width(), 220);
}

TEST_F(FormTest, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  auto* slider = new TRxSlider(form.get(), client, TSliderOrientation::soHorizontal);
  slider->SetBounds(10, 10, 200, 24);
  struct Case {
    const char* Name;
    bool KeyPreview;
    bool Swallow;
    int ExpectedPreviews;
    int ExpectedValue;
  };
  const Case cases[] = {
      {"PreviewThenTheSlider", true, false, 1, 51},
      {"PreviewSwallowsTheKey", true, true, 1, 50},
      {"NoPreview", false, false, 0, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    slider->SetValue(50);
    slider->Widget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), slider->Widget());
    int previews = 0;
    int valueSeen = -1;
    std::uint16_t keySeen = 0;
    TShiftState shiftSeen = 0xFF;
    form->KeyPreview = c.KeyPreview;
    form->OnKeyDown = [&](TObject* sender, std::uint16_t& key, TShiftState shift) {
      EXPECT_EQ(sender, form.get());
      ++previews;
      keySeen = key;
      shiftSeen = shift;
      valueSeen = slider->Value();
      if (c.Swallow) key = 0;
    };
    driver::PostKey(form->Widget(), Qt::Key_Right);
    driver::Pump(2);
    EXPECT_EQ(previews, c.ExpectedPreviews);
    if (c.ExpectedPreviews > 0) {
      EXPECT_EQ(keySeen, VK_RIGHT);
      EXPECT_EQ(shiftSeen, 0);
      EXPECT_EQ(valueSeen, 50);  // the slider has not had it yet
    }
    EXPECT_EQ(slider->Value(), c.ExpectedValue);
  }
  form->OnKeyDown = nullptr;
}

TEST_F(FormTest, KeyPreviewReportsShiftState) {
  struct Case {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::uint16_t ExpectedKey;
    TShiftState ExpectedShift;
  };
  const Case cases[] = {
      {"LetterAlone", Qt::Key_A, Qt::NoModifier, 'A', 0},
      {"ShiftDigit", Qt::Key_5, Qt::ShiftModifier, '5', ssShift},
      {"CtrlEscape", Qt::Key_Escape, Qt::ControlModifier, VK_ESCAPE, ssCtrl},
      {"AltShiftSpace", Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier, VK_SPACE, TShiftState(ssAlt | ssShift)},
  };
  form->KeyPreview = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<std::uint16_t, TShiftState>> seen;
    form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) { seen.emplace_back(key, shift); };
    driver::PostKey(form->Widget(), c.Key, c.Modifiers);
    driver::Pump(2);
    const std::vector<std::pair<std::uint16_t, TShiftState>> expected = {{c.ExpectedKey, c.ExpectedShift}};
    EXPECT_EQ(seen, expected);
  }
  form->OnKeyDown = nullptr;
}

// The keys with a virtual key, each with the code the form sees; every other
// key Qt names (its special keys from 0x01000000 on, Latin-1 symbols) reaches
// no key handler of the form, with or without modifiers, so none can stand in
// for a shortcut's letter, digit or function key.
TEST_F(FormTest, KeyPreviewSeesOnlyKeysWithAVirtualKey) {
  std::map<int, std::uint16_t> mapped = {
      {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Space, VK_SPACE},     {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},     {Qt::Key_Tab, VK_TAB},
      {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Equal, VK_OEM_PLUS},
      {Qt::Key_Minus, VK_OEM_MINUS},
  };
  for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) mapped[key] = std::uint16_t(key);
  for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) mapped[key] = std::uint16_t(key);
  for (int f = 0; f < 24; ++f) mapped[Qt::Key_F1 + f] = std::uint16_t(VK_F1 + f);
  ASSERT_EQ(mapped.at(Qt::Key_F5), VK_F5);
  ASSERT_EQ(mapped.at(Qt::Key_F11), VK_F11);

  form->KeyPreview = true;
  std::vector<std::uint16_t> seen;
  form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back(key); };
  const Qt::KeyboardModifiers modifierSets[] = {Qt::NoModifier, Qt::ControlModifier,
                                                Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier};
  const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
  int unmappedCount = 0;
  for (int i = 0; i < keys.keyCount(); ++i) {
    const int key = keys.value(i);
    const auto found = mapped.find(key);
    if (found == mapped.end()) ++unmappedCount;
    SCOPED_TRACE(keys.key(i));
    for (const Qt::KeyboardModifiers modifiers : modifierSets) {
      seen.clear();
      driver::PostKey(form->Widget(), key, modifiers);
      driver::Pump(2);
      if (found == mapped.end())
        EXPECT_TRUE(seen.empty()) << "seen as " << seen.front();
      else
        EXPECT_EQ(seen, std::vector<std::uint16_t>{found->second});
    }
  }
  // Qt names several hundred keys; nearly all of them have no virtual key.
  EXPECT_GT(unmappedCount, 300);
  form->OnKeyDown = nullptr;
}

TEST_F(FormTest, CloseAsksOnClose) {
  struct Case {
    const char* Name;
    bool Handler;
    TCloseAction Action;
    bool StaysOpen;
  };
  const Case cases[] = {
      {"NoneKeepsTheWindowOpen", true, TCloseAction::caNone, true},
      {"HideCloses", true, TCloseAction::caHide, false},
      {"NoHandlerCloses", false, TCloseAction::caHide, false},
  };
  ASSERT_NE(Application->MainForm(), form.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Widget()->isVisible(); }));
    int closes = 0;
    form->OnClose = nullptr;
    if (c.Handler) {
      form->OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, form.get());
        EXPECT_EQ(action, TCloseAction::caHide);  // what a form does unless told otherwise
        ++closes;
        action = c.Action;
      };
    }
    form->Close();
    driver::Pump(2);
    EXPECT_EQ(closes, c.Handler ? 1 : 0);
    EXPECT_EQ(form->Widget()->isVisible(), c.StaysOpen);
    EXPECT_FALSE(Application->Terminated());
  }
}
