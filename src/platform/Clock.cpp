/*
 * Moves the program's time forward without waiting: SkipUpTo decides whether a jump is allowed and
 * how far it goes, and Skip adds it to the clock and brings the timers nearer by the same step.
 */
#include "Clock.h"

#include <algorithm>

#include "EventDispatcher.h"

namespace platform {

bool TClock::SkipToNextTimer(time_point limit) { return SkipUpTo(limit, false); }

bool TClock::SkipTowards(time_point until) { return SkipUpTo(until, true); }

bool TClock::SkipUpTo(time_point limit, bool toLimit) {
  if (!FSkipping) return false;
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  if (!dispatcher || !dispatcher->OnlyTimersCanBePending()) return false;
  const std::optional<duration> wait = dispatcher->TimeToFirstTimer();
  if (!wait && !toLimit) return false;
  // A timer already due is the next pump's to handle.
  duration step = wait.value_or(duration::max());
  // The nearer of timer and limit wins: a timer 30 ms away with a limit 10 ms away gives 10 ms.
  if (limit != time_point::max()) step = std::min(step, limit - now());
  if (step <= duration::zero() || step == duration::max()) return false;
  Skip(step);
  return true;
}

void TClock::Skip(duration step) {
  FSkipped += step;
  if (TEventDispatcher* dispatcher = TEventDispatcher::Instance()) dispatcher->BringTimersNearer(step);
}

}  // namespace platform
