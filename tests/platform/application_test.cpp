// TApplication: what one pass of ProcessMessages delivers, handlers nested
// through it, the error report of a failing handler, and the one sentence
// where the display goes away.
#include <QCoreApplication>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"
#include "platform/SpeedButton.h"
#include "platform/Timer.h"
#include "raster/OutOfMemory.h"

using namespace platform;

namespace {

// A top-level widget that counts what reaches it.
class CountingWidget : public QWidget {
 public:
  int paints = 0;
  int customEvents = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
  void customEvent(QEvent*) override { ++customEvents; }
};

class ProcessMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget.resize(100, 80);
    widget.show();
    ASSERT_TRUE(driver::PumpUntil([&] { return widget.paints > 0; }));
    driver::Pump(3);  // nothing left over from showing it
  }
  CountingWidget widget;
};

}  // namespace

TEST_F(ProcessMessagesTest, OnePassDeliversEverythingPending) {
  struct Case {
    const char* Name;
    std::function<void(CountingWidget&, bool& timerFired)> MakePending;
    std::function<bool(const CountingWidget&, bool timerFired)> Delivered;
  };
  const Case cases[] = {
      {"PostedEvent",
       [](CountingWidget& widget, bool&) { QCoreApplication::postEvent(&widget, new QEvent(QEvent::User)); },
       [](const CountingWidget& widget, bool) { return widget.customEvents == 1; }},
      {"QueuedCall", [](CountingWidget& widget, bool&) { driver::Queue([&widget] { widget.customEvents = 1; }); },
       [](const CountingWidget& widget, bool) { return widget.customEvents == 1; }},
      {"DueTimer",
       [](CountingWidget& widget, bool& timerFired) {
         QTimer::singleShot(5, &widget, [&timerFired] { timerFired = true; });
         QThread::msleep(30);  // due now
       },
       [](const CountingWidget&, bool timerFired) { return timerFired; }},
      {"PendingPaint", [](CountingWidget& widget, bool&) { widget.update(); },
       [](const CountingWidget& widget, bool) { return widget.paints == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    widget.paints = 0;
    widget.customEvents = 0;
    bool timerFired = false;
    c.MakePending(widget, timerFired);
    EXPECT_FALSE(c.Delivered(widget, timerFired));
    Application->ProcessMessages();
    EXPECT_TRUE(c.Delivered(widget, timerFired));
  }
}

TEST_F(ProcessMessagesTest, DoesNotWaitForWhatIsNotDueYet) {
  bool fired = false;
  QTimer::singleShot(3000, &widget, [&fired] { fired = true; });
  // A pass that waited for more events would sleep until this timer is due.
  for (int pass = 0; pass < 20; ++pass) Application->ProcessMessages();
  EXPECT_FALSE(fired);
}

// Each handler pumps until the next one has run: they nest, three deep, and
// each goes on after the pump with what the inner ones left.
TEST(ProcessMessages, HandlersNestThroughThePump) {
  std::vector<std::string> trace;
  int depth = 0;
  int innerResult = 0;
  auto enter = [&](const std::string& name) {
    ++depth;
    trace.push_back(name + " begins at depth " + std::to_string(depth));
  };
  auto leave = [&](const std::string& name) {
    trace.push_back(name + " ends");
    --depth;
  };
  bool secondRan = false;
  bool thirdRan = false;
  driver::Queue([&] {
    enter("first");
    EXPECT_TRUE(driver::PumpUntil([&] { return secondRan; }));
    EXPECT_EQ(innerResult, 3);  // left by the third, nested in the second
    leave("first");
  });
  driver::Queue([&] {
    enter("second");
    secondRan = true;
    EXPECT_TRUE(driver::PumpUntil([&] { return thirdRan; }));
    leave("second");
  });
  driver::Queue([&] {
    enter("third");
    thirdRan = true;
    innerResult = 3;
    leave("third");
  });
  ASSERT_TRUE(driver::PumpUntil([&] { return thirdRan && depth == 0; }));
  const std::vector<std::string> expected = {
      "first begins at depth 1", "second begins at depth 2", "third begins at depth 3",
      "third ends",              "second ends",              "first ends",
  };
  EXPECT_EQ(trace, expected);
}

namespace {

// A shown window with one speed button whose OnClick is set by the test.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(new TForm(Application));
    form->SetClientSize(200, 100);
    button = new TSpeedButton(form.get(), form.get());
    button->SetBounds(10, 10, 60, 25);
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }));
  }

  void Click() {
    driver::PostClick(button);
    driver::Pump(2);
  }

  std::unique_ptr<TForm> form;
  TSpeedButton* button = nullptr;
};

}  // namespace

TEST_F(DispatchTest, AFailingHandlerIsReportedAndTheProgramGoesOn) {
  struct Case {
    const char* Name;
    std::function<void()> Fail;
    std::string ExpectedReport;
  };
  const Case cases[] = {
      {"StandardError", [] { throw std::runtime_error("boom"); }, "boom"},
      {"InvalidCast", [] { throw EInvalidCast(); }, "Invalid class typecast"},
      {"NotAnException", [] { throw 42; }, "Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    driver::ErrorReports reports;
    int clicks = 0;
    button->OnClick = [&](TObject*) {
      ++clicks;
      if (clicks == 1) c.Fail();
    };
    Click();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{c.ExpectedReport});
    Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(reports.Messages().size(), 1u);
  }
}

// Without an application object (before the program makes it, or once it is
// gone) what Qt delivers reaches no handler: a click and a timer's tick are
// dropped, and the handlers run again once there is one.
TEST_F(DispatchTest, WithoutAnApplicationObjectNothingReachesAHandler) {
  int clicks = 0;
  int ticks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  TApplication* const application = std::exchange(Application, nullptr);
  driver::PostClick(button);
  // The layer's pump needs the application object; Qt's own runs without it.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 50) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Application = application;
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ticks, 0);
  Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(driver::PumpUntil([&] { return ticks > 0; }));
}

// Without a handler for reports, the standard report is a message box with
// the error's text; closing it lets the program go on.
TEST_F(DispatchTest, WithoutOnExceptionAMessageBoxShowsTheError) {
  // The test entry takes every report to fail the test; here the layer's own
  // standard report is the subject, so the entry's handler steps aside.
  struct TWithoutHandler {
    std::function<void(const std::string&)> Saved = std::exchange(Application->OnException, nullptr);
    ~TWithoutHandler() { Application->OnException = std::move(Saved); }
  } withoutHandler;
  ASSERT_FALSE(Application->OnException);
  // Looks for the box from inside its own modal loop, then closes it.
  std::string boxText;
  std::string boxTitle;
  QTimer boxWatcher;
  boxWatcher.setInterval(20);
  QObject::connect(&boxWatcher, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      boxText = box->text().toStdString();
      boxTitle = box->windowTitle().toStdString();
      boxWatcher.stop();
      if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
      else
        box->done(0);
      return;
    }
  });
  boxWatcher.start();
  int clicks = 0;
  button->OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw std::runtime_error("boom");
  };
  driver::PostClick(button);
  ASSERT_TRUE(driver::PumpUntil([&] { return !boxText.empty(); }));
  EXPECT_NE(boxText.find("boom"), std::string::npos) << boxText;
  EXPECT_EQ(boxTitle, Application->Title);
  Click();
  EXPECT_EQ(clicks, 2);
}

// A picture that cannot be made is reported once for each size the drawing
// area is asked to take: the program asks for its pictures again at that size
// by itself, and the same words again would tell the user nothing. A copy
// that cannot be made is reported every time. Steps in order, each with the
// reports counted after it.
TEST_F(DispatchTest, APictureShortageIsReportedOnceForEachSizeOfTheDrawingArea) {
  auto* paintBox = new TPaintBox(form.get(), form.get());
  paintBox->SetBounds(80, 10, 100, 80);
  struct Step {
    const char* Name;
    std::function<void()> Act;
    std::size_t Reports;
  };
  const auto failing = [&](std::function<void()> fail) {
    return [&, fail] {
      button->OnClick = [fail](TObject*) { fail(); };
      Click();
    };
  };
  const auto drawingArea = [] { throw EOutOfMemory("drawing area", 9000, 7000); };
  const auto offScreen = [] { throw EOutOfMemory("off-screen picture", 8980, 6980); };
  const auto copy = [] { throw EOutOfMemory::ForCopy("drawing area", "to put on the clipboard", 100, 80); };
  const auto ask = [&](int width) { return [&, width] { paintBox->SetWidth(width); }; };
  const Step steps[] = {
      {"DrawingArea", failing(drawingArea), 1},
      {"DrawingAreaAgain", failing(drawingArea), 1},
      {"OffScreenPicture", failing(offScreen), 2},
      {"OffScreenPictureAgain", failing(offScreen), 2},
      {"Copy", failing(copy), 3},
      {"CopyAgain", failing(copy), 4},
      {"AnotherSize", ask(120), 4},
      {"DrawingAreaAtIt", failing(drawingArea), 5},
      {"OffScreenPictureAtIt", failing(offScreen), 6},
      {"TheSameSizeOnceMore", ask(120), 6},
      {"DrawingAreaStill", failing(drawingArea), 6},
      {"TheFirstSizeAgain", ask(100), 6},
      {"DrawingAreaThere", failing(drawingArea), 7},
  };
  driver::ErrorReports reports;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Act();
    EXPECT_EQ(reports.Messages().size(), step.Reports);
  }
}

// Where the display goes away, Qt's threads that notice it at the same moment
// (with Wayland: the main thread and an event thread) each say so, and the
// process ends after the first has: the program says it once, and ends at
// once with exit code 1. Each of Qt's sentences for a lost display, said by
// four threads at the same moment; a process that got past them would end
// with code 2.
TEST(LostDisplay, SaidOnceByManyThreadsAtOnceAndTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const sentences[] = {
      "The Wayland connection broke. Did the Wayland compositor die?",
      "The Wayland connection experienced a fatal error: Broken pipe",
      "The X11 connection broke (error 1). Did the X11 server die?",
  };
  const std::string said = ::testing::TempDir() + "ag-lost-display-said.txt";
  for (const char* sentence : sentences) {
    SCOPED_TRACE(sentence);
    std::remove(said.c_str());
    EXPECT_EXIT(
        {
          const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          dup2(file, STDERR_FILENO);
          constexpr int kThreads = 4;
          std::latch ready(kThreads);
          std::vector<std::thread> threads;
          for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
              ready.arrive_and_wait();
              qWarning("%s", sentence);
            });
          }
          for (std::thread& thread : threads) thread.join();
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream file(said);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{sentence});
  }
  std::remove(said.c_str());
}
