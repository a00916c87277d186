#include "SinesCosines.h"

#include <sleef.h>

#include "SinesCosinesWide.h"

namespace engine {

namespace {

using TFour = void (*)(const double* values, double* sines, double* cosines);

#if defined(__SSE2__)
void FourBy128(const double* values, double* sines, double* cosines) {
  for (int half = 0; half < 4; half += 2) {
    const Sleef___m128d_2 both = Sleef_sincosd2_u35(_mm_loadu_pd(values + half));
    _mm_storeu_pd(sines + half, both.x);
    _mm_storeu_pd(cosines + half, both.y);
  }
}
#else
void FourByOne(const double* values, double* sines, double* cosines) {
  for (int k = 0; k < 4; ++k) {
    const Sleef_double2 both = Sleef_sincos_u35(values[k]);
    sines[k] = both.x;
    cosines[k] = both.y;
  }
}
#endif

struct TChoice {
  TFour Four;
  TFour Eight;  // null: two calls of Four
  const char* Kind;
};

// SLEEF's variants for processors with fused multiply-add (AVX2, AVX-512)
// give the same bits as one another, so the eight-lane call and the
// four-lane one agree lane for lane where both are used.
TChoice Choose() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // may run before the constructors that would do it
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return {FourBy256, EightBy512, "256-bit, 512-bit for eight"};
  if (__builtin_cpu_supports("avx")) return {FourBy256, nullptr, "256-bit"};
#endif
#if defined(__SSE2__)
  return {FourBy128, nullptr, "128-bit"};
#else
  return {FourByOne, nullptr, "scalar"};
#endif
}

// Chosen once, at the first call, whenever that is: every caller in the
// process gets the same bits.
const TChoice& Chosen() {
  static const TChoice choice = Choose();
  return choice;
}

}  // namespace

void SinesAndCosines(const std::array<double, 4>& values, std::array<double, 4>& sines,
                     std::array<double, 4>& cosines) {
  Chosen().Four(values.data(), sines.data(), cosines.data());
}

void SinesAndCosinesOfEight(const std::array<double, 8>& values, std::array<double, 8>& sines,
                            std::array<double, 8>& cosines) {
  const TChoice& choice = Chosen();
  if (choice.Eight) {
    choice.Eight(values.data(), sines.data(), cosines.data());
    return;
  }
  choice.Four(values.data(), sines.data(), cosines.data());
  choice.Four(values.data() + 4, sines.data() + 4, cosines.data() + 4);
}

bool EightCostAboutFour() { return Chosen().Eight != nullptr; }

const char* SinesAndCosinesKind() { return Chosen().Kind; }

}  // namespace engine
