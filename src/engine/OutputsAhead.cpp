#include "OutputsAhead.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <ctime>

namespace engine {

namespace {

// Bit for bit: +0 and -0, whose sines differ, are different phases.
bool SameBits(const TPhases& a, const TPhases& b) { return std::memcmp(a.data(), b.data(), sizeof(TPhases)) == 0; }

// How much the helper gives way to other threads: a nice value above the program's.
constexpr int kHelperNiceness = 5;

}  // namespace

bool TOutputsAhead::Worthwhile() {
  // Read as AG_PLAIN_PUMP is: set and neither empty nor 0.
  const char* oneThread = std::getenv("AG_ONE_THREAD");
  if (oneThread && *oneThread && std::strcmp(oneThread, "0") != 0) return false;
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return false;
  return CPU_COUNT(&processors) >= 2;
}

TOutputsAhead::TOutputsAhead(bool enabled) : FEnabled(enabled) {}

TOutputsAhead::~TOutputsAhead() {
  if (!FThread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStop.store(true);
  }
  FWake.notify_one();
  FThread.join();
}

void TOutputsAhead::SetEnabled(bool enabled) {
  FEnabled = enabled;
  FFollowing = false;
}

const TOutputs* TOutputsAhead::Take(const TPhases& phases) {
  if (!FFollowing || !SameBits(phases, FExpected)) {
    FFollowing = false;
    return nullptr;
  }
  const std::uint64_t index = FNext++;
  if (index >= FSeenTo || index < FSeenFrom) {
    // Read in this order, the range is never wider than what is ready.
    const std::uint64_t to = FReady.load(std::memory_order_acquire);
    const std::uint64_t from = FReadyFrom.load(std::memory_order_relaxed);
    const bool current = GenerationOf(to) == FGeneration % kGenerations && GenerationOf(from) == GenerationOf(to);
    FSeenFrom = current ? IndexOf(from) : 0;
    FSeenTo = current ? IndexOf(to) : 0;
  }
  const bool ready = FSeenFrom <= index && index < FSeenTo;
  // The lines come from the helper's processor: asked for well before they
  // are needed, but only once written, or the helper would have to take
  // them back.
  if (ready && index + kFetchAhead < FSeenTo) __builtin_prefetch(&FSlots[(index + kFetchAhead) % kSlots]);
  if (ready) {
    ++FTaken;
    if (FNext - FReported >= kReportEvery) Report();
    return &FSlots[index % kSlots].Outputs;
  }
  // A helper behind the loop walks on past it as soon as it knows.
  ++FMissed;
  Report();
  return nullptr;
}

void TOutputsAhead::Expect(const TPhases& next, const TPhases& steps) {
  if (!FEnabled) return;
  if (FFollowing && SameBits(steps, FSteps) && FNext < kMostIndex) {
    // The helper's own addition: FExpected stays its sequence, whatever the
    // loop's phases are; the next Take compares them.
    AdvancePhases(FExpected, steps);
    return;
  }
  StartAgain(next, steps);
}

// Says how far the loop has got, the slot taken last still in use, and wakes
// a helper that has gone to sleep.
void TOutputsAhead::Report() {
  FReported = FNext;
  FUsed.store(Pack(FGeneration % kGenerations, FNext - 1), std::memory_order_release);
  // A helper that has only just gone to sleep may not show it yet; the next
  // report looks again.
  if (FSleeping.load(std::memory_order_relaxed)) {
    { const std::lock_guard<std::mutex> lock(FLock); }
    FWake.notify_one();
  }
}

void TOutputsAhead::StartAgain(const TPhases& first, const TPhases& steps) {
  if (!FThread.joinable() && !StartThread()) {
    FEnabled = false;
    FFollowing = false;
    return;
  }
  // Sequence 0 is none: the helper waits for the first.
  if (++FGeneration % kGenerations == 0) ++FGeneration;
  FFollowing = true;
  FExpected = first;
  FSteps = steps;
  FNext = 0;
  FSeenFrom = 0;
  FSeenTo = 0;
  FReported = 0;
  FUsed.store(Pack(FGeneration % kGenerations, 0), std::memory_order_release);
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStartPhases = first;
    FStartSteps = steps;
    FWanted.store(FGeneration % kGenerations, std::memory_order_release);
  }
  FWake.notify_one();
}

// Without memory or a thread to spare, the loop works every point out itself.
bool TOutputsAhead::StartThread() {
  try {
    FSlots = std::make_unique<TSlot[]>(kSlots);
    FThread = std::thread([this] { Work(); });
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  FSlots.reset();
  return false;
}

void TOutputsAhead::Work() {
  pthread_setname_np(pthread_self(), "ag-outputs");
  // On Linux a thread's nice value is its own; a failure leaves the helper at
  // the program's priority, which works as well.
  const int niceness = getpriority(PRIO_PROCESS, 0);
  (void)setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), niceness + kHelperNiceness);
  // Its pauses are short: timed to a microsecond, not the usual 50.
  (void)prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);

  std::uint64_t generation = 0;
  TPhases phases{};
  TPhases steps{};
  std::uint64_t index = 0;
  std::uint64_t used = 0;  // of this sequence, as last looked at
  TPointArithmetic arithmetic;  // the loop's own: a phase that stays keeps its outputs
  for (;;) {
    if (FStop.load(std::memory_order_relaxed)) return;
    if (FWanted.load(std::memory_order_acquire) != generation) {
      const std::lock_guard<std::mutex> lock(FLock);
      generation = FWanted.load(std::memory_order_relaxed);
      phases = FStartPhases;
      steps = FStartSteps;
      index = 0;
      used = 0;
      FReadyFrom.store(Pack(generation, 0), std::memory_order_relaxed);
    }
    if (index % kBlock == 0) {
      const std::uint64_t packed = FUsed.load(std::memory_order_acquire);
      if (GenerationOf(packed) == generation) used = IndexOf(packed);
      if (index < used + kLead) {
        // The loop has caught up and works these points out itself: walk on
        // to a block a little ahead of it.
        const std::uint64_t target = (used + kLead + kBlock - 1) / kBlock * kBlock;
        for (; index < target; ++index) AdvancePhases(phases, steps);
        FReadyFrom.store(Pack(generation, index), std::memory_order_relaxed);
      }
    }
    if (generation == 0 || index >= used + kSlots) {
      if (!WaitForRoom(generation, index, used)) return;
      continue;
    }
    // The loop read these lines a lap ago: taken back well before they are written.
    __builtin_prefetch(&FSlots[(index + kFetchAhead) % kSlots], 1);
    FSlots[index % kSlots].Outputs = arithmetic.Outputs(phases);
    ++index;
    if (index % kBlock == 0) FReady.store(Pack(generation, index), std::memory_order_release);
    AdvancePhases(phases, steps);
  }
}

// With nothing to do, or every slot ahead of the loop, the helper looks again
// now and then while the loop goes on, with no call on the loop's side, and
// sleeps once the loop has stopped. False once the helper is to end.
bool TOutputsAhead::WaitForRoom(std::uint64_t generation, std::uint64_t index, std::uint64_t& used) {
  FReady.store(Pack(generation, index), std::memory_order_release);
  for (int look = 0; generation != 0 && look < kIdleLooks; ++look) {
    const timespec pause{0, kLookAgainNanoseconds};
    nanosleep(&pause, nullptr);
    if (FStop.load() || FWanted.load() != generation) return !FStop.load();
    const std::uint64_t packed = FUsed.load(std::memory_order_acquire);
    if (GenerationOf(packed) == generation) used = IndexOf(packed);
    if (index < used + kSlots) return true;
  }
  std::unique_lock<std::mutex> lock(FLock);
  FSleeping.store(true);
  for (;;) {
    if (FStop.load() || FWanted.load() != generation) break;
    const std::uint64_t packed = FUsed.load();
    if (GenerationOf(packed) == generation) used = IndexOf(packed);
    if (generation != 0 && index < used + kSlots) break;
    FWake.wait(lock);
  }
  FSleeping.store(false);
  return !FStop.load();
}

}  // namespace engine
