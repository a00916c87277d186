/*
 * Holds two constant tables of figure settings and the lookup into them. Each row pairs a phase
 * flag and four phases with four slider values and a formula number. Btn1Click passes the bank
 * button's state and the pressed number to FindPreset, then applies the row it gets back, taking
 * the phases only when the flag is set.
 */
#include "PresetBanks.h"

namespace presets {

namespace {

constexpr double kPi = 3.141592653589793;
// Dividing by 4 or 2 changes only the exponent of a double, so these two add no rounding error to
// kPi.
constexpr double kPi4 = kPi / 4;
constexpr double kPi2 = kPi / 2;
// Computing kPi / 3 instead would round to the neighbouring double, 1.0471975511965976.
constexpr double kPi3 = 1.0471975511965979;  // the double nearest to pi/3

// Values for HasPhases. A kSet row replaces all four phases; a kKeep row leaves those of the
// figure on screen.
constexpr bool kSet = true;
constexpr bool kKeep = false;
// Fills the phase column of kKeep rows, where Btn1Click never reads it; it does not mean that the
// phases become zero.
constexpr std::array<double, 4> kNone{0, 0, 0, 0};
// The zeros count here: a kSet row with this value also resets Z2, Z3 and Z4.
constexpr std::array<double, 4> kZ1Pi4{kPi4, 0, 0, 0};
constexpr std::array<double, 4> kZ1Pi3{kPi3, 0, 0, 0};
constexpr std::array<double, 4> kZ3Pi4{0, 0, kPi4, 0};
constexpr std::array<double, 4> kZ3Pi2{0, 0, kPi2, 0};

}  // namespace

//                       phases            S1     S2    s3    S4   formula
const TPresetBank kBankA{{
    /*  1 */ {kKeep, kNone,   4370,  619,  655,    0, 3},
    /*  2 */ {kSet,  kZ1Pi4,     0,  552,  695, 1431, 5},
    /*  3 */ {kKeep, kNone,   4250,  425,  620, 4251, 3},
    /*  4 */ {kSet,  kZ1Pi4,     0,  552,  695, 9612, 1},
    /*  5 */ {kKeep, kNone,      0,  552,  695, 4091, 2},
    /*  6 */ {kKeep, kNone,      0,  552,  695, 1431, 4},
    /*  7 */ {kSet,  kZ3Pi4,  4080,  768,    0,    1, 3},
    /*  8 */ {kKeep, kNone,   4360,  619,  654, 9067, 3},
    /*  9 */ {kKeep, kNone,      0,  552,  695, 2862, 4},
    /* 10 */ {kSet,  kZ3Pi4,  4370,  756,  437,    1, 1},
    /* 11 */ {kKeep, kNone,    690,  620,  654,    1, 3},
    /* 12 */ {kKeep, kNone,   4640,  928,    0, 4641, 3},
    /* 13 */ {kKeep, kNone,   4640,  928,  177,    1, 3},
    /* 14 */ {kKeep, kNone,   4640,  641,  177,    1, 1},
    /* 15 */ {kKeep, kNone,   4050,  751,   59,    1, 3},
    /* 16 */ {kKeep, kNone,   4370,  619,  182,    1, 2},
    /* 17 */ {kSet,  kZ1Pi4,     0, 1000,  695, 9999, 1},
    /* 18 */ {kSet,  kZ1Pi4,  4251,  425,  850, 4092, 4},
    /* 19 */ {kSet,  kZ1Pi4,  4250,  425,  850, 8814, 2},
    /* 20 */ {kSet,  kZ1Pi3,    10,  550,  695, 6953, 4},
    /* 21 */ {kSet,  kZ3Pi4,   320,  768,    0,    1, 3},
}};

//                       phases            S1     S2    s3    S4   formula
const TPresetBank kBankB{{
    /*  1 */ {kKeep, kNone,    325,  618,    0,  324, 3},
    /*  2 */ {kSet,  kZ1Pi4,  6180,  618,    0,  326, 3},
    /*  3 */ {kKeep, kNone,   8739,  874,  874, 5826, 1},
    /*  4 */ {kSet,  kZ1Pi4,  8739,  874,  874, 9830, 3},
    /*  5 */ {kKeep, kNone,   2497,    0,  999,    1, 3},
    /*  6 */ {kKeep, kNone,   2497,  250,  999,    1, 1},
    /*  7 */ {kSet,  kZ3Pi4,  4146,  471,  999,    0, 3},
    /*  8 */ {kKeep, kNone,   4709,  471, 1000,    0, 3},
    /*  9 */ {kKeep, kNone,   5300,  470, 1000,    1, 5},
    /* 10 */ {kSet,  kZ3Pi4,  4486,  619,  655,    0, 3},
    /* 11 */ {kKeep, kNone,   8614,  619,  655, 8615, 3},
    /* 12 */ {kKeep, kNone,   4127,  619,  653, 8255, 3},
    /* 13 */ {kSet,  kZ3Pi2,   343,  618,    0,  342, 3},
    /* 14 */ {kKeep, kNone,    344,  618,  549,  345, 2},
    /* 15 */ {kKeep, kNone,    345,  618,  549,  346, 3},
    /* 16 */ {kKeep, kNone,   4370,  619,  182,    1, 2},
    /* 17 */ {kSet,  kZ1Pi4,     0, 1000,  695, 9999, 1},
    /* 18 */ {kSet,  kZ1Pi4,  4250,  425,  850, 4092, 4},
    /* 19 */ {kSet,  kZ1Pi4,  4250,  425,  850, 8814, 2},
    /* 20 */ {kSet,  kZ1Pi3,    10,  550,  695, 6953, 4},
    /* 21 */ {kSet,  kZ3Pi4,   320,  768,    0,    1, 3},
}};

const TPreset* FindPreset(bool bankB, int number) {
  // Must come before the cast below, which would turn 0 - 1 into a huge index.
  if (number < 1 || number > kPresetCount) return nullptr;
  // Presets count from 1 and the array from 0, so number 21 reads index 20, the last row. The
  // pointer refers to a static table, so callers must not free it.
  return &(bankB ? kBankB : kBankA)[std::size_t(number - 1)];
}

}  // namespace presets
