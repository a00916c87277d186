#pragma once
// One level of a bounded nesting. A handler that pumps (a run, a layout) can be
// entered again from inside its own pump; each entry counts one level for as
// long as it lasts, and an entry at the bound counts nothing and is refused.

class TNestingLevel {
 public:
  TNestingLevel(int& depth, int bound) : FDepth(depth), FEntered(depth < bound) {
    if (FEntered) ++FDepth;
  }
  ~TNestingLevel() {
    if (FEntered) --FDepth;
  }
  TNestingLevel(const TNestingLevel&) = delete;
  TNestingLevel& operator=(const TNestingLevel&) = delete;

  // False at the bound: the caller returns at once.
  bool Entered() const { return FEntered; }

 private:
  int& FDepth;
  bool FEntered;
};
