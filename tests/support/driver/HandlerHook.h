#pragma once
// Watching a handler without replacing it: a hook wraps the handler bound to
// an event, so a test sees each call as it happens (inside whichever pump
// delivers it) while the program's own handler still runs.

#include <functional>
#include <utility>

namespace driver {

// For its lifetime, `event` first runs `before`, then the handler it was
// bound to (if any), then `after`; the old binding comes back at the end.
template <class Event>
class THook {
 public:
  THook(Event& event, std::function<void()> before, std::function<void()> after)
      : FEvent(event), FBound(event) {
    event = [bound = FBound, before = std::move(before), after = std::move(after)](auto&&... args) {
      if (before) before();
      if (bound) bound(std::forward<decltype(args)>(args)...);
      if (after) after();
    };
  }
  THook(const THook&) = delete;
  THook& operator=(const THook&) = delete;
  ~THook() { FEvent = FBound; }

 private:
  Event& FEvent;
  Event FBound;
};

}  // namespace driver
