// The two banks of 21 stored figures, row by row, and the look-up by number.

#include "presets/PresetBanks.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Phases = std::optional<std::array<double, 4>>;

// A row with this value requires HasPhases to be false; the preset's Phases are then not looked
// at.
const Phases unchanged = std::nullopt;
constexpr double pi_4 = M_PI / 4;
// Among the expected rows, only preset 13 of bank B uses this one.
constexpr double pi_2 = M_PI / 2;
// Written out in digits because M_PI / 3 gives the double just below, and the rows are compared
// exactly.
constexpr double pi_3 = 1.0471975511965979;

// One expected preset. The look-up uses the number in `preset`, not the row's position in the
// list.
struct Row {
  int preset;
  Phases phases;  // Z1, Z2, Z3, Z4
  int S1, S2, s3, S4;
  int formula;
};

// Looks up each row's preset in the chosen bank (false is bank A, true bank B) and compares every
// field. SCOPED_TRACE names the bank and preset in a failure, since all rows share the same lines.
void ExpectBank(bool bankB, const std::vector<Row>& rows) {
  // A table with a row missing fails here instead of passing with fewer checks. The ASSERT leaves
  // only this helper, not the calling test.
  ASSERT_EQ(rows.size(), std::size_t(presets::kPresetCount));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(bankB ? "bank B" : "bank A") + ", preset " + std::to_string(row.preset));
    const presets::TPreset* preset = presets::FindPreset(bankB, row.preset);
    // Has to be an ASSERT: the lines below dereference the pointer.
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->HasPhases, row.phases.has_value());
    // The phases are compared only when both sides have them; a mismatch in presence has already
    // been reported by the line above.
    if (row.phases && preset->HasPhases) {
      // Exactly these doubles, not merely close to them.
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(preset->Phases[k], (*row.phases)[k]) << "Z" << k + 1;
    }
    EXPECT_EQ(preset->S1, row.S1);
    EXPECT_EQ(preset->S2, row.S2);
    EXPECT_EQ(preset->s3, row.s3);
    EXPECT_EQ(preset->S4, row.S4);
    EXPECT_EQ(preset->Formula, row.formula);
  }
}

TEST(PresetBanks, BankAWhileBankIsUp) {
  // In {{pi_4, 0, 0, 0}} the outer braces fill the optional and the inner ones the array. Preset 2
  // thus expects HasPhases with Z1 at pi/4 and the other three at exactly 0, which is not the same
  // as `unchanged`.
  ExpectBank(false, {
      // preset  phases Z1..Z4                S1     S2    s3    S4  formula
      { 1, unchanged,                       4370,  619,  655,    0, 3},
      { 2, {{pi_4, 0, 0, 0}},                  0,  552,  695, 1431, 5},
      { 3, unchanged,                       4250,  425,  620, 4251, 3},
      { 4, {{pi_4, 0, 0, 0}},                  0,  552,  695, 9612, 1},
      { 5, unchanged,                          0,  552,  695, 4091, 2},
      { 6, unchanged,                          0,  552,  695, 1431, 4},
      { 7, {{0, 0, pi_4, 0}},               4080,  768,    0,    1, 3},
      { 8, unchanged,                       4360,  619,  654, 9067, 3},
      { 9, unchanged,                          0,  552,  695, 2862, 4},
      {10, {{0, 0, pi_4, 0}},               4370,  756,  437,    1, 1},
      {11, unchanged,                        690,  620,  654,    1, 3},
      {12, unchanged,                       4640,  928,    0, 4641, 3},
      {13, unchanged,                       4640,  928,  177,    1, 3},
      {14, unchanged,                       4640,  641,  177,    1, 1},
      {15, unchanged,                       4050,  751,   59,    1, 3},
      {16, unchanged,                       4370,  619,  182,    1, 2},
      {17, {{pi_4, 0, 0, 0}},                  0, 1000,  695, 9999, 1},
      {18, {{pi_4, 0, 0, 0}},               4251,  425,  850, 4092, 4},
      {19, {{pi_4, 0, 0, 0}},               4250,  425,  850, 8814, 2},
      {20, {{pi_3, 0, 0, 0}},                 10,  550,  695, 6953, 4},
      {21, {{0, 0, pi_4, 0}},                320,  768,    0,    1, 3},
  });
}

TEST(PresetBanks, BankBWhileBankIsDown) {
  // Presets 16, 17, 19, 20 and 21 have the same figures as in bank A. Preset 18 differs only in
  // S1, 4250 here against 4251 there, so the two tables cannot share these last rows as a block.
  ExpectBank(true, {
      // preset  phases Z1..Z4                S1     S2    s3    S4  formula
      { 1, unchanged,                        325,  618,    0,  324, 3},
      { 2, {{pi_4, 0, 0, 0}},               6180,  618,    0,  326, 3},
      { 3, unchanged,                       8739,  874,  874, 5826, 1},
      { 4, {{pi_4, 0, 0, 0}},               8739,  874,  874, 9830, 3},
      { 5, unchanged,                       2497,    0,  999,    1, 3},
      { 6, unchanged,                       2497,  250,  999,    1, 1},
      { 7, {{0, 0, pi_4, 0}},               4146,  471,  999,    0, 3},
      { 8, unchanged,                       4709,  471, 1000,    0, 3},
      { 9, unchanged,                       5300,  470, 1000,    1, 5},
      {10, {{0, 0, pi_4, 0}},               4486,  619,  655,    0, 3},
      {11, unchanged,                       8614,  619,  655, 8615, 3},
      {12, unchanged,                       4127,  619,  653, 8255, 3},
      {13, {{0, 0, pi_2, 0}},                343,  618,    0,  342, 3},
      {14, unchanged,                        344,  618,  549,  345, 2},
      {15, unchanged,                        345,  618,  549,  346, 3},
      {16, unchanged,                       4370,  619,  182,    1, 2},
      {17, {{pi_4, 0, 0, 0}},                  0, 1000,  695, 9999, 1},
      {18, {{pi_4, 0, 0, 0}},               4250,  425,  850, 4092, 4},
      {19, {{pi_4, 0, 0, 0}},               4250,  425,  850, 8814, 2},
      {20, {{pi_3, 0, 0, 0}},                 10,  550,  695, 6953, 4},
      {21, {{0, 0, pi_4, 0}},                320,  768,    0,    1, 3},
  });
}

TEST(PresetBanks, PiThirdIsTheDoubleJustAboveTheQuotientOfPiAndThree) {
  EXPECT_NE(pi_3, M_PI / 3);
  // The 2.0 only gives the direction: nextafter goes one double up from M_PI / 3. Between 1 and 2
  // doubles lie about 2.2e-16 apart, and the true value falls almost midway, about 1.07e-16 from
  // pi_3 and 1.15e-16 from the quotient.
  EXPECT_EQ(pi_3, std::nextafter(M_PI / 3, 2.0));
  // It is the nearer of the two doubles around the true pi/3 = 1.04719755119659774615...
  EXPECT_LT(std::fabs(pi_3 - 1.04719755119659774615L), std::fabs(M_PI / 3 - 1.04719755119659774615L));
  // Preset 20 is the one that uses pi_3, in both banks. Computing its phase as M_PI / 3 would fail
  // here.
  EXPECT_EQ(presets::FindPreset(false, 20)->Phases[0], pi_3);
  EXPECT_EQ(presets::FindPreset(true, 20)->Phases[0], pi_3);
}

TEST(PresetBanks, NumbersOutsideOneToTwentyOneFindNothing) {
  struct Case {
    const char* Name;
    int Number;
  };
  // 0 and 22 are the nearest numbers outside the range. The extremes of int catch a look-up that
  // does arithmetic before its range check: INT_MIN - 1 overflows.
  const Case cases[] = {
      {"zero", 0}, {"minus one", -1}, {"twenty-two", 22}, {"a hundred", 100},
      {"smallest int", INT_MIN}, {"largest int", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(presets::FindPreset(false, c.Number), nullptr);
    EXPECT_EQ(presets::FindPreset(true, c.Number), nullptr);
  }
  // The same number gives a different entry in each bank, so the flag really selects one. The next
  // line shows that 21 itself is still included.
  EXPECT_NE(presets::FindPreset(false, 1), presets::FindPreset(true, 1));
  EXPECT_NE(presets::FindPreset(false, 21), nullptr);
}

TEST(PresetBanks, EveryValueLiesWithinItsSlidersRange) {
  struct Range {
    const char* Name;
    // A pointer to an int member, so that one loop can check all five fields and name the one that
    // fails.
    int presets::TPreset::*Field;
    int Low;
    int High;
  };
  // Both ends are allowed, and some are reached: S2 is 1000 in preset 17 of both banks, s3 is 1000
  // in presets 8 and 9 of bank B, and formula takes both 1 and 5.
  const Range ranges[] = {
      {"S1", &presets::TPreset::S1, 0, 10000},
      {"S2", &presets::TPreset::S2, 0, 1000},
      {"s3", &presets::TPreset::s3, 0, 1000},
      {"S4", &presets::TPreset::S4, 0, 10000},
      {"formula", &presets::TPreset::Formula, 1, 5},
  };
  for (bool bankB : {false, true}) {
    for (int number = 1; number <= presets::kPresetCount; ++number) {
      SCOPED_TRACE(std::string(bankB ? "bank B" : "bank A") + ", preset " + std::to_string(number));
      // Dereferenced unchecked, which relies on every number from 1 to kPresetCount being found in
      // both banks.
      const presets::TPreset& preset = *presets::FindPreset(bankB, number);
      for (const Range& range : ranges) {
        EXPECT_GE(preset.*range.Field, range.Low) << range.Name;
        EXPECT_LE(preset.*range.Field, range.High) << range.Name;
      }
      if (!preset.HasPhases) continue;
      // Comparing doubles with == is intended, as the banks must hold exactly these constants. A
      // new phase value has to be added to this list too.
      for (double phase : preset.Phases)
        EXPECT_TRUE(phase == 0.0 || phase == pi_4 || phase == pi_2 || phase == pi_3) << phase;
    }
  }
}

}  // namespace
