#pragma once
// Doubles compared bit for bit, as the program's pictures depend on them:
// +0 and -0 differ, and a NaN equals only a NaN of the same bits. One home
// for the tests that compare phases, outputs and recipes that way.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace test_support {

inline std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

inline bool SameBits(double a, double b) { return BitsOf(a) == BitsOf(b); }

// Every element, with the first that differs named.
template <std::size_t N>
::testing::AssertionResult SameBits(const std::array<double, N>& got, const std::array<double, N>& want) {
  for (std::size_t k = 0; k < N; ++k)
    if (!SameBits(got[k], want[k]))
      return ::testing::AssertionFailure() << "element " << k << ": " << got[k] << " (bits " << std::hex
                                           << BitsOf(got[k]) << ") instead of " << want[k] << " (bits "
                                           << BitsOf(want[k]) << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
