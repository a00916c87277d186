#pragma once
// Makes one chosen allocation fail, or every one from it on, to see what the
// code around it does.
// Linking FailingAllocations.cpp into a test replaces the global operator new
// of that test program: it counts allocations of at least a given size and
// throws std::bad_alloc for the one chosen. Memory from malloc (Qt's images
// and containers) is not affected.

#include <cstddef>

namespace testing_support {

class FailingAllocations {
 public:
  // What fails: the one chosen allocation, or it and every one after it (a
  // shortage that lasts, as a limit on memory makes it).
  enum class TFailing { Once, FromThenOn };

  // From now on, the `nth` allocation (1-based) of at least `minimumBytes`
  // throws (and with FromThenOn every later one too); 0 fails none and only
  // counts.
  FailingAllocations(long nth, std::size_t minimumBytes, TFailing failing = TFailing::Once);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Allocations of at least the size seen so far, the failed one included.
  long Counted() const;
  bool Failed() const;
};

}  // namespace testing_support
