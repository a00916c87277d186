#pragma once
// The sines and cosines of the figure: every place the program or its checks
// works one out calls these, so that a picture drawn by the loop and one
// drawn again by a model of it agree bit for bit. Four or eight values at
// once, by SLEEF's faster vector sincos (at most 3.5 ulp from the exact
// value over the whole range; an ulp moves a point by under 1e-13 of a pixel,
// far less than any offset comes near a rounding boundary, which
// tests/engine/sine_pixels_check.cpp measures against the C library), with
// the processor's widest suitable instructions chosen once, at the first
// call: 256-bit where the processor has AVX (and 512-bit for eight values
// where it has AVX-512), two 128-bit calls where it has only SSE2, one value
// at a time elsewhere. A value's answer does not depend on its lane, its
// neighbours or which of the two functions worked it out.

#include <array>

namespace engine {

// sines[k] = sin(values[k]) and cosines[k] = cos(values[k]), k = 0..3.
void SinesAndCosines(const std::array<double, 4>& values, std::array<double, 4>& sines,
                     std::array<double, 4>& cosines);

// The same for eight values.
void SinesAndCosinesOfEight(const std::array<double, 8>& values, std::array<double, 8>& sines,
                            std::array<double, 8>& cosines);
// Whether eight values cost about as much as four here (one call, not two).
bool EightCostAboutFour();

// Which instructions are used here, in words.
const char* SinesAndCosinesKind();

}  // namespace engine
