#pragma once
// TClock: the time the program's timers, waits and paces count in. In a real
// run it is the steady clock and nothing else: Skipping() stays off and the
// skipped time stays 0.
//
// Tests may turn skipping on, and time runs as real time plus the time
// skipped: where the program would otherwise wait for nothing but a timer
// (a wait for events, or a test's pump loop that finds nothing to do), the
// clock jumps straight to that timer's deadline. Every timer's deadline comes
// nearer by the jump at once, so the timers keep their order and their
// distances, and whatever reads now() sees the jump too. Busy time is not
// skipped: a run that pumps without waiting sees its timers after the real
// time they take, as in a real run, so a watch that stops a run after 2 ms
// still does so after 2 ms of drawing.
//
// A clock in the sense of the standard library (TClock::now()), so code
// outside the platform layer can count in it without seeing Qt. Main thread
// only, as the timers it moves.

#include <chrono>

namespace platform {

class TClock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::steady_clock::time_point;
  static constexpr bool is_steady = true;

  static time_point now() { return std::chrono::steady_clock::now() + FSkipped; }

  static bool Skipping() { return FSkipping; }
  static void SetSkipping(bool on) { FSkipping = on; }
  // The time skipped so far.
  static duration Skipped() { return FSkipped; }

  // While skipping, and only where nothing but a timer can be pending (no
  // event posted or queued, no socket watched, not inside a pass that has
  // work left): jumps to the deadline of the first timer whose handler is
  // not running, but no further than `limit`. A timer of interval 0 does not
  // count: it comes at every pass, whatever the time. Without a timer to
  // jump to it does nothing. True if it jumped.
  static bool SkipToNextTimer(time_point limit = time_point::max());
  // As SkipToNextTimer, but without a timer before `until` it jumps to
  // `until`: for a wait of a given length.
  static bool SkipTowards(time_point until);

 private:
  static bool SkipUpTo(time_point limit, bool toLimit);
  static void Skip(duration step);

  static inline duration FSkipped{};
  static inline bool FSkipping = false;
};

}  // namespace platform
