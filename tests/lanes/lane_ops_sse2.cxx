// The pack arithmetic on SSE2, compiled for SSE2 alone.
#include "lanes/LaneOps.h"

void lanetest::ApplySSE2(const Operands &x, const Results &r)
{
   Apply<xsimd::sse2>(x, r);
}

void lanetest::ReduceSSE2(const Legs &x)
{
   Reduce<xsimd::sse2>(x);
}

lanetest::ModulusMismatch lanetest::CompareModuliSSE2(std::uint64_t seed, std::size_t n)
{
   return CompareModuli<xsimd::sse2>(seed, n);
}
