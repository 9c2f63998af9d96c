#ifndef MIRELTA_TESTS_LANEOPS_H
#define MIRELTA_TESTS_LANEOPS_H
// The complex arithmetic of the packs of one instruction set applied to
// arrays of operands (a + ib) and (c + id), n a multiple of 8: the product,
// the quotient, the quotient of the real a by (c + id), the modulus and the
// negation of (a + ib) and the difference a - (c + id); and the reduced momentum of vector legs, the triple-gauge
// vertex's test of the time component against the spatial ones. One
// translation unit per instruction set instantiates them.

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
   double *negRe, *negIm, *realSubRe, *realSubIm; // -(a + ib), a - (c + id)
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
      const hel::CxPack<B> n = -u, rs = u.re - v;
      n.re.store_unaligned(r.negRe + i);
      n.im.store_unaligned(r.negIm + i);
      rs.re.store_unaligned(r.realSubRe + i);
      rs.im.store_unaligned(r.realSubIm + i);
   }
}

// Vector legs: components x[mu] = (re[mu][i], im[mu][i]) and momentum
// p[mu][i]; their reduced momenta r[mu] = (rre[mu][i], rim[mu][i]).
struct Legs {
   const double *re[4], *im[4], *p[4];
   double       *rre[4], *rim[4];
   std::size_t   n;
};

template <typename Arch>
void Reduce(const Legs &x)
{
   typedef xsimd::batch<double, Arch> B;
   for (std::size_t i = 0; i < x.n; i += B::size) {
      hel::VectorT<B> leg;
      for (int mu = 0; mu < 4; ++mu) {
         leg[mu] = hel::CxPack<B>(B::load_unaligned(x.re[mu] + i), B::load_unaligned(x.im[mu] + i));
         leg.p(mu) = B::load_unaligned(x.p[mu] + i);
      }
      const hel::detail::ReducedMomentum<B> r(leg);
      for (int mu = 0; mu < 4; ++mu) {
         r.r[mu].re.store_unaligned(x.rre[mu] + i);
         r.r[mu].im.store_unaligned(x.rim[mu] + i);
      }
   }
}

void ApplySSE2(const Operands &x, const Results &r);
void ApplyAVX2(const Operands &x, const Results &r);
void ApplyAVX512(const Operands &x, const Results &r);
void ReduceSSE2(const Legs &x);
void ReduceAVX2(const Legs &x);
void ReduceAVX512(const Legs &x);

} // namespace lanetest

#endif
