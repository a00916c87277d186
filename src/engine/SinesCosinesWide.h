#pragma once
// The wide variants of SinesAndCosines, each in a file of its own that alone
// is compiled for its instructions; each is called only where the processor
// has them.

namespace engine {

// Four values: AVX.
void FourBy256(const double* values, double* sines, double* cosines);
// Eight values: AVX-512.
void EightBy512(const double* values, double* sines, double* cosines);

}  // namespace engine
