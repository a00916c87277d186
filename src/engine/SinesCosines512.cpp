// Compiled with AVX-512 enabled: nothing here may run on a processor without
// it, so this file holds this one function and includes no header whose
// inline functions another file could share.
#include <sleef.h>

#include "SinesCosinesWide.h"

namespace engine {

#if defined(__AVX512F__)
void EightBy512(const double* values, double* sines, double* cosines) {
  const Sleef___m512d_2 both = Sleef_sincosd8_u35(_mm512_loadu_pd(values));
  _mm512_storeu_pd(sines, both.x);
  _mm512_storeu_pd(cosines, both.y);
}
#endif

}  // namespace engine
