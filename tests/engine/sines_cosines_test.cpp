// The program's one sine and cosine: four values at once, each lane its own
// value's, within four units in the last place of the C library's (SLEEF's
// bound is 3.5 from the exact value, the C library's about 0.5), with the
// C library's answers where those are exact (zeros of either sign, non-finite
// values).

#include "engine/SinesCosines.h"

#include "SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using TFour = std::array<double, 4>;

// How many representable doubles lie between a and b (0 when equal).
std::uint64_t UlpsApart(double a, double b) {
  const auto ordered = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t x = ordered(a);
  const std::int64_t y = ordered(b);
  return x > y ? std::uint64_t(x) - std::uint64_t(y) : std::uint64_t(y) - std::uint64_t(x);
}

using test_support::SameBits;

// Phases as the oscillators reach them: small, past many turns, far out
// after a long run or from a preset's phase, and the edges of the range.
constexpr TFour kPhaseRows[] = {
    {0.0, 0.25, 1.0, 0.785398163397448279},
    {3.14159265358979312, 6.28318530717958623, -1.5707963267948966, 100.0},
    {12345.678, 1.0e6 + 0.5, 3.0e7, 2.0e9},
    {1.0e12, 6.0e14, 1.0e15 + 1.0, 1.0e300},
    {-2.5e-320, 4.9e-324, -1.0e-300, 1.0e-8},
};

TEST(SinesAndCosines, EachLaneIsWithinFourUlpsOfTheCLibrary) {
  for (const TFour& values : kPhaseRows) {
    TFour sines;
    TFour cosines;
    engine::SinesAndCosines(values, sines, cosines);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(values[k]);
      EXPECT_LE(UlpsApart(sines[k], std::sin(values[k])), 4u);
      EXPECT_LE(UlpsApart(cosines[k], std::cos(values[k])), 4u);
    }
  }
}

// Whatever its neighbours, a value gets the same answer in every lane: the
// loop and a model that works the same phases out in another order agree.
TEST(SinesAndCosines, ALaneDoesNotDependOnItsPlaceOrItsNeighbours) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> phase(-1.0e4, 1.0e4);
  for (int round = 0; round < 2000; ++round) {
    const double value = phase(random);
    TFour alone{value, value, value, value};
    TFour sinesAlone;
    TFour cosinesAlone;
    engine::SinesAndCosines(alone, sinesAlone, cosinesAlone);
    for (std::size_t place = 0; place < 4; ++place) {
      TFour mixed{phase(random), phase(random), phase(random), phase(random)};
      mixed[place] = value;
      TFour sines;
      TFour cosines;
      engine::SinesAndCosines(mixed, sines, cosines);
      ASSERT_TRUE(SameBits(sines[place], sinesAlone[0])) << value << " in lane " << place;
      ASSERT_TRUE(SameBits(cosines[place], cosinesAlone[0])) << value << " in lane " << place;
      ASSERT_TRUE(SameBits(sinesAlone[place], sinesAlone[0]));
    }
  }
}

// Eight at once give what two calls of four give, lane for lane: the loop
// works out a point and the next one together, a model one at a time.
TEST(SinesAndCosines, EightAtOnceAreFourAndFourBitForBit) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> phase(-1.0e4, 1.0e4);
  for (int round = 0; round < 20000; ++round) {
    std::array<double, 8> values;
    for (double& value : values) value = phase(random) * (round % 3 == 0 ? 1.0e-4 : round % 3 == 1 ? 1.0 : 1.0e5);
    std::array<double, 8> sines;
    std::array<double, 8> cosines;
    engine::SinesAndCosinesOfEight(values, sines, cosines);
    for (std::size_t half = 0; half < 8; half += 4) {
      TFour four;
      std::copy(values.begin() + long(half), values.begin() + long(half) + 4, four.begin());
      TFour fourSines;
      TFour fourCosines;
      engine::SinesAndCosines(four, fourSines, fourCosines);
      for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(SameBits(sines[half + k], fourSines[k])) << values[half + k];
        ASSERT_TRUE(SameBits(cosines[half + k], fourCosines[k])) << values[half + k];
      }
    }
  }
}

// A preset's phase -0 has the sine -0; +0 the sine +0 and the cosine 1.
TEST(SinesAndCosines, ExactValuesAndNonFiniteOnesAsTheCLibraryGivesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TFour sines;
  TFour cosines;
  engine::SinesAndCosines({0.0, -0.0, inf, nan}, sines, cosines);
  EXPECT_TRUE(SameBits(sines[0], 0.0));
  EXPECT_TRUE(SameBits(sines[1], -0.0));
  EXPECT_EQ(cosines[0], 1.0);
  EXPECT_EQ(cosines[1], 1.0);
  EXPECT_TRUE(std::isnan(sines[2]) && std::isnan(cosines[2]));
  EXPECT_TRUE(std::isnan(sines[3]) && std::isnan(cosines[3]));
  EXPECT_STRNE(engine::SinesAndCosinesKind(), "");
}

}  // namespace
