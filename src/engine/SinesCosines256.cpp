// Compiled with AVX enabled: nothing here may run on a processor without it,
// so this file holds this one function and includes no header whose inline
// functions another file could share.
#include <sleef.h>

#include "SinesCosinesWide.h"

namespace engine {

#if defined(__AVX__)
void FourBy256(const double* values, double* sines, double* cosines) {
  const Sleef___m256d_2 both = Sleef_sincosd4_u35(_mm256_loadu_pd(values));
  _mm256_storeu_pd(sines, both.x);
  _mm256_storeu_pd(cosines, both.y);
}
#endif

}  // namespace engine
