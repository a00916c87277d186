#pragma once
// An event storm for the main window: from a fast timer, a seeded random mix
// of the input a user (or a window system) can throw at it, posted to the
// event queue so that it arrives inside the program's own pumps: clicks on the
// speed and radio buttons, slider drags, keys, clicks on the drawing area,
// resizes from tiny to huge, minimise and restore. While it runs it samples
// how deeply runs and layouts nest and how much stack the nesting takes.
//
// A storm is its seed and its number of events: the same two post the same
// events in the same order. Every random draw has a range of
// its own that no state of the window changes (a click on the drawing area
// is drawn as a fraction of its size, applied when it is posted), so a
// replay draws exactly what the first storm drew. The digest of the draws in
// the report tells two storms' sequences apart. How the events fall between
// the program's pumps still follows the machine's speed.
//
// Used by the in-process storm tests and by the storm-and-close program, so
// it needs nothing but Qt, the window class and the driver (no GoogleTest).

#include <QObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

class TMainForm;
class QWidget;

namespace storm {

// The kinds of event a storm posts (TStats::Actions names each).
constexpr int kEventKinds = 18;

// AG_STORM_SEED when set (decimal), otherwise `fallback`.
std::uint32_t SeedFromEnvironment(std::uint32_t fallback);
// AG_STORM_EVENTS when set to a positive number, otherwise `fallback`.
long EventsFromEnvironment(long fallback);

// The distance in bytes between the caller's frame and `base`, a frame
// further out on the same stack (the stack grows down on every target here).
std::ptrdiff_t StackBytesBelow(const void* base);
// Half the thread's stack limit, or 4 MiB where the limit is unbounded: the
// most that nesting may take and still be far from the end of the stack.
std::ptrdiff_t StackBudget();

struct TStats {
  long Ticks = 0;
  long Events = 0;
  int MaxRunDepth = 0;
  int MaxLayoutDepth = 0;
  int MaxTickCount = 0;
  std::ptrdiff_t MaxStackBytes = 0;
  std::map<std::string, long> Actions;  // events posted, by kind
  std::uint64_t Digest = 0xcbf29ce484222325u;  // of every random draw, in order (FNV-1a)
  double Seconds = 0;
};

class TStorm : public QObject {
 public:
  // Every `periodMilliseconds` the storm posts what it owes to keep up
  // `eventsPerSecond` since its start: at least one event, at most
  // `maxBurst`. Where the pumps run seldom (a slow build, a huge window) the
  // ticks come later and carry more.
  TStorm(TMainForm* form, std::uint32_t seed, int periodMilliseconds = 3, int eventsPerSecond = 600,
         int maxBurst = 60);
  ~TStorm() override;

  // Starts the storm; it stops by itself once it has posted `events` events
  // (never, if 0), at its next tick, and then calls OnFinished from inside
  // whatever pump runs at that moment. Stack use is measured from here down.
  void Start(long events);
  // Stops posting; events already posted still arrive.
  void Stop();

  // Called when the storm has posted all its events.
  std::function<void()> OnFinished;

  const TStats& Stats() const { return FStats; }
  // One line per kind of event with its count, and the deepest nesting seen.
  std::string Report() const;

 private:
  void Tick();
  void Sample();
  void Fire();
  int Uniform(int low, int high);  // both ends included
  // A place along `length` pixels, from a draw that does not depend on it;
  // `overshoot` pixels beyond either end are allowed.
  int Along(int length, int overshoot = 0);
  void Count(const char* action) { ++FStats.Actions[action]; ++FStats.Events; }

  TMainForm* FForm;
  std::mt19937 FRandom;
  QTimer FTimer;
  int FEventsPerSecond;
  int FMaxBurst;
  long FEventsToPost = 0;
  std::chrono::steady_clock::time_point FStarted;
  const void* FStackBase = nullptr;
  TStats FStats;
};

// Ends the process with a message if it is not disarmed in time: a hang deep
// inside nested pumps never returns to a test's own timeout check.
class TWatchdog {
 public:
  TWatchdog(int seconds, std::string what);
  ~TWatchdog();

 private:
  std::mutex FMutex;
  std::condition_variable FDone;
  bool FDisarmed = false;
  std::thread FThread;
};

}  // namespace storm
