#pragma once
// The scale a test program runs at (QT_SCALE_FACTOR, set by its CTest
// definition), and what a length in layout units covers on such a screen.

#include <cmath>
#include <cstdlib>

namespace testing_support {

// The scale asked for in the environment, 1 where none is.
inline double AskedScale() {
  const char* text = std::getenv("QT_SCALE_FACTOR");
  return text && *text ? std::atof(text) : 1.0;
}

// Screen pixels that `length` units cover at `ratio`, a part pixel counting whole.
inline int ScreenPixelsOf(int length, double ratio) {
  const double exact = length * ratio;
  return std::abs(exact - std::round(exact)) < 1e-6 ? int(std::round(exact)) : int(std::ceil(exact));
}

}  // namespace testing_support
