// The pack arithmetic on AVX2, compiled for AVX2 alone.
#include "lanes/LaneOps.h"

void lanetest::ApplyAVX2(const Operands &x, const Results &r)
{
   Apply<xsimd::avx2>(x, r);
}

void lanetest::ReduceAVX2(const Legs &x)
{
   Reduce<xsimd::avx2>(x);
}

lanetest::ModulusMismatch lanetest::CompareModuliAVX2(std::uint64_t seed, std::size_t n)
{
   return CompareModuli<xsimd::avx2>(seed, n);
}
