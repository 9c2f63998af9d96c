#ifndef MIRELTA_TESTS_LANEOPS_H
#define MIRELTA_TESTS_LANEOPS_H
// The complex arithmetic of the packs of one instruction set applied to
// arrays of operands (a + ib) and (c + id), n a multiple of 8: the product,
// the quotient, the quotient of the real a by (c + id), the modulus and the
// negation of (a + ib) and the difference a - (c + id); the reduced momentum of vector legs, the triple-gauge
// vertex's test of the time component against the spatial ones; and the
// modulus of a stream of random operands against std::abs. One
// translation unit per instruction set instantiates them.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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

// A stream of finite random operands (x, y) for the modulus, in four kinds
// that take turns: arbitrary bits (any sign, mantissa and exponent); x in
// [1, 2) and y below 16 down to 2^-60, where the correction of the square
// root decides the last bit; both operands about the thresholds of scaling
// (exponents 500 to 525 and -530 to -440) with ratios of every size up to
// 2^64, across the cut 2^-54 below which the smaller is dropped; and
// subnormal y with x below 2^-847. Exponents and mantissas are set in the
// bits, so that the stream is cheap beside the moduli.
class ModulusOperands {
public:
   explicit ModulusOperands(std::uint64_t seed) : fState(seed) {}
   void Next(std::size_t i, double &x, double &y)
   {
      const std::uint64_t r = Bits(), s = Bits(), t = Bits();
      switch (i % 4) {
      case 0:
         x = Finite(r), y = Finite(s);
         return;
      case 1:
         x = Make(r, 1023), y = Make(s, 1026 - int(t % 64));
         return;
      case 2: {
         const int e = 1023 + (t % 2 ? 500 : -530) + int((t >> 1) % 91);
         x = Make(r, e), y = Make(s, e - int((t >> 8) % 65));
         if ((t >> 16) % 2) std::swap(x, y);
         return;
      }
      default:
         x = Make(r, 1 + int(t % 175)), y = Make(s, 0);
         return;
      }
   }

private:
   std::uint64_t Bits() // splitmix64
   {
      std::uint64_t z = (fState += 0x9e3779b97f4a7c15ULL);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      return z ^ (z >> 31);
   }
   // The double of biased exponent e (0: subnormal) with the random mantissa
   // and sign of `bits`.
   static double Make(std::uint64_t bits, int e)
   {
      return Of((bits & 0x800fffffffffffffULL) | (std::uint64_t(e) << 52));
   }
   static double Finite(std::uint64_t bits)
   {
      if (((bits >> 52) & 0x7ff) == 0x7ff) bits ^= 1ULL << 52; // not infinite, not NaN
      return Of(bits);
   }
   static double Of(std::uint64_t bits)
   {
      double x;
      std::memcpy(&x, &bits, sizeof x);
      return x;
   }
   std::uint64_t fState;
};

// The operands of n moduli whose pack modulus differs from std::abs's bits.
struct ModulusMismatch {
   std::size_t count = 0;
   double x = 0., y = 0.; // the first of them
};

template <typename Arch>
ModulusMismatch CompareModuli(std::uint64_t seed, std::size_t n)
{
   typedef xsimd::batch<double, Arch> B;
   constexpr std::size_t w = B::size;
   ModulusOperands operands(seed);
   ModulusMismatch m;
   alignas(64) double x[w], y[w], r[w];
   for (std::size_t i = 0; i < n; i += w) {
      for (std::size_t k = 0; k < w; ++k) operands.Next(i + k, x[k], y[k]);
      abs(hel::CxPack<B>(B::load_aligned(x), B::load_aligned(y))).store_aligned(r);
      for (std::size_t k = 0; k < w; ++k) {
         const double a = std::abs(std::complex<double>(x[k], y[k]));
         if (std::memcmp(&a, &r[k], sizeof a) == 0) continue;
         if (m.count++ == 0) m.x = x[k], m.y = y[k];
      }
   }
   return m;
}

void ApplySSE2(const Operands &x, const Results &r);
void ApplyAVX2(const Operands &x, const Results &r);
void ApplyAVX512(const Operands &x, const Results &r);
void ReduceSSE2(const Legs &x);
void ReduceAVX2(const Legs &x);
void ReduceAVX512(const Legs &x);
ModulusMismatch CompareModuliSSE2(std::uint64_t seed, std::size_t n);
ModulusMismatch CompareModuliAVX2(std::uint64_t seed, std::size_t n);
ModulusMismatch CompareModuliAVX512(std::uint64_t seed, std::size_t n);

} // namespace lanetest

#endif
