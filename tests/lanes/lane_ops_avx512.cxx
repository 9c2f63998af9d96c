// The pack arithmetic on AVX512, compiled for AVX512 alone.
#include "lanes/LaneOps.h"

void lanetest::ApplyAVX512(const Operands &x, const Results &r)
{
   Apply<xsimd::avx512f>(x, r);
}

void lanetest::ReduceAVX512(const Legs &x)
{
   Reduce<xsimd::avx512f>(x);
}

lanetest::ModulusMismatch lanetest::CompareModuliAVX512(std::uint64_t seed, std::size_t n)
{
   return CompareModuli<xsimd::avx512f>(seed, n);
}
