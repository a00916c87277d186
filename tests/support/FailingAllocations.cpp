/*
 * Routes the program's global new through one counting allocator that can throw on demand. A
 * FailingAllocations object only sets and clears file-level state, so two alive at once share one
 * count, and the first destroyed disarms both.
 */
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// One test thread asks for allocations; plain counters are enough.
bool gArmed = false;
long gFailAt = 0;
long gCounted = 0;
bool gFailed = false;
bool gFromThenOn = false;
std::size_t gMinimumBytes = 0;

void* Allocate(std::size_t size) {
  if (gArmed && size >= gMinimumBytes) {
    ++gCounted;
    // With gFailAt 3, Once fails only the third counted request, FromThenOn the third and all
    // later ones. The gFailAt > 0 test keeps 0 as count-only, since any count exceeds 0.
    if (gCounted == gFailAt || (gFromThenOn && gFailAt > 0 && gCounted > gFailAt)) {
      gFailed = true;
      throw std::bad_alloc();
    }
  }
  // malloc(0) may return null, which would look like exhaustion here, so zero bytes becomes one.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Allocate takes memory from malloc, so every delete form must hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace testing_support {

FailingAllocations::FailingAllocations(long nth, std::size_t minimumBytes, TFailing failing) {
  gFailAt = nth;
  gFromThenOn = failing == TFailing::FromThenOn;
  gMinimumBytes = minimumBytes;
  gCounted = 0;
  gFailed = false;
  gArmed = true;
}

FailingAllocations::~FailingAllocations() { gArmed = false; }

long FailingAllocations::Counted() const { return gCounted; }
bool FailingAllocations::Failed() const { return gFailed; }

}  // namespace testing_support
