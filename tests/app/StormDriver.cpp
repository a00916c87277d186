/*
 * Posts a reproducible stream of random input to the main window and records how deeply the
 * program nests under it. Start sets the clock and the stack base; from then on each timer tick
 * samples the depths, works out how many events are owed and has Fire post them. The random draws
 * go through Uniform, which also feeds the digest, so the order of draws is part of what a seed
 * means. The form must outlive the storm and the events it has queued. A separate watchdog thread
 * aborts the process when the work around it hangs.
 */
#include "StormDriver.h"

#include <sys/resource.h>

#include <QEvent>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"
#include "presets/PresetBanks.h"

using namespace platform;

namespace storm {

using driver::PostClickAt;
using driver::PostKey;
using driver::PostMouse;

std::uint32_t SeedFromEnvironment(std::uint32_t fallback) {
  const char* text = std::getenv("AG_STORM_SEED");
  if (!text || !*text) return fallback;
  // Text that is not a number reads as 0 and gives seed 0, not the fallback.
  return std::uint32_t(std::strtoul(text, nullptr, 10));
}

long EventsFromEnvironment(long fallback) {
  const char* text = std::getenv("AG_STORM_EVENTS");
  if (!text || !*text) return fallback;
  const long events = std::strtol(text, nullptr, 10);
  // Zero, negative and unreadable values all give the fallback, so the variable cannot ask for an
  // endless storm.
  return events > 0 ? events : fallback;
}

std::ptrdiff_t StackBytesBelow(const void* base) {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  return static_cast<const char*>(base) - here;
}

std::ptrdiff_t StackBudget() {
  rlimit limit{};
  // A failed query is treated like an unbounded limit. Otherwise the limit is in bytes, so 8 MiB
  // gives a budget of 4 MiB.
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::ptrdiff_t(4) << 20;
  return std::ptrdiff_t(limit.rlim_cur / 2);
}

// Both limits are raised to at least 1. Tick clamps between 1 and FMaxBurst, and std::clamp is
// undefined when its upper bound is below its lower one.
TStorm::TStorm(TMainForm* form, std::uint32_t seed, int periodMilliseconds, int eventsPerSecond, int maxBurst)
    : FForm(form), FRandom(seed), FEventsPerSecond(std::max(1, eventsPerSecond)), FMaxBurst(std::max(1, maxBurst)) {
  FTimer.setInterval(periodMilliseconds);
  FTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

TStorm::~TStorm() { FTimer.stop(); }

void TStorm::Start(long events) {
  // Kept only as an address to measure from, since this frame is gone once Start returns. Start
  // has to be called outside the pumps whose stack use is to be measured.
  FStackBase = __builtin_frame_address(0);
  FEventsToPost = std::max(0L, events);
  FStarted = std::chrono::steady_clock::now();
  FTimer.start();
}

void TStorm::Stop() {
  // A second call changes nothing, so Seconds keeps the time at which the storm really stopped.
  if (!FTimer.isActive()) return;
  FTimer.stop();
  FStats.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStarted).count();
}

int TStorm::Uniform(int low, int high) {
  // The standard fixes the output of mt19937 but not the algorithm of this distribution, so a seed
  // repeats its storm only with the same standard library.
  const int value = std::uniform_int_distribution<int>(low, high)(FRandom);
  // FNV-1a over the value's four bytes.
  auto bits = std::uint32_t(value);
  // Taking the low byte first by shifting makes the digest independent of the machine's byte
  // order.
  for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
    FStats.Digest ^= bits & 0xffu;
    FStats.Digest *= 0x100000001b3u;
  }
  return value;
}

int TStorm::Along(int length, int overshoot) {
  constexpr int kSteps = 1 << 16;
  const long step = Uniform(0, kSteps);
  // Length 184 with overshoot 10 gives a span of 183 + 20 = 203. Step 0 then lands at -10, step
  // 32768 at 101 - 10 = 91 and step 65536 at 193, ten past the last pixel.
  const long span = std::max(0, length - 1) + 2L * overshoot;
  return int(step * span / kSteps) - overshoot;
}

// Runs inside whatever pump delivered the tick, so it sees the nesting of that moment; a peak
// between two ticks goes unnoticed.
void TStorm::Sample() {
  FStats.MaxRunDepth = std::max(FStats.MaxRunDepth, FForm->RunDepth());
  FStats.MaxLayoutDepth = std::max(FStats.MaxLayoutDepth, FForm->LayoutDepth());
  FStats.MaxTickCount = std::max(FStats.MaxTickCount, FForm->TickCount());
  if (FStackBase) FStats.MaxStackBytes = std::max(FStats.MaxStackBytes, StackBytesBelow(FStackBase));
}

void TStorm::Tick() {
  ++FStats.Ticks;
  Sample();
  if (FEventsToPost > 0 && FStats.Events >= FEventsToPost) {
    // Stopping first means Seconds is already set when OnFinished asks for a report.
    Stop();
    if (OnFinished) OnFinished();
    return;
  }
  const auto elapsed = std::chrono::steady_clock::now() - FStarted;
  // At 600 events per second, 30 are owed after 50 ms; with 10 posted, 20 are due. Whatever
  // exceeds FMaxBurst stays owed and is made up by later ticks.
  const long due = long(std::chrono::duration<double>(elapsed).count() * FEventsPerSecond) - FStats.Events;
  long events = std::clamp(due, 1L, long(FMaxBurst));
  // Trims the last burst so that the total lands exactly on the requested number. This relies on
  // Fire counting one event per call, so every kind must call Count once.
  if (FEventsToPost > 0) events = std::min(events, FEventsToPost - FStats.Events);
  for (long event = 0; event < events; ++event) Fire();
}

// One random event. The weights favour what nests (play and preset clicks,
// resizes) and what ends the nesting (stop, Esc, right clicks), so that the
// storm keeps climbing and falling through the nesting bounds.
void TStorm::Fire() {
  TMainForm* form = FForm;
  QWidget* window = form->Widget();
  enum Kind {
    kPlay, kStop, kPreset, kScheme, kToggle, kRadio, kSliderSet, kSliderDrag, kArrowKey, kOtherKey, kEscape,
    kPbLeft, kPbRight, kPbOther, kResize, kMinimise, kRestore, kMaximise, kKinds
  };
  // The weights follow the order of Kind. A forgotten weight would silently be 0 and its kind
  // never picked, and the assertion below checks only the number of kinds.
  static constexpr int kWeights[kKinds] = {
      // play stop preset scheme toggle radio sliderSet sliderDrag arrow key esc
      10, 5, 10, 3, 4, 4, 6, 5, 5, 3, 2,
      // pbLeft pbRight pbOther resize minimise restore maximise
      5, 4, 3, 4, 1, 1, 1};
  static_assert(kKinds == kEventKinds);
  int total = 0;
  for (int weight : kWeights) total += weight;
  // The weights add up to 76, so pick runs from 0 to 75 and the loop ends before kKinds. A pick of
  // 12 passes play's 10, leaves 2, and falls within stop's 5.
  int pick = Uniform(0, total - 1);
  int kind = 0;
  while (pick >= kWeights[kind]) pick -= kWeights[kind++];

  // Sliders are drawn by index, so reordering this list changes what an existing seed does.
  const std::vector<TRxSlider*> sliders{form->S1,  form->S2,  form->s3,  form->S4, form->sG1,
                                        form->sG2, form->sG3, form->sG4, form->sFP};
  switch (Kind(kind)) {
    case kPlay:
      Count("play click");
      PostClickAt(form->play->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
      break;
    case kStop:
      Count("stop click");
      PostClickAt(form->SpeedButton50->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
      break;
    case kPreset: {
      Count("preset click");
      TSpeedButton* button = driver::PresetButton(form, Uniform(1, presets::kPresetCount));
      PostClickAt(button->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
      break;
    }
    case kScheme: {
      Count("colour-scheme click");
      TSpeedButton* schemes[] = {form->cg, form->cn, form->cb};
      PostClickAt(schemes[Uniform(0, 2)]->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
      break;
    }
    case kToggle: {
      Count("toggle click (bnk, ff, sbPts)");
      TSpeedButton* toggles[] = {form->bnk, form->ff, form->sbPts};
      PostClickAt(toggles[Uniform(0, 2)]->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
      break;
    }
    case kRadio: {
      Count("formula radio click");
      TRadioButton* radios[] = {form->r1, form->r2, form->r3, form->r4, form->r5};
      TRadioButton* radio = radios[Uniform(0, 4)];
      PostClickAt(radio->Widget(), Qt::LeftButton, Qt::NoModifier, 6, radio->Height() / 2);
      break;
    }
    case kSliderSet: {
      // As a drag of the handle would: the widget's value moves, and its
      // change reaches the slider control.
      Count("slider value (queued)");
      TRxSlider* slider = sliders[std::size_t(Uniform(0, int(sliders.size()) - 1))];
      // Draws up to 5 beyond either end; QSlider::setValue brings a value outside the widget's
      // range back to the nearest end.
      const int value = Uniform(slider->MinValue() - 5, slider->MaxValue() + 5);
      // Runs from the event loop, not inside this tick. With the storm as context object, Qt drops
      // the call if the storm is destroyed first.
      QTimer::singleShot(0, this, [slider, value] { static_cast<QSlider*>(slider->Widget())->setValue(value); });
      break;
    }
    case kSliderDrag: {
      Count("slider drag (posted mouse)");
      TRxSlider* slider = sliders[std::size_t(Uniform(0, int(sliders.size()) - 1))];
      QWidget* widget = slider->Widget();
      const bool vertical = slider->Orientation() == TSliderOrientation::soVertical;
      const int length = std::max(1, vertical ? widget->height() : widget->width());
      const int across = (vertical ? widget->width() : widget->height()) / 2;
      // Turns a place along the track into x and y for the slider's orientation, halfway across
      // its width.
      auto at = [&](int along, auto post) { vertical ? post(across, along) : post(along, across); };
      at(Along(length), [&](int x, int y) {
        PostMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, x, y);
      });
      // One to four moves, each up to 10 pixels past the ends, so a drag can leave the slider
      // while the button is held. As Qt reports it, a move has no button of its own, only the held
      // one.
      for (int step = Uniform(1, 4); step > 0; --step)
        at(Along(length, 10), [&](int x, int y) {
          PostMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, x, y);
        });
      at(Along(length), [&](int x, int y) {
        PostMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, x, y);
      });
      break;
    }
    case kArrowKey: {
      Count("arrow key");
      const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
      PostKey(window, keys[Uniform(0, 3)]);
      break;
    }
    case kOtherKey: {
      Count("Tab, paging and space keys");
      const int keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_PageUp, Qt::Key_PageDown,
                          Qt::Key_Home, Qt::Key_End,    Qt::Key_Space,  Qt::Key_Return};
      const int key = keys[Uniform(0, 7)];
      // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the pair is posted
      // together.
      PostKey(window, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      break;
    }
    case kEscape: {
      Count("Esc key");
      const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
      PostKey(window, Qt::Key_Escape, modifiers[Uniform(0, 2)]);
      break;
    }
    case kPbLeft: {
      Count("left click on pb");
      QWidget* pb = form->pb->Widget();
      // Drawn in a statement of its own because C++ leaves the order of evaluating arguments open.
      // Two draws within one call could swap x and y between compilers and break the replay.
      const int x = Along(pb->width());
      PostClickAt(pb, Qt::LeftButton, Qt::NoModifier, x, Along(pb->height()));
      break;
    }
    case kPbRight: {
      Count("right click on pb");
      QWidget* pb = form->pb->Widget();
      const int x = Along(pb->width());
      PostClickAt(pb, Qt::RightButton, Qt::NoModifier, x, Along(pb->height()));
      break;
    }
    case kPbOther: {
      // Presses that do nothing: with a modifier, both buttons, double-clicks, the middle button.
      Count("other press on pb");
      QWidget* pb = form->pb->Widget();
      switch (Uniform(0, 3)) {
        case 0:
          PostClickAt(pb, Uniform(0, 1) ? Qt::RightButton : Qt::LeftButton, Qt::ControlModifier, 5, 5);
          break;
        case 1:
          // The right button goes down with the left one reported as already held, which makes it
          // a press with both buttons.
          PostMouse(pb, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
                    Qt::NoModifier, 5, 5);
          PostMouse(pb, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, 5, 5);
          break;
        case 2: {
          const Qt::MouseButton button = Uniform(0, 1) ? Qt::RightButton : Qt::LeftButton;
          PostClickAt(pb, button, Qt::NoModifier, 5, 5);
          // Completes Qt's sequence for a double-click: press and release, then the double-click
          // event in place of a second press, then its release.
          PostMouse(pb, QEvent::MouseButtonDblClick, button, button, Qt::NoModifier, 5, 5);
          PostMouse(pb, QEvent::MouseButtonRelease, button, Qt::NoButton, Qt::NoModifier, 5, 5);
          break;
        }
        default:
          PostClickAt(pb, Qt::MiddleButton, Qt::NoModifier, 5, 5);
          break;
      }
      break;
    }
    case kResize: {
      Count("resize");
      int width = 0;
      int height = 0;
      // Out of ten draws, one is tiny, one is huge, two stay below 500 in both directions, one is
      // large and five are ordinary sizes.
      switch (Uniform(0, 9)) {
        case 0: width = 50; height = 40; break;
        case 1: width = 4000; height = 3000; break;
        case 2:
        case 3: width = Uniform(50, 499); height = Uniform(40, 499); break;
        case 4: width = Uniform(2000, 4000); height = Uniform(1500, 3000); break;
        default: width = Uniform(500, 2000); height = Uniform(500, 1500); break;
      }
      QTimer::singleShot(0, this, [form, width, height] { driver::ResizeClient(form, width, height); });
      break;
    }
    case kMinimise:
      Count("minimise");
      QTimer::singleShot(0, this, [window] { window->showMinimized(); });
      break;
    case kRestore:
      Count("restore");
      QTimer::singleShot(0, this, [window] { window->showNormal(); });
      break;
    case kMaximise:
      Count("maximise");
      QTimer::singleShot(0, this, [window] { window->showMaximized(); });
      break;
    // Not a kind that can be drawn; the case only completes the switch over the enumeration.
    case kKinds:
      break;
  }
}

std::string TStorm::Report() const {
  std::ostringstream out;
  // Seconds is set by Stop, so a report taken earlier shows 0 s, and the test for zero avoids the
  // division.
  out << FStats.Events << " events in " << FStats.Ticks << " ticks over " << FStats.Seconds << " s ("
      << (FStats.Seconds > 0 ? double(FStats.Events) / FStats.Seconds : 0.0) << " per second), digest " << std::hex
      << FStats.Digest << std::dec << "\n";
  for (const auto& [action, count] : FStats.Actions) out << "  " << count << "  " << action << "\n";
  out << "deepest nesting seen: runs " << FStats.MaxRunDepth << ", layouts " << FStats.MaxLayoutDepth
      << "; stack " << FStats.MaxStackBytes / 1024 << " KiB; settle count at most " << FStats.MaxTickCount;
  return out.str();
}

TWatchdog::TWatchdog(int seconds, std::string what) {
  FThread = std::thread([this, seconds, what = std::move(what)] {
    std::unique_lock<std::mutex> lock(FMutex);
    // The predicate is checked before waiting and after each wake-up, so an early disarm or a
    // spurious wake-up is handled. The wait yields false only if the time ran out with FDisarmed
    // still unset.
    if (!FDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return FDisarmed; })) {
      std::fprintf(stderr, "watchdog: %s did not finish within %d s\n", what.c_str(), seconds);
      // abort need not flush open streams, so the message is pushed out first.
      std::fflush(stderr);
      std::abort();
    }
  });
}

TWatchdog::~TWatchdog() {
  {
    // Setting the flag under the mutex keeps the thread from missing it between its check and its
    // sleep. The lock must be released before the join, because the thread needs it again to wake
    // up.
    std::lock_guard<std::mutex> lock(FMutex);
    FDisarmed = true;
  }
  FDone.notify_one();
  // Waits for the thread to finish with the mutex and the condition before they are destroyed;
  // destroying a thread that is still joinable would terminate the program.
  FThread.join();
}

}  // namespace storm
