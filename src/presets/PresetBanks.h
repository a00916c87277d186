#pragma once
// The two banks of 21 stored figures. Constant data, one row per preset.

#include <array>

namespace presets {

struct TPreset {
  bool HasPhases;               // false: the phases are left as they are
  std::array<double, 4> Phases; // Z1..Z4, radians
  int S1;
  int S2;
  int s3;
  int S4;
  int Formula;                  // 1..5
};

constexpr int kPresetCount = 21;
// The preset of bank A whose settings the demonstration figure at start-up has.
constexpr int kDemonstrationPreset = 21;
using TPresetBank = std::array<TPreset, kPresetCount>;

extern const TPresetBank kBankA;  // "Bank" up
extern const TPresetBank kBankB;  // "Bank" down

// The entry for preset `number` (1..21) of a bank, or nullptr outside 1..21.
const TPreset* FindPreset(bool bankB, int number);

}  // namespace presets
