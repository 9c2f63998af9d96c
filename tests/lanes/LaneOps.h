#ifndef MIRELTA_TESTS_LANEOPS_H
#define MIRELTA_TESTS_LANEOPS_H
// The complex arithmetic of the packs of one instruction set applied to
// arrays of operands (a + ib) and (c + id), n a multiple of 8: the product,
// the quotient, the quotient of the real a by (c + id) and the modulus of
// (a + ib). One translation unit per instruction set instantiates it.

#include <cstddef>

#include <xsimd/xsimd.hpp>

#include "hellib/HELLanes.h"

namespace lanetest {

struct Operands {
   const double *a, *b, *c, *d;
   std::size_t   n;
};

struct Results {
   double *mulRe, *mulIm, *divRe, *divIm, *realDivRe, *realDivIm, *abs;
};

template <typename Arch>
void Apply(const Operands &x, const Results &r)
{
   typedef xsimd::batch<double, Arch> B;
   for (std::size_t i = 0; i < x.n; i += B::size) {
      const hel::CxPack<B> u(B::load_unaligned(x.a + i), B::load_unaligned(x.b + i));
      const hel::CxPack<B> v(B::load_unaligned(x.c + i), B::load_unaligned(x.d + i));
      const hel::CxPack<B> m = u * v, q = u / v, rq = u.re / v;
      m.re.store_unaligned(r.mulRe + i);
      m.im.store_unaligned(r.mulIm + i);
      q.re.store_unaligned(r.divRe + i);
      q.im.store_unaligned(r.divIm + i);
      rq.re.store_unaligned(r.realDivRe + i);
      rq.im.store_unaligned(r.realDivIm + i);
      abs(u).store_unaligned(r.abs + i);
   }
}

void ApplySSE2(const Operands &x, const Results &r);
void ApplyAVX2(const Operands &x, const Results &r);
void ApplyAVX512(const Operands &x, const Results &r);

} // namespace lanetest

#endif
