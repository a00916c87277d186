#pragma once
// The oscillators' sines and cosines worked out ahead on a second processor.
//
// Most of a point's time is its sines and cosines, and the phases they come
// from are known in advance as long as the steps stay put: each point's
// phases are the last point's plus the steps. A helper thread walks that
// sequence ahead of the loop, with the very additions the loop makes, and
// works out each point's outputs by the same functions the loop would call.
// The loop takes an output only where its phases are, bit for bit, the ones
// the helper worked from, so what it draws is exactly what it would draw
// alone; where the helper is behind, or a step or a phase has changed, the
// loop works the point out itself and the helper starts again from the new
// phases. The loop never waits for the helper; the helper, once far enough
// ahead, pauses until the loop has used some of it. The helper gives way to every other thread of the
// machine (it runs at a lower priority): when it gets no processor, the loop
// simply does all the work, as without it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "Oscillators.h"

namespace engine {

class TOutputsAhead {
 public:
  // Whether a helper can pay here: at least two processors to run on, and
  // no AG_ONE_THREAD in the environment (other than empty or 0).
  static bool Worthwhile();

  // A helper that is not enabled takes nothing and starts no thread; an
  // enabled one starts its thread when it is first told what to expect.
  explicit TOutputsAhead(bool enabled);
  ~TOutputsAhead();
  TOutputsAhead(const TOutputsAhead&) = delete;
  TOutputsAhead& operator=(const TOutputsAhead&) = delete;

  // False also once the thread could not be started.
  bool Enabled() const { return FEnabled; }
  // Turned off, the helper takes nothing and is told nothing (its thread,
  // if started, sleeps); turned on, it starts at the next Expect.
  void SetEnabled(bool enabled);

  // The loop's two calls, once each per point:
  // the sines and cosines of `phases` if the helper has them ready, else
  // null and the caller works them out. They stay until the next Expect.
  const TOutputs* Take(const TPhases& phases);
  // The phases of the next point and the steps that led to them, which the
  // helper assumes for the points after it.
  void Expect(const TPhases& next, const TPhases& steps);

  // Points taken ready, and points of the helper's sequence the loop had to
  // work out itself (for the benchmarks).
  long Taken() const { return FTaken; }
  long Missed() const { return FMissed; }

 private:
  // One cache line, so that a point takes one line from the other processor.
  struct alignas(64) TSlot {
    TOutputs Outputs;
  };
  static constexpr std::uint64_t kSlots = 8192;  // a power of two
  // The helper hands its slots over a block at a time, so that the two
  // processors are seldom at work on the same lines.
  static constexpr std::uint64_t kBlock = 16;
  // How often the loop says how far it has got while it takes points.
  static constexpr std::uint64_t kReportEvery = 64;
  // A helper that finds itself behind the loop goes on at the first block
  // at least this far ahead of it: far enough that the loop, working those
  // points out itself, reaches it after the helper has finished it.
  static constexpr std::uint64_t kLead = 2 * kBlock;
  // Lines are fetched this many points before they are needed.
  static constexpr std::uint64_t kFetchAhead = 32;
  // A helper with every slot full looks again after this long; once the
  // loop has gone on to nothing for kIdleLooks of them, it sleeps until the
  // loop wakes it.
  static constexpr long kLookAgainNanoseconds = 50'000;
  static constexpr int kIdleLooks = 40;

  // A sequence's number and an index into it in one word, so that one load
  // tells which sequence a count belongs to as well as the count. A sequence
  // that reaches kMostIndex points starts again from where it is.
  static constexpr int kIndexBits = 40;
  static constexpr std::uint64_t kMostIndex = (std::uint64_t(1) << kIndexBits) - kSlots;
  static std::uint64_t Pack(std::uint64_t generation, std::uint64_t index) {
    return (generation << kIndexBits) | index;
  }
  static std::uint64_t GenerationOf(std::uint64_t packed) { return packed >> kIndexBits; }
  static std::uint64_t IndexOf(std::uint64_t packed) { return packed & ((std::uint64_t(1) << kIndexBits) - 1); }
  static constexpr std::uint64_t kGenerations = std::uint64_t(1) << (64 - kIndexBits);

  void StartAgain(const TPhases& first, const TPhases& steps);
  bool StartThread();
  void Report();
  void Work();
  bool WaitForRoom(std::uint64_t generation, std::uint64_t index, std::uint64_t& used);

  bool FEnabled;

  // The loop's side, touched by the loop's thread only.
  bool FFollowing = false;  // whether FExpected holds
  TPhases FExpected{};      // the phases of index FNext of the helper's sequence
  TPhases FSteps{};         // that sequence's steps
  std::uint64_t FGeneration = 0;
  std::uint64_t FNext = 0;
  std::uint64_t FSeenFrom = 0;  // the ready slots last seen, of this sequence
  std::uint64_t FSeenTo = 0;
  std::uint64_t FReported = 0;
  long FTaken = 0;
  long FMissed = 0;

  // Shared. The helper writes a slot only once the loop's count of used
  // points says the loop is done with it, and the loop reads a slot only
  // within the range of ready ones the helper gave for the loop's sequence.
  alignas(64) std::atomic<std::uint64_t> FReady{0};  // the end of the ready slots
  std::atomic<std::uint64_t> FReadyFrom{0};          // their start, set before the end
  alignas(64) std::atomic<std::uint64_t> FUsed{0};   // below this the loop is done
  alignas(64) std::atomic<std::uint64_t> FWanted{0};  // the sequence to work on
  std::atomic<bool> FSleeping{false};  // until woken
  std::atomic<bool> FStop{false};
  std::unique_ptr<TSlot[]> FSlots;

  std::mutex FLock;  // guards the start of a sequence; the helper sleeps under it
  std::condition_variable FWake;
  TPhases FStartPhases{};
  TPhases FStartSteps{};
  std::thread FThread;
};

}  // namespace engine
