#ifndef MIRELTA_HELLANES_H
#define MIRELTA_HELLANES_H
//*************************************************************************
//* HELLanes: the kernels' lane type for packs of doubles (xsimd batches)
//*
//* A pack holds one double per event. Its complex numbers (CxPack) do, in
//* every lane, what std::complex<double> does for one event:
//*   - a product is (ac - bd) + i(ad + bc), and where both parts come out
//*     NaN the lane is redone by std::complex (the C99 recovery of
//*     infinities); a unit that defines MIRELTA_PLAIN_PACK_PRODUCTS before
//*     including this header takes the plain product alone, which has the
//*     same bits unless an invalid operation, an overflow or a division by
//*     zero raised its flag or an operand is not finite (LCMEBatchLanes.h);
//*   - a quotient is the scaled Smith algorithm of the run-time library's
//*     complex division (__divdc3), with its thresholds and its two orders
//*     of evaluation, and a lane with a non-finite operand or a NaN + i NaN
//*     result is redone by std::complex;
//*   - the modulus is glibc's hypot evaluated on the lanes (detail::Modulus),
//*     where the library has checked that this libm's std::abs is that
//*     evaluation and the parts are finite; otherwise std::abs lane by lane.
//* Mixed real/complex operations take the component-wise form std::complex
//* gives them; a negation is exact, zeros included. The tests compare every operation with std::complex over
//* random and extreme operands, bit for bit.
//*
//* Only the batch evaluation includes this header, in translation units
//* compiled for one instruction set each.
//*************************************************************************


#include <utility>

#include <xsimd/xsimd.hpp>

#include "hellib/HELKernels.h"

namespace hel {

template <typename B>
struct CxPack {
   B re; // real parts
   B im; // imaginary parts

   CxPack() : re(0.), im(0.) {}
   CxPack(Double_t x) : re(x), im(0.) {}
   CxPack(const B &x) : re(x), im(0.) {}
   CxPack(Double_t r, Double_t i) : re(r), im(i) {}
   CxPack(const B &r, const B &i) : re(r), im(i) {}
   CxPack(const Complex_t &z) : re(z.real()), im(z.imag()) {}
};

namespace lanes {

template <typename B>
using Mask = typename B::batch_bool_type;

// Redoes the lanes of `redo` with the one-event operation op on the
// operands' lanes; the other lanes keep `result`. Rarely taken, and kept
// out of line so that the arithmetic around it stays inline.
template <typename B, typename Op>
__attribute__((noinline, cold)) void RedoLanes(const Mask<B> &redo, const CxPack<B> &a, const CxPack<B> &b, CxPack<B> &result, Op op)
{
   constexpr std::size_t n = B::size;
   alignas(64) Double_t ar[n], ai[n], br[n], bi[n], rr[n], ri[n], m[n];
   a.re.store_aligned(ar);
   a.im.store_aligned(ai);
   b.re.store_aligned(br);
   b.im.store_aligned(bi);
   result.re.store_aligned(rr);
   result.im.store_aligned(ri);
   xsimd::select(redo, B(1.), B(0.)).store_aligned(m);
   for (std::size_t k = 0; k < n; ++k) {
      if (m[k] == 0.) continue;
      const Complex_t z = op(Complex_t(ar[k], ai[k]), Complex_t(br[k], bi[k]));
      rr[k] = z.real();
      ri[k] = z.imag();
   }
   result.re = B::load_aligned(rr);
   result.im = B::load_aligned(ri);
}

} // namespace lanes

//_________________________________________________________________________
// Complex arithmetic of packs.
template <typename B>
inline CxPack<B> operator+(const CxPack<B> &a, const CxPack<B> &b)
{
   return {a.re + b.re, a.im + b.im};
}

template <typename B>
inline CxPack<B> operator-(const CxPack<B> &a, const CxPack<B> &b)
{
   return {a.re - b.re, a.im - b.im};
}

namespace lanes {
// -x as for one double, zeros included: -0 - x, one subtraction in the
// floating-point domain. (xsimd's AVX-512 negation is 0 - x, which gives
// +0 for +0.) Only the sign of a NaN may differ, as it may in any sum.
template <typename B>
inline B Negate(const B &x)
{
   return B(-0.) - x;
}
} // namespace lanes

template <typename B>
inline CxPack<B> operator-(const CxPack<B> &a)
{
   return {lanes::Negate(a.re), lanes::Negate(a.im)};
}

// Inlined at every use: the common case is six lane operations and a test,
// less than the cost of a call.
template <typename B>
inline __attribute__((always_inline)) CxPack<B> operator*(const CxPack<B> &a, const CxPack<B> &b)
{
   CxPack<B> r{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
#ifndef MIRELTA_PLAIN_PACK_PRODUCTS
   if (!xsimd::any(xsimd::isnan(r.re))) return r; // the common case, in one test
   const lanes::Mask<B> lost = xsimd::isnan(r.re) & xsimd::isnan(r.im);
   if (xsimd::any(lost)) lanes::RedoLanes(lost, a, b, r, [](Complex_t u, Complex_t v) { return u * v; });
#endif
   return r;
}

template <typename B>
inline CxPack<B> operator/(const CxPack<B> &a, const CxPack<B> &b)
{
   const lanes::Mask<B> cSmaller = xsimd::abs(b.re) < xsimd::abs(b.im);
   CxPack<B> r, s;
   const Bool_t some = xsimd::any(cSmaller), all = xsimd::all(cSmaller);
   if (some) detail::ScaledSmith(a.re, a.im, b.re, b.im, kTRUE, r.re, r.im);
   if (!all) detail::ScaledSmith(a.re, a.im, b.re, b.im, kFALSE, s.re, s.im);
   if (!some) r = s;
   else if (!all) r = {xsimd::select(cSmaller, r.re, s.re), xsimd::select(cSmaller, r.im, s.im)};
   const lanes::Mask<B> finite =
      xsimd::isfinite(a.re) & xsimd::isfinite(a.im) & xsimd::isfinite(b.re) & xsimd::isfinite(b.im);
   const lanes::Mask<B> redo = (!finite) | (xsimd::isnan(r.re) & xsimd::isnan(r.im));
   if (xsimd::any(redo)) lanes::RedoLanes(redo, a, b, r, [](Complex_t u, Complex_t v) { return u / v; });
   return r;
}

// With a complex constant of one event.
template <typename B>
inline CxPack<B> operator*(const Complex_t &a, const CxPack<B> &b)
{
   return CxPack<B>(a) * b;
}
template <typename B>
inline CxPack<B> operator*(const CxPack<B> &a, const Complex_t &b)
{
   return a * CxPack<B>(b);
}


// With a real operand, as std::complex: x z and z x scale both parts, z / x
// divides both, x / z is the complex quotient of x + 0i, z + x and x + z add
// to the real part, x - z is -z + x.
#define MIRELTA_CXPACK_REAL_OPS(Real)                                                                              \
   template <typename B>                                                                                            \
   inline CxPack<B> operator*(const Real &x, const CxPack<B> &z) { return {z.re * x, z.im * x}; }                  \
   template <typename B>                                                                                            \
   inline CxPack<B> operator*(const CxPack<B> &z, const Real &x) { return {z.re * x, z.im * x}; }                  \
   template <typename B>                                                                                            \
   inline CxPack<B> operator/(const CxPack<B> &z, const Real &x) { return {z.re / x, z.im / x}; }                  \
   template <typename B>                                                                                            \
   inline CxPack<B> operator/(const Real &x, const CxPack<B> &z) { return CxPack<B>(B(x), B(0.)) / z; }            \
   template <typename B>                                                                                            \
   inline CxPack<B> operator+(const CxPack<B> &z, const Real &x) { return {z.re + x, z.im}; }                      \
   template <typename B>                                                                                            \
   inline CxPack<B> operator+(const Real &x, const CxPack<B> &z) { return {z.re + x, z.im}; }                      \
   template <typename B>                                                                                            \
   inline CxPack<B> operator-(const CxPack<B> &z, const Real &x) { return {z.re - x, z.im}; }                      \
   template <typename B>                                                                                            \
   inline CxPack<B> operator-(const Real &x, const CxPack<B> &z) { return {lanes::Negate(z.re) + x, lanes::Negate(z.im)}; }

MIRELTA_CXPACK_REAL_OPS(Double_t)
MIRELTA_CXPACK_REAL_OPS(B)
#undef MIRELTA_CXPACK_REAL_OPS

// |z| lane by lane, by the one-event std::abs (hypot).
template <typename B>
__attribute__((noinline, cold)) B AbsByLane(const CxPack<B> &z)
{
   constexpr std::size_t n = B::size;
   alignas(64) Double_t re[n], im[n];
   z.re.store_aligned(re);
   z.im.store_aligned(im);
   for (std::size_t k = 0; k < n; ++k) re[k] = std::abs(Complex_t(re[k], im[k]));
   return B::load_aligned(re);
}
// |z|: for finite parts on the lanes, by the evaluation of this libm's
// hypot where the library has found it to be that of detail::Modulus,
// otherwise lane by lane.
template <typename B>
inline B abs(const CxPack<B> &z)
{
   const B big(DBL_MAX);
   if (detail::LaneModulusMatchesLibm() && xsimd::all((xsimd::abs(z.re) <= big) & (xsimd::abs(z.im) <= big)))
      return detail::Modulus(z.re, z.im);
   return AbsByLane(z);
}

//_________________________________________________________________________
// Lane choice between two values of the same kind.
namespace lanes {
template <typename B>
inline B Select(const Mask<B> &m, const B &a, const B &b)
{
   return xsimd::select(m, a, b);
}
template <typename B>
inline CxPack<B> Select(const Mask<B> &m, const CxPack<B> &a, const CxPack<B> &b)
{
   return {xsimd::select(m, a.re, b.re), xsimd::select(m, a.im, b.im)};
}
template <typename B>
inline detail::Components<B> Select(const Mask<B> &m, const detail::Components<B> &a,
                                    const detail::Components<B> &b)
{
   detail::Components<B> r;
   for (Int_t k = 0; k < 4; ++k) r.c[k] = Select(m, a.c[k], b.c[k]);
   return r;
}
template <typename B>
inline detail::SpinorSet<B> Select(const Mask<B> &m, const detail::SpinorSet<B> &a, const detail::SpinorSet<B> &b)
{
   detail::SpinorSet<B> r;
   for (Int_t k = 0; k < 2; ++k) r.c[k] = Select(m, a.c[k], b.c[k]);
   return r;
}
} // namespace lanes

template <typename A>
struct Lanes<xsimd::batch<Double_t, A>> {
   typedef xsimd::batch<Double_t, A> R;
   typedef CxPack<R>                 Complex;
   typedef lanes::Mask<R>            Mask;
   static R Sqrt(const R &x) { return xsimd::sqrt(x); }
   static R Max(const R &a, const R &b) { return xsimd::select(a >= b, a, b); } // as TMath::Max
   static R Min(const R &a, const R &b) { return xsimd::select(a <= b, a, b); } // as TMath::Min
   static R CopySign(const R &a, const R &b) { return xsimd::copysign(a, b); }
   static R Abs(const R &a) { return xsimd::abs(a); }
   static R Select(const Mask &mask, const R &a, const R &b) { return xsimd::select(mask, a, b); }
   static Complex Select(const Mask &mask, const Complex &a, const Complex &b) { return lanes::Select(mask, a, b); }
   static Bool_t All(const Mask &mask) { return xsimd::all(mask); }
   static Bool_t Any(const Mask &mask) { return xsimd::any(mask); }
   // f, a function of one event's values, applied to each lane's.
   template <typename F, typename... Args>
   static R Map(F &&f, const Args &...a)
   {
      constexpr std::size_t n = R::size;
      alignas(64) Double_t in[sizeof...(Args)][n], out[n];
      std::size_t k = 0;
      ((a.store_aligned(in[k++])), ...);
      for (std::size_t l = 0; l < n; ++l) out[l] = Apply(f, in, l, std::make_index_sequence<sizeof...(Args)>());
      return R::load_aligned(out);
   }
   template <typename F, std::size_t M, std::size_t... I>
   static Double_t Apply(F &f, const Double_t (&in)[M][R::size], std::size_t l, std::index_sequence<I...>)
   {
      return f(in[I][l]...);
   }
   // Each side only where some lane needs it.
   template <typename Then, typename Otherwise>
   static auto Branch(const Mask &mask, Then &&then, Otherwise &&otherwise) -> decltype(then())
   {
      if (xsimd::all(mask)) return then();
      if (xsimd::none(mask)) return otherwise();
      return lanes::Select(mask, then(), otherwise());
   }
};

//_________________________________________________________________________
// detail::TimeComponentDominates for a pack of legs: the squared moduli
// decide the lanes where they leave no doubt, as for one leg; the other
// lanes are decided by the one-event test itself, with its moduli.
template <typename A>
inline lanes::Mask<xsimd::batch<Double_t, A>> TimeComponentDominates(const VectorT<xsimd::batch<Double_t, A>> &x)
{
   typedef xsimd::batch<Double_t, A> B;
   typedef Lanes<B> L;
   B n[4];
   lanes::Mask<B> plain(true);
   for (Int_t mu = 0; mu < 4; ++mu) {
      const B &re = x[mu].re, &im = x[mu].im;
      n[mu] = re * re + im * im;
      plain = plain & (((n[mu] >= B(1e-280)) & (n[mu] <= B(1e280))) | ((re == B(0.)) & (im == B(0.))));
   }
   const B m = L::Max(L::Max(n[1], n[2]), n[3]);
   const lanes::Mask<B> zero = n[0] == B(0.), yes = plain & !zero & (n[0] >= B(0.0121) * m);
   const lanes::Mask<B> no = plain & (zero | (n[0] <= B(0.0081) * m));
   if (xsimd::all(yes | no)) return yes;
   constexpr std::size_t w = B::size;
   alignas(64) Double_t c[4][2][w], decided[w], answer[w];
   for (Int_t mu = 0; mu < 4; ++mu) {
      x[mu].re.store_aligned(c[mu][0]);
      x[mu].im.store_aligned(c[mu][1]);
   }
   xsimd::select(yes | no, B(1.), B(0.)).store_aligned(decided);
   xsimd::select(yes, B(1.), B(0.)).store_aligned(answer);
   for (std::size_t k = 0; k < w; ++k) {
      if (decided[k] != 0.) continue;
      Vector leg{};
      for (Int_t mu = 0; mu < 4; ++mu) leg[mu] = Complex_t(c[mu][0][k], c[mu][1][k]);
      answer[k] = detail::TimeComponentDominates(leg) ? 1. : 0.;
   }
   return B::load_aligned(answer) != B(0.);
}

} // namespace hel

namespace xsimd {
// A complex constant of one event times real lanes scales both of its parts,
// as std::complex does. It lives with the lane type, where the kernels'
// calls find it.
template <typename A>
inline hel::CxPack<batch<double, A>> operator*(const std::complex<double> &a, const batch<double, A> &x)
{
   return {batch<double, A>(a.real()) * x, batch<double, A>(a.imag()) * x};
}
} // namespace xsimd

#endif
