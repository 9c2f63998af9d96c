#ifndef MIRELTA_HELKERNELS_H
#define MIRELTA_HELKERNELS_H
//*************************************************************************
//* HELKernels: the formulas of the helicity-amplitude toolkit on plain values
//*
//* Every external wave function, off-shell current and vertex of HELLib as
//* an inline function of small value types: a four-momentum of four doubles
//* and four complex components, no ROOT objects. The HEL classes construct
//* themselves through these functions, and the processes evaluate their
//* amplitudes with them directly, so that each formula exists once.
//*
//* The conventions are HELLib's (metric (+,-,-,-), chiral Dirac matrices,
//* flow signs, propagator denominator), and every formula is evaluated in
//* the same order and grouping as there; a four-momentum's products are
//* those of ROOT's TLorentzVector (Mag2 = E^2 - ((px^2 + py^2) + pz^2)) and
//* of the library's Minkowski product (((E E' - px px') - py py') - pz pz').
//*
//* The kernels a batch of events evaluates lane by lane are templates on
//* the lane type R: Double_t for one event, a pack of doubles for several
//* (HELLanes.h). Lanes<R> gives what differs: the complex type, the square
//* root, comparisons and Branch, which takes one side of a test for one
//* event and, for a pack, the side each lane needs. Every lane performs the
//* one-event operations in the same order.
//*************************************************************************

#include <array>
#include <cfloat>
#include <cmath>
#include <complex>

#include "RtypesCore.h"
#include "TMath.h"

typedef std::complex<Double_t> Complex_t;

namespace hel {

//_________________________________________________________________________
// What the kernels need of a lane type; specialised for packs in HELLanes.h.
template <typename R>
struct Lanes;

template <>
struct Lanes<Double_t> {
   typedef std::complex<Double_t> Complex;
   typedef Bool_t                 Mask;
   static Double_t Sqrt(Double_t x) { return TMath::Sqrt(x); }
   static Double_t Max(Double_t a, Double_t b) { return TMath::Max(a, b); }
   static Double_t Min(Double_t a, Double_t b) { return TMath::Min(a, b); }
   static Double_t CopySign(Double_t a, Double_t b) { return std::copysign(a, b); }
   static Double_t Abs(Double_t a) { return std::fabs(a); }
   static Double_t Select(Bool_t mask, Double_t a, Double_t b) { return mask ? a : b; }
   static Complex  Select(Bool_t mask, const Complex &a, const Complex &b) { return mask ? a : b; }
   static Bool_t   All(Bool_t mask) { return mask; }
   static Bool_t   Any(Bool_t mask) { return mask; }
   // f, a function of one event's values, applied to each lane's.
   template <typename F, typename... A>
   static Double_t Map(F &&f, A... a)
   {
      return f(a...);
   }
   // then() where the mask holds, otherwise() elsewhere.
   template <typename Then, typename Otherwise>
   static __attribute__((always_inline)) auto Branch(Bool_t mask, Then &&then, Otherwise &&otherwise)
      -> decltype(then())
   {
      return mask ? then() : otherwise();
   }
};

template <typename R>
using ComplexOf = typename Lanes<R>::Complex;

//_________________________________________________________________________
// The complex quotient (a + ib)/(c + id) of the run-time library
// (__divdc3): Smith's algorithm with scaled operands.
namespace detail {

// Half the largest double, the smallest normal, the epsilon that triggers
// scaling up, 1/epsilon, and the bound below which operands may be scaled
// up safely.
constexpr Double_t kBig = DBL_MAX / 2.;
constexpr Double_t kMin = DBL_MIN;
constexpr Double_t kMin2 = DBL_EPSILON;
constexpr Double_t kMinScale = 1. / DBL_EPSILON;
constexpr Double_t kMax2 = kBig * kMin2;

// One side of the quotient of finite operands: dLarger for |c| < |d|,
// otherwise |c| >= |d| (for a pack: the lanes of that side). Operands whose
// larger divisor component is huge are halved; small ones are scaled up by
// 1/epsilon, so that no intermediate underflows; the ratio of the divisor
// components then decides the order of evaluation.
template <typename R>
inline void ScaledSmith(R a, R b, R c, R d, Bool_t dLarger, R &x, R &y)
{
   typedef Lanes<R> L;
   const R h = L::Select(L::Abs(dLarger ? d : c) >= R(kBig), R(0.5), R(1.));
   a = a * h, b = b * h, c = c * h, d = d * h;
   const R aa = L::Abs(a), ab = L::Abs(b), big = L::Abs(dLarger ? d : c);
   const auto up = (big < R(kMin2)) | ((aa < R(kMin)) & (ab < R(kMax2)) & (big < R(kMax2))) |
                   ((ab < R(kMin)) & (aa < R(kMax2)) & (big < R(kMax2)));
   const R u = L::Select(up, R(kMinScale), R(1.));
   a = a * u, b = b * u, c = c * u, d = d * u;
   // A ratio that is not a normal number is not multiplied by: the
   // dividend is divided by the larger component first (rare; only then
   // computed).
   if (dLarger) {
      const R ratio = c / d;
      const R denom = (c * ratio) + d;
      const auto plain = L::Abs(ratio) > R(kMin);
      x = ((a * ratio) + b) / denom;
      y = ((b * ratio) - a) / denom;
      if (!L::All(plain)) {
         x = L::Select(plain, x, ((c * (a / d)) + b) / denom);
         y = L::Select(plain, y, ((c * (b / d)) - a) / denom);
      }
   } else {
      const R ratio = d / c;
      const R denom = (d * ratio) + c;
      const auto plain = L::Abs(ratio) > R(kMin);
      x = ((b * ratio) + a) / denom;
      y = (b - (a * ratio)) / denom;
      if (!L::All(plain)) {
         x = L::Select(plain, x, (a + (d * (b / c))) / denom);
         y = L::Select(plain, y, (b - (d * (a / c))) / denom);
      }
   }
}

// z / w of one event, inline: the same bits as std::complex's quotient.
// Non-finite operands, and a NaN + i NaN result, go to the run-time
// library for its recovery of infinities.
inline Complex_t Quotient(const Complex_t &z, const Complex_t &w)
{
   const Double_t a = z.real(), b = z.imag(), c = w.real(), d = w.imag();
   if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) {
      Double_t x, y;
      ScaledSmith(a, b, c, d, std::fabs(c) < std::fabs(d), x, y);
      if (!(std::isnan(x) && std::isnan(y))) return {x, y};
   }
   return z / w;
}
// For a pack, its own quotient.
template <typename C>
inline C Quotient(const C &z, const C &w)
{
   return z / w;
}

// |x + iy| of finite x and y in the evaluation of glibc's hypot (from
// version 2.35, the algorithm of C. F. Borges, "An improved algorithm for
// hypot(a, b)", arXiv:1904.09481): of the larger and the smaller modulus,
// ax >= ay, the smaller is dropped where it is below half an ulp of the
// larger; otherwise both are scaled by 2^-600 (ax > 2^511) or 2^600
// (ay < 2^-459) so that neither their squares nor the correction's terms
// overflow or underflow, and
// the rounded square root h of ax^2 + ay^2 is corrected once by its error,
// which the operands give exactly enough: h -= (t1 + t2) / 2h. Every step is
// one IEEE operation, so a pack's lanes get the bits of one double; whether
// they are std::abs's bits is this libm's matter, which
// LaneModulusMatchesLibm() checks once.
template <typename R>
inline R Modulus(const R &x, const R &y)
{
   typedef Lanes<R> L;
   constexpr Double_t kEps = 0x1p-54, kLarge = 0x1p+511, kTiny = 0x1p-459, kDown = 0x1p-600, kUp = 0x1p+600;
   const R ux = L::Abs(x), uy = L::Abs(y);
   const auto swap = ux < uy;
   const R ax = L::Select(swap, uy, ux), ay = L::Select(swap, ux, uy);
   const auto large = ax > R(kLarge), tiny = (ax <= R(kLarge)) & (ay < R(kTiny));
   const auto notTiny = large | (ay >= R(kTiny));
   const auto negligible = (notTiny & (ay <= ax * R(kEps))) | (tiny & (ax >= ay / R(kEps)));
   const R in = L::Select(large, R(kDown), L::Select(tiny, R(kUp), R(1.)));
   const R out = L::Select(large, R(kUp), L::Select(tiny, R(kDown), R(1.)));
   // Where the smaller modulus is dropped, harmless operands keep the
   // unused correction free of invalid operations.
   const R a = L::Select(negligible, R(1.), ax * in), b = L::Select(negligible, R(1.), ay * in);
   const R h = L::Sqrt(a * a + b * b);
   const auto nearEqual = h <= R(2.) * b;
   const R db = h - b, da = h - a;
   const R t1 = L::Select(nearEqual, a * (R(2.) * db - a), R(2.) * da * (a - R(2.) * b));
   const R t2 = L::Select(nearEqual, (db - R(2.) * (a - b)) * db, (R(4.) * da - b) * b + da * da);
   const R corrected = h - (t1 + t2) / (R(2.) * h);
   return L::Select(negligible, ax + ay, corrected * out);
}
// Whether Modulus() gives the bits of std::abs (this libm's hypot) over
// extreme and random operands; checked once, on first use.
Bool_t LaneModulusMatchesLibm();

} // namespace detail

//_________________________________________________________________________
// A four-momentum (E, px, py, pz) [GeV].
template <typename R>
struct MomentumT {
   R v[4]; // E, px, py, pz

   R  operator()(Int_t i) const { return v[i]; }
   R &operator()(Int_t i) { return v[i]; }
   R  Mag2() const { return v[0] * v[0] - (v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); } // invariant mass^2
   R  VectMag() const { return Lanes<R>::Sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); } // |p|
   R  Pt2() const { return v[1] * v[1] + v[2] * v[2]; }
   R  Pt() const { return Lanes<R>::Sqrt(Pt2()); }
};
typedef MomentumT<Double_t> Momentum;

template <typename R>
inline MomentumT<R> operator+(const MomentumT<R> &a, const MomentumT<R> &b)
{
   return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}

template <typename R>
inline MomentumT<R> operator-(const MomentumT<R> &a, const MomentumT<R> &b)
{
   return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}

// Minkowski product of two momenta.
template <typename R>
inline R Dot(const MomentumT<R> &a, const MomentumT<R> &b)
{
   return a(0) * b(0) - a(1) * b(1) - a(2) * b(2) - a(3) * b(3);
}

// The flow sign times a physical momentum.
template <typename R>
inline MomentumT<R> FlowMomentum(const MomentumT<R> &p, Int_t sign)
{
   const Double_t s = sign;
   return {{s * p(0), s * p(1), s * p(2), s * p(3)}};
}

//_________________________________________________________________________
// Wave functions: four complex components (a scalar: one) and the momentum
// of the line.
template <typename R>
struct FermionT {
   ComplexOf<R> c[4];     // spinor components
   MomentumT<R> p;        // flow sign times physical momentum, or the current's momentum
   Bool_t       incoming; // column spinor (true) or barred spinor (false)

   const ComplexOf<R> &operator[](Int_t i) const { return c[i]; }
   ComplexOf<R>       &operator[](Int_t i) { return c[i]; }
};
typedef FermionT<Double_t> Fermion;

template <typename R>
struct VectorT {
   ComplexOf<R> c[4]; // contravariant components t, x, y, z
   MomentumT<R> p;    // momentum of the line

   const ComplexOf<R> &operator[](Int_t i) const { return c[i]; }
   ComplexOf<R>       &operator[](Int_t i) { return c[i]; }
};
typedef VectorT<Double_t> Vector;

template <typename R>
struct ScalarT {
   ComplexOf<R> c; // the value
   MomentumT<R> p; // momentum of the line
};
typedef ScalarT<Double_t> Scalar;

//_________________________________________________________________________
// Shared pieces.
namespace detail {

const Complex_t kI(0., 1.);

// Imaginary part of the propagator denominator: |M Gamma| on time-like
// lines (sign bit of q^2 clear), none on space-like ones.
template <typename R>
inline R WidthTerm(Double_t mgam, R q2)
{
   return Lanes<R>::Max(Lanes<R>::CopySign(R(mgam), q2), R(0.));
}

// D = (q^2 - M^2) + i w
template <typename R>
inline ComplexOf<R> Denominator(R q2, Double_t m, Double_t gam)
{
   return ComplexOf<R>(q2 - m * m, WidthTerm(m * gam, q2));
}

// Minkowski products, accumulated as ((a0 b0 - a1 b1) - a2 b2) - a3 b3.
template <typename A, typename B>
inline auto DotC(const A &a, const B &b) -> decltype(a[0] * b[0])
{
   return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
}

template <typename R, typename B>
inline ComplexOf<R> DotPC(const MomentumT<R> &p, const B &b)
{
   return p(0) * b[0] - p(1) * b[1] - p(2) * b[2] - p(3) * b[3];
}

// epsilon_{abcd} p1^a v1^b p2^c v2^d over the 24 permutations in
// lexicographic order, components as stored, epsilon_{0123} = +1.
template <typename R>
inline ComplexOf<R> LeviCivita(const MomentumT<R> &p1, const VectorT<R> &v1, const MomentumT<R> &p2,
                               const VectorT<R> &v2)
{
   static const Int_t kPerm[24][4] = {
      {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
      {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
      {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
      {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
   static const Int_t kSign[24] = {+1, -1, -1, +1, +1, -1, -1, +1, +1, -1, -1, +1,
                                   +1, -1, -1, +1, +1, -1, -1, +1, +1, -1, -1, +1};
   ComplexOf<R> e;
   for (Int_t n = 0; n < 24; ++n) {
      const Int_t *i = kPerm[n];
      ComplexOf<R> term = ((p1(i[0]) * v1[i[1]]) * p2(i[2])) * v2[i[3]];
      if (n == 0)
         e = term;
      else if (kSign[n] > 0)
         e = e + term;
      else
         e = e - term;
   }
   return e;
}

// The general vector-vector-scalar structure: the metric (g1), the
// gauge-invariant momentum (g2) and the parity-odd epsilon (g3) terms.
template <typename R>
inline ComplexOf<R> GeneralVVS(const VectorT<R> &v1, const VectorT<R> &v2, Double_t g1, Double_t g2, Double_t g3)
{
   const MomentumT<R> &p1 = v1.p;
   const MomentumT<R> &p2 = v2.p;
   R            p1p2 = Dot(p1, p2);
   ComplexOf<R> p1v2 = DotPC(p1, v2);
   ComplexOf<R> p2v1 = DotPC(p2, v1);
   ComplexOf<R> v1v2 = DotC(v1, v2);
   ComplexOf<R> ans = g1 * v1v2;
   ans = ans + g2 * (p1p2 * v1v2 - p1v2 * p2v1);
   ans = ans + g3 * LeviCivita(p1, v1, p2, v2);
   return ans;
}

} // namespace detail

//*************************************************************************
//* External wave functions
//*************************************************************************

namespace detail {

// The four components of a spinor, as one side of a Branch.
template <typename R>
struct Components {
   ComplexOf<R> c[4];

   ComplexOf<R>       &operator[](Int_t i) { return c[i]; }
};

// The flow bookkeeping of a spinor of helicity hel and flow sign nsf (+1:
// u, -1: v), a column (isincom) or a row: nh = hel nsf; in = +-1; chi's
// components go to the rows iu and id; ip and im pick omega and chi by nh;
// sf are the signs of the massive spinor's two halves. The spinors of fixed
// helicities take them as constants (FixedIndices), so that none of this is
// computed per event.
struct SpinorIndices {
   Int_t    hel, nsf, nh, in, iu, id, ip, im;
   Double_t sf[2];
   constexpr SpinorIndices(Int_t h, Int_t n, Bool_t isincom)
      : hel(h), nsf(n), nh(h * n), in(isincom ? 1 : -1), iu((1 - in) / 2), id((1 + in) / 2), ip((1 + nh) / 2),
        im((1 - nh) / 2), sf{Double_t((1 - n) * nh + (1 + n)) * 0.5, Double_t((n - 1) * nh + (1 + n)) * 0.5}
   {
   }
};

// The indices of the helicities Hels... of one flow.
template <Int_t Nsf, Bool_t Incoming, Int_t... Hels>
struct FixedIndices {
   static constexpr SpinorIndices kX[sizeof...(Hels)] = {SpinorIndices(Hels, Nsf, Incoming)...};
};

// px / a and py / a (t[0], t[1]), where a is not zero (`zero`: where it
// is; there the spinors do not divide, and t is 0). Both helicities share
// them: (+-px)/a is -+(px/a), to the bit.
template <typename R>
inline void TransverseOver(const MomentumT<R> &p, R a, typename Lanes<R>::Mask zero, R *t)
{
   t[0] = Lanes<R>::Branch(zero, [] { return R(0.); }, [&] { return p(1) / a; });
   t[1] = Lanes<R>::Branch(zero, [] { return R(0.); }, [&] { return p(2) / a; });
}

// A massless spinor: chi placed in the upper or lower two components;
// sqpop3 = sqrt(max(E + pz, 0)) times the flow sign, t the transverse
// components over it.
template <typename R>
inline __attribute__((always_inline)) Components<R> MasslessSpinor(const MomentumT<R> &p, R sqpop3, const R *t,
                                                                    const SpinorIndices &x)
{
   typedef ComplexOf<R> C;
   Components<R> f;
   const C chi0 = sqpop3;
   const C chi1 = Lanes<R>::Branch(
      sqpop3 == R(0.), [&] { return C(Lanes<R>::Sqrt(p(0) + p(0)) * Double_t(-x.hel)); },
      [&] { return C(Double_t(x.nh) * t[0], Double_t(x.in) * t[1]); });
   // chi[iu] and chi[id], chosen without indexing (the indices are the same
   // in every lane)
   const C &up = x.iu == 0 ? chi0 : chi1, &down = x.id == 0 ? chi0 : chi1;
   if (x.nh == x.in) {
      f[0] = 0.;
      f[1] = 0.;
      f[2] = up;
      f[3] = down;
   } else {
      f[0] = down;
      f[1] = up;
      f[2] = 0.;
      f[3] = 0.;
   }
   return f;
}

// A massive spinor at rest; sqm = sqrt(m).
template <typename R>
inline __attribute__((always_inline)) Components<R> SpinorAtRest(R sqm, const SpinorIndices &x)
{
   Components<R> f;
   Int_t ip = (1 + x.in * x.nh) / 2;
   Int_t im = x.in * (1 - x.in * x.nh) / 2;
   f[0] = Double_t(ip) * sqm;
   f[1] = Double_t(im * x.nsf) * sqm;
   f[2] = Double_t(ip * x.nsf) * sqm;
   f[3] = Double_t(im) * sqm;
   return f;
}

// What a massive spinor of three-momentum pp > 0 takes from its momentum
// and mass alone, the same for both helicities.
template <typename R>
struct MovingSpinorFactors {
   R omega[2]; // sqrt(E + pp), m over it
   R pp3;      // max(pp + pz, 0)
   R chi0;     // sqrt(pp3 / 2pp)
   R norm;     // sqrt(2pp pp3)
   R t[2];     // px and py over norm

   MovingSpinorFactors(const MomentumT<R> &p, R m, R pp)
   {
      omega[0] = Lanes<R>::Sqrt(p(0) + pp);
      omega[1] = m / omega[0];
      pp3 = Lanes<R>::Max(pp + p(3), R(0.));
      chi0 = Lanes<R>::Sqrt(0.5 * pp3 / pp);
      norm = Lanes<R>::Sqrt((pp + pp) * pp3);
      TransverseOver(p, norm, pp3 == R(0.), t);
   }
};

template <typename R>
inline __attribute__((always_inline)) Components<R> MovingSpinor(const MovingSpinorFactors<R> &w,
                                                                  const SpinorIndices &x)
{
   typedef ComplexOf<R> C;
   Components<R> f;
   // omega[ip], omega[im], sfomeg[iu], sfomeg[id], chi[im] and chi[ip],
   // chosen without indexing (the indices are the same in every lane)
   const R sfomeg0 = x.sf[0] * (x.ip == 0 ? w.omega[0] : w.omega[1]);
   const R sfomeg1 = x.sf[1] * (x.im == 0 ? w.omega[0] : w.omega[1]);
   const C chi0 = w.chi0;
   const C chi1 = Lanes<R>::Branch(
      w.pp3 == R(0.), [&] { return C(R(Double_t(-x.nh))); },
      [&] { return C(Double_t(x.nh) * w.t[0], Double_t(x.in) * w.t[1]); });
   const R &sfu = x.iu == 0 ? sfomeg0 : sfomeg1, &sfd = x.id == 0 ? sfomeg0 : sfomeg1;
   const C &chim = x.im == 0 ? chi0 : chi1, &chip = x.ip == 0 ? chi0 : chi1;
   f[0] = sfu * chim;
   f[1] = sfu * chip;
   f[2] = sfd * chim;
   f[3] = sfd * chip;
   return f;
}

// The components of up to two spinors of one line, as one side of a Branch.
template <typename R>
struct SpinorSet {
   Components<R> c[2];
};

// The spinors of the n helicities of x (all of one flow) of one momentum p
// and mass m, computing what they share once. Inlined where x is known, so
// that its bookkeeping folds away.
template <typename R>
inline __attribute__((always_inline)) void ExternalFermions(const MomentumT<R> &p, R m, const SpinorIndices *x,
                                                            Int_t n, FermionT<R> *out)
{
   const Int_t nsf = x[0].nsf;
   auto each = [&](auto spinor) __attribute__((always_inline)) {
      SpinorSet<R> b;
      for (Int_t k = 0; k < n; ++k) b.c[k] = spinor(x[k]);
      return b;
   };
   const SpinorSet<R> both = Lanes<R>::Branch(
      m == R(0.),
      [&]() __attribute__((always_inline)) {
         const R sqpop3 = Lanes<R>::Sqrt(Lanes<R>::Max(p(0) + p(3), R(0.))) * Double_t(nsf);
         R t[2];
         TransverseOver(p, sqpop3, sqpop3 == R(0.), t);
         return each([&](const SpinorIndices &xk) { return MasslessSpinor(p, sqpop3, t, xk); });
      },
      [&]() __attribute__((always_inline)) {
         const R pp = Lanes<R>::Min(p(0), p.VectMag());
         return Lanes<R>::Branch(
            pp == R(0.),
            [&]() __attribute__((always_inline)) {
               const R sqm = Lanes<R>::Sqrt(m);
               return each([&](const SpinorIndices &xk) { return SpinorAtRest(sqm, xk); });
            },
            [&]() __attribute__((always_inline)) {
               const MovingSpinorFactors<R> w(p, m, pp);
               return each([&](const SpinorIndices &xk) { return MovingSpinor(w, xk); });
            });
      });
   for (Int_t k = 0; k < n; ++k) {
      FermionT<R> &f = out[k];
      for (Int_t i = 0; i < 4; ++i) f[i] = both.c[k].c[i];
      f.p = FlowMomentum(p, nsf);
      f.incoming = x[0].in == 1;
   }
}

// The spinors of fixed helicities Hels... of one flow.
template <Int_t Nsf, Bool_t Incoming, Int_t... Hels, typename R>
inline void FixedFermions(const MomentumT<R> &p, R m, FermionT<R> *out)
{
   ExternalFermions(p, m, FixedIndices<Nsf, Incoming, Hels...>::kX, sizeof...(Hels), out);
}

} // namespace detail

// Spinor of momentum p, mass m, helicity hel and flow sign nsf: u or v as a
// column (isincom), ubar or vbar as a row.
template <typename R>
inline FermionT<R> ExternalFermion(const MomentumT<R> &p, R m, Int_t hel, Int_t nsf, Bool_t isincom)
{
   using detail::FixedFermions;
   FermionT<R> f;
   // The helicities and flows of physics take constant bookkeeping; any
   // other values take it as computed.
   const Bool_t fixed = (hel == -1 || hel == 1) && (nsf == -1 || nsf == 1);
   if (!fixed) {
      const detail::SpinorIndices x(hel, nsf, isincom);
      detail::ExternalFermions(p, m, &x, 1, &f);
   } else if (nsf == 1) {
      if (isincom) hel == 1 ? FixedFermions<1, kTRUE, 1>(p, m, &f) : FixedFermions<1, kTRUE, -1>(p, m, &f);
      else hel == 1 ? FixedFermions<1, kFALSE, 1>(p, m, &f) : FixedFermions<1, kFALSE, -1>(p, m, &f);
   } else {
      if (isincom) hel == 1 ? FixedFermions<-1, kTRUE, 1>(p, m, &f) : FixedFermions<-1, kTRUE, -1>(p, m, &f);
      else hel == 1 ? FixedFermions<-1, kFALSE, 1>(p, m, &f) : FixedFermions<-1, kFALSE, -1>(p, m, &f);
   }
   return f;
}

// The spinors of both helicities, -1 and +1, of one line (flow sign Nsf,
// column if Incoming): f[0] and f[1].
template <Int_t Nsf, Bool_t Incoming, typename R>
inline void ExternalFermionPair(const MomentumT<R> &p, R m, FermionT<R> *f)
{
   detail::FixedFermions<Nsf, Incoming, -1, 1>(p, m, f);
}

// Polarisation vector of momentum p, mass m, helicity hel: eps* for a final
// (nsv = +1), eps for an initial (nsv = -1) boson.
inline Vector ExternalVector(const Momentum &p, Double_t m, Int_t hel, Int_t nsv)
{
   static const Double_t kSqh = TMath::Sqrt(0.5);
   Vector e;
   e.p = FlowMomentum(p, nsv);
   const Int_t nsvahl = nsv * TMath::Abs(hel);
   const Double_t pt2 = p.Pt2();
   Double_t pp = TMath::Min(p(0), p.VectMag());
   Double_t pt = TMath::Min(pp, TMath::Sqrt(pt2));

   if (m == 0.) {
      pp = p(0);
      pt = p.Pt();
      e[0] = 0.;
      e[3] = hel * pt / pp * kSqh;
      if (pt != 0.) {
         Double_t pzpt = p(3) / (pp * pt) * kSqh * hel;
         e[1] = Complex_t(-p(1) * pzpt, -nsvahl * p(2) / pt * kSqh);
         e[2] = Complex_t(-p(2) * pzpt, nsvahl * p(1) / pt * kSqh);
      } else {
         e[1] = -hel * kSqh;
         e[2] = Complex_t(0., nsvahl * std::copysign(kSqh, p(3)));
      }
      return e;
   }

   const Double_t hel0 = 1. - TMath::Abs(hel);
   if (pp == 0.) { // at rest
      e[0] = 0.;
      e[1] = -hel * kSqh;
      e[2] = Complex_t(0., nsvahl * kSqh);
      e[3] = hel0;
      return e;
   }
   Double_t emp = p(0) / (m * pp);
   e[0] = hel0 * pp / m;
   e[3] = hel0 * p(3) * emp + hel * pt / pp * kSqh;
   if (pt != 0.) {
      Double_t pzpt = p(3) / (pp * pt) * kSqh * hel;
      e[1] = Complex_t(hel0 * p(1) * emp - p(1) * pzpt, -nsvahl * p(2) / pt * kSqh);
      e[2] = Complex_t(hel0 * p(2) * emp - p(2) * pzpt, nsvahl * p(1) / pt * kSqh);
   } else {
      e[1] = -hel * kSqh;
      e[2] = Complex_t(0., nsvahl * std::copysign(kSqh, p(3)));
   }
   return e;
}

// External scalar: the value 1.
template <typename R>
inline ScalarT<R> ExternalScalar(const MomentumT<R> &p, Int_t nss)
{
   return {ComplexOf<R>(1., 0.), FlowMomentum(p, nss)};
}

//*************************************************************************
//* Fermion-line currents
//*************************************************************************

namespace detail {
// What an off-shell fermion takes from its momentum q alone, the same for
// every helicity of the fermion and of the vector it meets: the propagator
// factor d = -1/D and the light-cone combinations of q.
template <typename R>
struct OffShellLine {
   typedef ComplexOf<R> C;
   MomentumT<R> q;        // f.p - v.p for a column spinor, f.p + v.p for a barred one
   Bool_t       incoming; // column spinor
   C            d;        // -1/D
   R            qm, qp;   // q0 - q3, q0 + q3
   C            tm, tp;   // q1 - i q2, q1 + i q2

   OffShellLine(const MomentumT<R> &pf, const MomentumT<R> &pv, Bool_t in, Double_t m, Double_t gam)
      : q(in ? pf - pv : pf + pv), incoming(in)
   {
      R pf2 = q.Mag2();
      d = Quotient(C(-1.), Denominator(pf2, m, gam));
      qm = q(0) - q(3);
      qp = q(0) + q(3);
      tm = q(1) - kI * q(2);
      tp = q(1) + kI * q(2);
   }
};
} // namespace detail

// Off-shell fermion of mass m after f meets v with chiral couplings gl, gr:
// d (q/ + m) v/ (gl PL + gr PR) f for a column spinor, d f v/ (gl PL + gr PR)
// (q/ + m) for a barred one, with the momentum's factors in `line` (made
// from f, v, m and the width).
template <typename R>
inline FermionT<R> OffShellFermion(const detail::OffShellLine<R> &line, const FermionT<R> &f, const VectorT<R> &v,
                                   Double_t gl, Double_t gr, Double_t m)
{
   typedef ComplexOf<R> C;
   using detail::kI;
   FermionT<R> o;
   o.p = line.q;
   o.incoming = line.incoming;
   const C &d = line.d;
   const R &qm = line.qm, &qp = line.qp;
   const C &tm = line.tm, &tp = line.tp;

   if (o.incoming) {
      C sl1 = (v[0] + v[3]) * f[0] + (v[1] - kI * v[2]) * f[1];
      C sl2 = (v[1] + kI * v[2]) * f[0] + (v[0] - v[3]) * f[1];
      if (gr == 0.) {
         o[0] = gl * (qm * sl1 - tm * sl2) * d;
         o[1] = gl * (qp * sl2 - tp * sl1) * d;
         o[2] = gl * m * sl1 * d;
         o[3] = gl * m * sl2 * d;
      } else {
         C sr1 = (v[0] - v[3]) * f[2] - (v[1] - kI * v[2]) * f[3];
         C sr2 = -(v[1] + kI * v[2]) * f[2] + (v[0] + v[3]) * f[3];
         o[0] = (gl * (qm * sl1 - tm * sl2) + gr * m * sr1) * d;
         o[1] = (gl * (qp * sl2 - tp * sl1) + gr * m * sr2) * d;
         o[2] = (gr * (qp * sr1 + tm * sr2) + gl * m * sl1) * d;
         o[3] = (gr * (qm * sr2 + tp * sr1) + gl * m * sl2) * d;
      }
   } else {
      C sl1 = (v[0] + v[3]) * f[2] + (v[1] + kI * v[2]) * f[3];
      C sl2 = (v[1] - kI * v[2]) * f[2] + (v[0] - v[3]) * f[3];
      if (gr == 0.) {
         o[0] = gl * m * sl1 * d;
         o[1] = gl * m * sl2 * d;
         o[2] = gl * (qm * sl1 - tp * sl2) * d;
         o[3] = gl * (qp * sl2 - tm * sl1) * d;
      } else {
         C sr1 = (v[0] - v[3]) * f[0] - (v[1] + kI * v[2]) * f[1];
         C sr2 = -(v[1] - kI * v[2]) * f[0] + (v[0] + v[3]) * f[1];
         o[0] = (gr * (qp * sr1 + tp * sr2) + gl * m * sl1) * d;
         o[1] = (gr * (qm * sr2 + tm * sr1) + gl * m * sl2) * d;
         o[2] = (gl * (qm * sl1 - tp * sl2) + gr * m * sr1) * d;
         o[3] = (gl * (qp * sl2 - tm * sl1) + gr * m * sr2) * d;
      }
   }
   return o;
}

// Off-shell fermion of mass m and width gam after f meets v with chiral
// couplings gl, gr: d (q/ + m) v/ (gl PL + gr PR) f for a column spinor,
// d f v/ (gl PL + gr PR) (q/ + m) for a barred one, d = -1/D.
template <typename R>
inline FermionT<R> OffShellFermion(const FermionT<R> &f, const VectorT<R> &v, Double_t gl, Double_t gr, Double_t m,
                                   Double_t gam)
{
   return OffShellFermion(detail::OffShellLine<R>(f.p, v.p, f.incoming, m, gam), f, v, gl, gr, m);
}

// Current of a fermion pair through one vector boson of mass mv and width
// gamv (mv = 0: photon or gluon, propagator 1/q^2).
template <typename R>
inline VectorT<R> FermionCurrent(const FermionT<R> &fin, const FermionT<R> &fout, Double_t glv, Double_t grv,
                                 Double_t mv, Double_t gamv)
{
   typedef ComplexOf<R> C;
   using detail::kI;
   VectorT<R> j;
   j.p = fout.p - fin.p;
   const MomentumT<R> &q = j.p;
   R q2 = q.Mag2();
   Double_t vm2 = mv * mv;

   if (mv == 0.) {
      R dd = 1. / q2;
      if (grv == 0.) {
         dd = glv * dd;
         j[0] = (fout[2] * fin[0] + fout[3] * fin[1]) * dd;
         j[1] = (-fout[2] * fin[1] - fout[3] * fin[0]) * dd;
         j[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * C(R(0.), dd);
         j[3] = (-fout[2] * fin[0] + fout[3] * fin[1]) * dd;
      } else {
         j[0] = (glv * (fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] + fout[1] * fin[3])) * dd;
         j[1] = (-glv * (fout[2] * fin[1] + fout[3] * fin[0]) + grv * (fout[0] * fin[3] + fout[1] * fin[2])) * dd;
         j[2] = (glv * (fout[2] * fin[1] - fout[3] * fin[0]) + grv * (-fout[0] * fin[3] + fout[1] * fin[2])) *
                C(R(0.), dd);
         j[3] = (glv * (-fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] - fout[1] * fin[3])) * dd;
      }
      return j;
   }

   C d = detail::Quotient(C(1.), detail::Denominator(q2, mv, gamv));
   C c[4];
   if (grv == 0.) {
      d = d * glv;
      c[0] = fout[2] * fin[0] + fout[3] * fin[1];
      c[1] = -fout[2] * fin[1] - fout[3] * fin[0];
      c[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * kI;
      c[3] = -fout[2] * fin[0] + fout[3] * fin[1];
   } else {
      c[0] = glv * (fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] + fout[1] * fin[3]);
      c[1] = -glv * (fout[2] * fin[1] + fout[3] * fin[0]) + grv * (fout[0] * fin[3] + fout[1] * fin[2]);
      c[2] = (glv * (fout[2] * fin[1] - fout[3] * fin[0]) + grv * (-fout[0] * fin[3] + fout[1] * fin[2])) * kI;
      c[3] = glv * (-fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] - fout[1] * fin[3]);
   }
   C cs = (q(0) * c[0] - q(1) * c[1] - q(2) * c[2] - q(3) * c[3]) / vm2;
   for (Int_t k = 0; k < 4; ++k) j[k] = (c[k] - cs * q(k)) * d;
   return j;
}

namespace detail {
// What the current through a photon and a Z together takes from its
// momentum q and couplings alone, the same for every fermion pair of that
// momentum: the propagators and the couplings of the mixed states.
template <typename R>
struct PhotonZPropagators {
   typedef ComplexOf<R> C;
   MomentumT<R> q;    // the current's momentum
   Double_t     zm2;  // mz^2
   R            da;   // photon propagator 1/q^2
   C            dz;   // Z propagator
   C            ddif; // da - dz
   Double_t     gn, gz3l, ga3l;

   PhotonZPropagators(const MomentumT<R> &p, Double_t gla, Double_t gra, Double_t glz, Double_t grz, Double_t mz,
                      Double_t gamz)
      : q(p)
   {
      R q2 = q.Mag2();
      zm2 = mz * mz;
      Double_t zmw = mz * gamz;

      da = 1. / q2;
      R ww = WidthTerm(zmw, q2);
      dz = Quotient(C(1.), C(q2 - zm2, ww));
      ddif = C(R(-zm2), ww) * da * dz;

      Double_t cw = 1. / TMath::Sqrt(std::pow(grz / gra, 2.) + 1.);
      Double_t sw = TMath::Sqrt((1. + cw) * (1. - cw));
      gn = gra * sw;
      gz3l = glz * cw;
      ga3l = gla * sw;
   }
};
} // namespace detail

// Current of a fermion pair through a photon and a Z together, with the
// propagators of its momentum fout.p - fin.p.
template <typename R>
inline VectorT<R> PhotonZCurrent(const detail::PhotonZPropagators<R> &z, const FermionT<R> &fin,
                                 const FermionT<R> &fout)
{
   typedef ComplexOf<R> C;
   using detail::kI;
   VectorT<R> j;
   j.p = z.q;
   const MomentumT<R> &q = z.q;
   const Double_t zm2 = z.zm2;
   const R da = z.da;
   const C &dz = z.dz, &ddif = z.ddif;

   C cl[4], cr[4];
   cl[0] = fout[2] * fin[0] + fout[3] * fin[1];
   cr[0] = fout[0] * fin[2] + fout[1] * fin[3];
   cl[1] = -(fout[2] * fin[1] + fout[3] * fin[0]);
   cr[1] = fout[0] * fin[3] + fout[1] * fin[2];
   cl[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * kI;
   cr[2] = (-fout[0] * fin[3] + fout[1] * fin[2]) * kI;
   cl[3] = -fout[2] * fin[0] + fout[3] * fin[1];
   cr[3] = fout[0] * fin[2] - fout[1] * fin[3];

   C csl = (-q(0) * cl[0] + q(1) * cl[1] + q(2) * cl[2] + q(3) * cl[3]) / zm2;
   C csr = (-q(0) * cr[0] + q(1) * cr[1] + q(2) * cr[2] + q(3) * cr[3]) / zm2;
   for (Int_t k = 0; k < 4; ++k) {
      j[k] = z.gz3l * dz * (cl[k] + csl * q(k)) + z.ga3l * cl[k] * da + z.gn * (cr[k] * ddif - csr * q(k) * dz);
   }
   return j;
}

// Current of a fermion pair through a photon and a Z together.
inline Vector PhotonZCurrent(const Fermion &fin, const Fermion &fout, Double_t gla, Double_t gra, Double_t glz,
                             Double_t grz, Double_t mz, Double_t gamz)
{
   return PhotonZCurrent(detail::PhotonZPropagators<Double_t>(fout.p - fin.p, gla, gra, glz, grz, mz, gamz), fin, fout);
}

// Photon current of a scattered beam electron (nsf = +1) or positron
// (nsf = -1), written to keep full precision at small angles: beam energy
// ebm, lepton energy eef, sin and cos of half its polar angle, azimuth fi.
// (A negation of a lane value is a product with -1, exact for zeros on
// every instruction set.)
template <typename R>
inline VectorT<R> BeamPhotonCurrent(R ebm, R eef, R sh, R ch, R fi, Int_t helbm, Int_t helef, Int_t nsf, Double_t ge,
                                    Double_t me)
{
   typedef ComplexOf<R> C;
   typedef Lanes<R> L;
   VectorT<R> j;
   Double_t hi = helbm;
   Double_t sf = nsf;
   Double_t sfh = helbm * nsf;
   // cs[1] is the sine of half the angle between the lepton and its own beam.
   R cs[2];
   cs[nsf > 0 ? 1 : 0] = sh;
   cs[nsf > 0 ? 0 : 1] = ch;
   R x = eef / ebm;
   Double_t me2 = me * me;
   R q2 = (-4. * cs[1]) * cs[1] * (eef * ebm - me2) + sf * (1. - x) * (1. - x) / x * (sh + ch) * (sh - ch) * me2;
   Double_t rfp = 1 + nsf;
   Double_t rfm = 1 - nsf;
   R cfi = L::Map([](Double_t a) { return TMath::Cos(a); }, fi);
   R sfi = L::Map([](Double_t a) { return TMath::Sin(a); }, fi);

   if (helbm == helef) {
      R rxc = 2. * x / (1. - x) * cs[0] * cs[0];
      C coeff = L::Sqrt(x) * ((ge + ge) * ebm) * cs[1] / q2 * (C(rfp, 0.) - rfm * C(cfi, sfi * (-hi))) * 0.5;
      j[0] = 0.;
      j[1] = coeff * C((1. + rxc) * cfi, -sfh * sfi);
      j[2] = coeff * C((1. + rxc) * sfi, sfh * cfi);
      j[3] = coeff * (-sf * rxc / cs[0] * cs[1]);
   } else {
      C coeff = ge * me / q2 / L::Sqrt(x) * (C(rfp, 0.) + rfm * C(cfi, hi * sfi)) * 0.5 * hi;
      j[0] = -coeff * (1. + x) * cs[1] * C(cfi, sfh * sfi);
      j[1] = coeff * (1. - x) * cs[0];
      j[2] = j[1] * Complex_t(0., sfh);
      j[3] = j[0] * sf * (1. - x) / (1. + x);
   }

   // The scattered lepton (massless, energy eef) minus its beam.
   R cth = (ch - sh) * (ch + sh);
   R sth = (sh + sh) * ch;
   j.p(0) = (1. - x) * (ebm * -1.);
   j.p(1) = ebm * x * sth * cfi;
   j.p(2) = ebm * x * sth * sfi;
   j.p(3) = (sf - x * cth) * (ebm * -1.);
   return j;
}

//*************************************************************************
//* Boson currents
//*************************************************************************

// Off-shell vector after a vector vc meets a scalar sc with coupling g.
template <typename R>
inline VectorT<R> VectorScalarCurrent(const VectorT<R> &vc, const ScalarT<R> &sc, Double_t g, Double_t mv, Double_t gmv)
{
   typedef ComplexOf<R> C;
   VectorT<R> j;
   j.p = vc.p + sc.p;
   const MomentumT<R> &q = j.p;
   R q2 = q.Mag2();
   if (mv == 0.) {
      C dg = g * sc.c / q2;
      for (Int_t k = 0; k < 4; ++k) j[k] = dg * vc[k];
      return j;
   }
   Double_t vm2 = mv * mv;
   R mg = detail::WidthTerm(mv * gmv, q2);
   C dg = detail::Quotient(g * sc.c, C(q2 - vm2, mg));
   C vk = (-q(0) * vc[0] + q(1) * vc[1] + q(2) * vc[2] + q(3) * vc[3]) / vm2;
   for (Int_t k = 0; k < 4; ++k) j[k] = dg * (q(k) * vk + vc[k]);
   return j;
}

// Off-shell vector of mass mv and width gmv after a vector vc meets a scalar
// sc through the general vertex of VertexVVS (metric g1, momentum g2,
// parity-odd g3 structures): the vertex's coefficients of its third leg,
// whose momentum at this vertex is -(vc.p + sc.p), through the propagator.
template <typename R>
inline VectorT<R> VectorScalarCurrent(const VectorT<R> &vc, const ScalarT<R> &sc, Double_t g1, Double_t g2,
                                      Double_t g3, Double_t mv, Double_t gmv)
{
   typedef ComplexOf<R> C;
   VectorT<R> j;
   j.p = vc.p + sc.p;
   const MomentumT<R> &q = j.p, &p1 = vc.p;
   const MomentumT<R> p2 = FlowMomentum(q, -1);
   const R p1p2 = Dot(p1, p2);
   const C p2v1 = detail::DotPC(p2, vc);
   C t[4]; // contravariant: g1 vc + g2 ((p1.p2) vc - p1 (p2.vc)) + g3 eps(p1, vc, p2, .)
   for (Int_t mu = 0; mu < 4; ++mu) {
      VectorT<R> e;
      for (Int_t nu = 0; nu < 4; ++nu) e[nu] = C(nu == mu ? 1. : 0.);
      e.p = p2;
      const Double_t metric = mu == 0 ? 1. : -1.;
      t[mu] = g1 * vc[mu] + g2 * (p1p2 * vc[mu] - p1(mu) * p2v1) + (g3 * metric) * detail::LeviCivita(p1, vc, p2, e);
   }
   R q2 = q.Mag2();
   Double_t vm2 = mv * mv;
   R mg = detail::WidthTerm(mv * gmv, q2);
   C dg = detail::Quotient(sc.c, C(q2 - vm2, mg));
   C tk = (-q(0) * t[0] + q(1) * t[1] + q(2) * t[2] + q(3) * t[3]) / vm2;
   for (Int_t k = 0; k < 4; ++k) j[k] = dg * (q(k) * tk + t[k]);
   return j;
}

// Off-shell vector from the triple gauge-boson vertex of v1 and v2.
inline Vector TripleGaugeCurrent(const Vector &v1, const Vector &v2, Double_t g, Double_t mv, Double_t gmv)
{
   Vector j;
   j.p = v1.p + v2.p;
   const Momentum &q = j.p;
   const Momentum &p1 = v1.p;
   const Momentum &p2 = v2.p;
   Double_t s = q.Mag2();
   Double_t vm2 = mv * mv;

   Complex_t v12 = detail::DotC(v1, v2);
   Complex_t sv1 = (q(0) + p2(0)) * v1[0] - (q(1) + p2(1)) * v1[1] - (q(2) + p2(2)) * v1[2] - (q(3) + p2(3)) * v1[3];
   Complex_t sv2 = -(q(0) + p1(0)) * v2[0] + (q(1) + p1(1)) * v2[1] + (q(2) + p1(2)) * v2[2] + (q(3) + p1(3)) * v2[3];
   Complex_t j12[4];
   for (Int_t k = 0; k < 4; ++k) j12[k] = (p1(k) - p2(k)) * v12 + sv1 * v2[k] + sv2 * v1[k];

   if (mv == 0.) {
      Double_t gs = -g / s;
      for (Int_t k = 0; k < 4; ++k) j[k] = gs * j12[k];
      return j;
   }
   Double_t m1 = p1.Mag2();
   Double_t m2 = p2.Mag2();
   Complex_t s11 = detail::DotPC(p1, v1);
   Complex_t s12 = detail::DotPC(p1, v2);
   Complex_t s21 = detail::DotPC(p2, v1);
   Complex_t s22 = detail::DotPC(p2, v2);
   Complex_t js = (v12 * (m2 - m1) + s11 * s12 - s21 * s22) / vm2;
   Double_t mg = detail::WidthTerm(mv * gmv, s);
   Complex_t dg = detail::Quotient(Complex_t(-g), Complex_t(s - vm2, mg));
   for (Int_t k = 0; k < 4; ++k) j[k] = dg * (j12[k] + q(k) * js);
   return j;
}

// Off-shell scalar from a vector and a scalar.
inline Scalar VectorScalarToScalar(const Vector &vc, const Scalar &sc, Double_t g, Double_t m, Double_t gm)
{
   Scalar o;
   o.p = vc.p + sc.p;
   const Momentum &pvc = vc.p;
   const Momentum &psc = sc.p;
   Double_t q2 = o.p.Mag2();
   Complex_t dg = detail::Quotient(Complex_t(-g), detail::Denominator(q2, m, gm));
   Complex_t qvv = pvc(0) * vc[0] - pvc(1) * vc[1] - pvc(2) * vc[2] - pvc(3) * vc[3];
   Complex_t qpv = psc(0) * vc[0] - psc(1) * vc[1] - psc(2) * vc[2] - psc(3) * vc[3];
   o.c = dg * (2. * qpv + qvv) * sc.c;
   return o;
}

// Off-shell scalar from two scalars.
template <typename R>
inline ScalarT<R> ScalarScalarToScalar(const ScalarT<R> &s1, const ScalarT<R> &s2, Double_t g, Double_t m, Double_t gm)
{
   ScalarT<R> o;
   o.p = s1.p + s2.p;
   ComplexOf<R> dg = detail::Quotient(ComplexOf<R>(-g), detail::Denominator(o.p.Mag2(), m, gm));
   o.c = dg * s1.c * s2.c;
   return o;
}

// Off-shell scalar from two vectors.
template <typename R>
inline ScalarT<R> VectorVectorToScalar(const VectorT<R> &v1, const VectorT<R> &v2, Double_t g, Double_t m, Double_t gm)
{
   ScalarT<R> o;
   o.p = v1.p + v2.p;
   ComplexOf<R> dg = detail::Quotient(ComplexOf<R>(-g), detail::Denominator(o.p.Mag2(), m, gm));
   o.c = dg * detail::DotC(v1, v2);
   return o;
}

// Off-shell scalar from two vectors with the metric (g1), gauge-invariant
// momentum (g2) and parity-odd epsilon (g3) structures.
template <typename R>
inline ScalarT<R> VectorVectorToScalar(const VectorT<R> &v1, const VectorT<R> &v2, Double_t g1, Double_t g2,
                                       Double_t g3, Double_t m, Double_t gm)
{
   ScalarT<R> o;
   o.p = v1.p + v2.p;
   ComplexOf<R> d = detail::Quotient(ComplexOf<R>(-1.), detail::Denominator(o.p.Mag2(), m, gm));
   o.c = detail::GeneralVVS(v1, v2, g1, g2, g3) * d;
   return o;
}

// Off-shell scalar from a fermion pair with complex chiral couplings.
inline Scalar FermionToScalar(const Fermion &fin, const Fermion &fout, Complex_t gl, Complex_t gr, Double_t m,
                              Double_t gm)
{
   Scalar o;
   o.p = fout.p - fin.p;
   Complex_t dn = detail::Denominator(o.p.Mag2(), m, gm);
   o.c = detail::Quotient(gl * (fout[0] * fin[0] + fout[1] * fin[1]) + gr * (fout[2] * fin[2] + fout[3] * fin[3]), dn);
   return o;
}

//*************************************************************************
//* Three-point vertices
//*************************************************************************

// The spinor products of a fermion-fermion-vector vertex, before the
// vector: what several vectors closing the same fermion line share.
template <typename R>
struct FermionBilinears {
   ComplexOf<R> l[4]; // left-handed: products of out[2], out[3] with in[0], in[1]
   ComplexOf<R> r[4]; // right-handed: products of out[0], out[1] with in[2], in[3] (if `right`)

   FermionBilinears() {}
   FermionBilinears(const FermionT<R> &in, const FermionT<R> &out, Bool_t right)
   {
      l[0] = out[2] * in[0] + out[3] * in[1];
      l[1] = out[2] * in[1] + out[3] * in[0];
      l[2] = out[2] * in[1] - out[3] * in[0];
      l[3] = out[2] * in[0] - out[3] * in[1];
      if (!right) return;
      r[0] = out[0] * in[2] + out[1] * in[3];
      r[1] = out[0] * in[3] + out[1] * in[2];
      r[2] = out[0] * in[3] - out[1] * in[2];
      r[3] = out[0] * in[2] - out[1] * in[3];
   }
};

// fermion-fermion-vector with chiral couplings: out v/ (gl PL + gr PR) in,
// from the line's spinor products (b, with the right-handed ones if gr is
// not 0)
template <typename R>
inline ComplexOf<R> VertexFFV(const FermionBilinears<R> &b, const VectorT<R> &v, Double_t gl, Double_t gr)
{
   typedef ComplexOf<R> C;
   using detail::kI;
   C t0 = b.l[0] * v[0];
   C t1 = b.l[1] * v[1];
   C t2 = (b.l[2] * v[2]) * kI;
   C t3 = b.l[3] * v[3];
   C value = gl * (((t0 + t1) - t2) + t3);
   if (gr != 0.) {
      C u0 = b.r[0] * v[0];
      C u1 = b.r[1] * v[1];
      C u2 = (b.r[2] * v[2]) * kI;
      C u3 = b.r[3] * v[3];
      value = value + gr * (((u0 - u1) + u2) - u3);
   }
   return value;
}

// fermion-fermion-vector with chiral couplings: out v/ (gl PL + gr PR) in
template <typename R>
inline ComplexOf<R> VertexFFV(const FermionT<R> &in, const FermionT<R> &out, const VectorT<R> &v, Double_t gl,
                              Double_t gr)
{
   return VertexFFV(FermionBilinears<R>(in, out, gr != 0.), v, gl, gr);
}

// vector-vector-scalar: g S (v1.v2)
template <typename R>
inline ComplexOf<R> VertexVVS(const VectorT<R> &v1, const VectorT<R> &v2, const ScalarT<R> &sc, Double_t g)
{
   return (g * sc.c) * detail::DotC(v1, v2);
}

// vector-vector-scalar with the metric (g1), gauge-invariant momentum (g2)
// and parity-odd epsilon (g3) structures
template <typename R>
inline ComplexOf<R> VertexVVS(const VectorT<R> &v1, const VectorT<R> &v2, const ScalarT<R> &sc, Double_t g1,
                              Double_t g2, Double_t g3)
{
   return detail::GeneralVVS(v1, v2, g1, g2, g3) * sc.c;
}

namespace detail {
// Whether |x0| is non-zero and at least 0.1 max(|x1|, |x2|, |x3|), for the
// moduli std::abs gives. The squared moduli decide where they leave no doubt
// (ten per cent either side of the boundary, far beyond rounding, and only
// for squares that neither overflow nor underflow); std::abs decides the
// rest. The answer is always the one std::abs gives, with fewer of its calls.
inline Bool_t TimeComponentDominates(const Vector &x)
{
   Double_t n[4];
   Bool_t plain = kTRUE;
   for (Int_t mu = 0; mu < 4; ++mu) {
      const Double_t re = x[mu].real(), im = x[mu].imag();
      n[mu] = re * re + im * im;
      plain = plain && ((n[mu] >= 1e-280 && n[mu] <= 1e280) || (re == 0. && im == 0.));
   }
   if (plain) {
      if (n[0] == 0.) return kFALSE;
      const Double_t m = TMath::Max(TMath::Max(n[1], n[2]), n[3]);
      if (n[0] >= 0.0121 * m) return kTRUE;
      if (n[0] <= 0.0081 * m) return kFALSE;
   }
   Double_t a0 = std::abs(x[0]);
   return a0 != 0. && a0 >= 0.1 * TMath::Max(TMath::Max(std::abs(x[1]), std::abs(x[2])), std::abs(x[3]));
}

// A leg's momentum shifted by the multiple of its own wave function that
// cancels the energy component, unless that component is too small. (A
// pack of legs decides lane by lane, with the one-event test: see
// HELLanes.h.)
template <typename R>
struct ReducedMomentum {
   typedef ComplexOf<R> C;
   C r[4];
   explicit ReducedMomentum(const VectorT<R> &x)
   {
      const MomentumT<R> &p = x.p;
      C f = 0.;
      const auto dominates = TimeComponentDominates(x);
      if (Lanes<R>::Any(dominates)) f = Lanes<R>::Select(dominates, Quotient(C(p(0)), x[0]), C(0.));
      for (Int_t mu = 0; mu < 4; ++mu) r[mu] = p(mu) - f * x[mu];
   }
   C Dot(const VectorT<R> &y) const { return r[0] * y[0] - r[1] * y[1] - r[2] * y[2] - r[3] * y[3]; }
};

// What the triple gauge-boson vertex takes from its first two legs alone,
// for several third legs.
template <typename R>
struct TripleGaugeLegs {
   typedef ComplexOf<R> C;
   const VectorT<R>   &wm, &wp;
   C                   v12;    // wm.wp
   ReducedMomentum<R>  rm, rp; // the reduced momenta of wm and wp
   C                   p12;    // rm.wp
   C                   p21;    // rp.wm
   TripleGaugeLegs(const VectorT<R> &m, const VectorT<R> &p)
      : wm(m), wp(p), v12(DotC(wm, wp)), rm(wm), rp(wp), p12(rm.Dot(wp)), p21(rp.Dot(wm))
   {
   }
};
} // namespace detail

// triple gauge-boson vertex, legs in the cyclic order wm, wp, w3
template <typename R>
inline ComplexOf<R> VertexVVV(const detail::TripleGaugeLegs<R> &legs, const VectorT<R> &w3, Double_t g)
{
   typedef ComplexOf<R> C;
   const VectorT<R> &wm = legs.wm, &wp = legs.wp;
   C v23 = detail::DotC(wp, w3);
   C v31 = detail::DotC(w3, wm);
   detail::ReducedMomentum<R> r3(w3);
   C p13 = legs.rm.Dot(w3);
   C p23 = legs.rp.Dot(w3);
   C p31 = r3.Dot(wm), p32 = r3.Dot(wp);
   return (-((legs.v12 * (p13 - p23) + v23 * (legs.p21 - p31)) + v31 * (p32 - legs.p12))) * g;
}
inline Complex_t VertexVVV(const Vector &wm, const Vector &wp, const Vector &w3, Double_t g)
{
   return VertexVVV(detail::TripleGaugeLegs<Double_t>(wm, wp), w3, g);
}

// The couplings of the general W-W-V vertex, V a photon or a Z, in the
// parametrisation of Hagiwara, Peccei, Zeppenfeld and Hikasa (Nucl. Phys.
// B282 (1987) 253), whose Lagrangian over g_WWV is
//    i g1 (W+_mn W-^m V^n - W+_m V_n W-^mn) + i kappa W+_m W-_n V^mn
//  + i lambda/mW^2 W+_lm W-^m_n V^nl - g4 W+_m W-_n (d^m V^n + d^n V^m)
//  + g5 eps^mnrs (W+_m d_r W-_n - d_r W+_m W-_n) V_s
//  + i kappaTilde W+_m W-_n V~^mn + i lambdaTilde/mW^2 W+_lm W-^m_n V~^nl,
// W+ the field that creates the W-, V~_mn = eps_mnrs V^rs / 2 and
// eps_0123 = +1. (With eps^0123 = +1 instead, g5, kappaTilde and
// lambdaTilde change sign.) The Standard Model is g1 = kappa = 1 and the
// others 0; g4 violates C and CP, g5 C and P, the tilded ones P and CP.
struct TripleGaugeCouplings {
   Double_t g1 = 1.;          // g1^V
   Double_t kappa = 1.;       // kappa_V
   Double_t lambda = 0.;      // lambda_V
   Double_t g4 = 0.;          // g4^V
   Double_t g5 = 0.;          // g5^V
   Double_t kappaTilde = 0.;  // kappa~_V
   Double_t lambdaTilde = 0.; // lambda~_V

   Bool_t IsStandardModel() const
   {
      return g1 == 1. && kappa == 1. && lambda == 0. && g4 == 0. && g5 == 0. && kappaTilde == 0. &&
             lambdaTilde == 0.;
   }
};

namespace detail {
typedef std::array<Complex_t, 4> ComplexFour;
inline ComplexFour ToComplex(const Momentum &p) { return {p(0), p(1), p(2), p(3)}; }
inline ComplexFour ToComplex(const Vector &v) { return {v[0], v[1], v[2], v[3]}; }
// eps_abcd x^a y^b z^c w^d, eps_0123 = +1, expanded in the 2x2 minors of
// (x, y) and (z, w).
inline Complex_t Epsilon(const ComplexFour &x, const ComplexFour &y, const ComplexFour &z, const ComplexFour &w)
{
   auto minor = [](const ComplexFour &u, const ComplexFour &v, Int_t a, Int_t b) { return u[a] * v[b] - u[b] * v[a]; };
   return minor(x, y, 0, 1) * minor(z, w, 2, 3) - minor(x, y, 0, 2) * minor(z, w, 1, 3) +
          minor(x, y, 0, 3) * minor(z, w, 1, 2) + minor(x, y, 1, 2) * minor(z, w, 0, 3) -
          minor(x, y, 1, 3) * minor(z, w, 0, 2) + minor(x, y, 2, 3) * minor(z, w, 0, 1);
}
} // namespace detail

// The general W-W-V vertex of the couplings c, for the W- leg wm (the field
// W+ of the Lagrangian above), the W+ leg wp and the photon or Z leg w3,
// every leg on or off shell: the Lagrangian's terms with each field's
// derivative taken as i times its leg's momentum, in the normalisation and
// sign of VertexVVV(wm, wp, w3, g), which it equals (up to rounding) at the
// Standard Model point.
inline Complex_t VertexWWV(const Vector &wm, const Vector &wp, const Vector &w3, const TripleGaugeCouplings &c,
                           Double_t mw, Double_t g)
{
   using detail::DotC;
   using detail::Epsilon;
   using detail::kI;
   const detail::ComplexFour a = detail::ToComplex(wm), b = detail::ToComplex(wp), v = detail::ToComplex(w3);
   const detail::ComplexFour ka = detail::ToComplex(wm.p), kb = detail::ToComplex(wp.p), kv = detail::ToComplex(w3.p);
   const Complex_t ab = DotC(a, b), av = DotC(a, v), bv = DotC(b, v);
   const Complex_t kab = DotC(ka, b), kav = DotC(ka, v), kba = DotC(kb, a), kbv = DotC(kb, v);
   const Complex_t kva = DotC(kv, a), kvb = DotC(kv, b), kakb = DotC(ka, kb), kbkv = DotC(kb, kv),
                   kvka = DotC(kv, ka);
   const Double_t mw2 = mw * mw;
   detail::ComplexFour kbMinusKa;
   for (Int_t mu = 0; mu < 4; ++mu) kbMinusKa[mu] = kb[mu] - ka[mu];

   // g1, kappa (and kappa~): the Lagrangian's i times the i of the one
   // field strength gives the sign -1; g4 and g5 have the derivative's i alone.
   const Complex_t g1 = -(kab * av - kav * ab - kba * bv + kbv * ab);
   const Complex_t kappa = -(kva * bv - kvb * av);
   // The product of three field strengths, W+_lm W-^m_n V^nl, is i^3 times
   // the product of (k x - x k) over the legs; times the Lagrangian's i, +1.
   // The same holds for the terms with V~, whose epsilon carries no i.
   const Complex_t lambda = (kba * kvb * kav - kba * bv * kvka - ab * kbkv * kav + ab * kbv * kvka -
                             kakb * kvb * av + kakb * bv * kva + kab * kbkv * av - kab * kbv * kva) /
                            mw2;
   const Complex_t g4 = -kI * (kva * bv + kvb * av);
   const Complex_t g5 = kI * Epsilon(a, b, kbMinusKa, v);
   const Complex_t kappaTilde = -Epsilon(a, b, kv, v);
   const Complex_t lambdaTilde = (kba * Epsilon(b, ka, kv, v) - ab * Epsilon(kb, ka, kv, v) -
                                  kakb * Epsilon(b, a, kv, v) + kab * Epsilon(kb, a, kv, v)) /
                                 mw2;
   const Complex_t lagrangian = c.g1 * g1 + c.kappa * kappa + c.lambda * lambda + c.g4 * g4 + c.g5 * g5 +
                                c.kappaTilde * kappaTilde + c.lambdaTilde * lambdaTilde;
   return -g * lagrangian;
}

// vector-scalar-scalar: g S1 S2 vc.(p1 - p2)
inline Complex_t VertexVSS(const Vector &vc, const Scalar &s1, const Scalar &s2, Double_t g)
{
   Momentum p = s1.p - s2.p;
   return ((g * s1.c) * s2.c) * (((vc[0] * p(0) - vc[1] * p(1)) - vc[2] * p(2)) - vc[3] * p(3));
}

// vector-vector-scalar-scalar: g S1 S2 (v1.v2)
template <typename R>
inline ComplexOf<R> VertexVVSS(const VectorT<R> &v1, const VectorT<R> &v2, const ScalarT<R> &s1, const ScalarT<R> &s2,
                               Double_t g)
{
   return ((g * s1.c) * s2.c) * detail::DotC(v1, v2);
}

// fermion-fermion-scalar: S fout (gl PL + gr PR) fin
inline Complex_t VertexFFS(const Fermion &fin, const Fermion &fout, const Scalar &sc, Complex_t gl, Complex_t gr)
{
   return sc.c * (gl * (fout[0] * fin[0] + fout[1] * fin[1]) + gr * (fout[2] * fin[2] + fout[3] * fin[3]));
}

//*************************************************************************
//* Four vector bosons
//*************************************************************************

namespace detail {

// Propagator factor -1/(x - m^2 + i w) of an exchanged boson.
inline Complex_t Exchange(Double_t x, Double_t m, Double_t gam)
{
   return Quotient(Complex_t(-1.), Complex_t(x - m * m, WidthTerm(m * gam, x)));
}

// (a0 A0 - a1 A1) - ... with a real four-component a.
inline Complex_t DotReal(const Double_t a[4], const Vector &b)
{
   return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
}

// ((-a0) B0 + a1 B1) + a2 B2 + a3 B3
inline Complex_t MinusDotReal(const Double_t a[4], const Vector &b)
{
   return -a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// The contact structure of four vector bosons A, B, C, D from their
// products: (A.B)(C.D) + (A.D)(B.C) - 2 (A.C)(B.D), the quartic gauge
// vertex with A, C the two legs of the pair that the factor 2 joins.
inline Complex_t ContactStructure(const Complex_t &v12, const Complex_t &v13, const Complex_t &v14,
                                  const Complex_t &v23, const Complex_t &v24, const Complex_t &v34)
{
   return (v12 * v34 + v14 * v23) - (2. * v13) * v24;
}
inline Complex_t ContactStructure(const Vector &a, const Vector &b, const Vector &c, const Vector &d)
{
   return ContactStructure(DotC(a, b), DotC(a, c), DotC(a, d), DotC(b, c), DotC(b, d), DotC(c, d));
}

// What the three four-boson vertices share: for legs A, B, C, D the products
// of the polarisation vectors, the exchange momenta q = pA + pB (s-channel)
// and k = pA + pD (t-channel), the currents of each pair and their
// contractions.
struct FourBosonCurrents {
   Complex_t v12, v13, v14, v23, v24, v34;
   Double_t s, t;
   Complex_t js, jt, js12, js34, js14, js32;

   FourBosonCurrents(const Vector &A, const Vector &B, const Vector &C, const Vector &D, bool tchannel)
   {
      const Momentum &pa = A.p, &pb = B.p;
      const Momentum &pc = C.p, &pd = D.p;
      v12 = DotC(A, B);
      v13 = DotC(A, C);
      v14 = DotC(A, D);
      v23 = DotC(B, C);
      v24 = DotC(B, D);
      v34 = DotC(C, D);
      Momentum q = pa + pb;
      s = hel::Dot(q, q);
      Double_t a[4];
      for (Int_t m = 0; m < 4; ++m) a[m] = q(m) + pb(m);
      Complex_t sv1 = DotReal(a, A);
      for (Int_t m = 0; m < 4; ++m) a[m] = q(m) + pa(m);
      Complex_t sv2 = MinusDotReal(a, B);
      for (Int_t m = 0; m < 4; ++m) a[m] = pd(m) - q(m);
      Complex_t sv3 = DotReal(a, C);
      for (Int_t m = 0; m < 4; ++m) a[m] = pc(m) - q(m);
      Complex_t sv4 = MinusDotReal(a, D);
      Complex_t j12[4], j34[4];
      for (Int_t m = 0; m < 4; ++m) {
         j12[m] = (pa(m) - pb(m)) * v12 + sv1 * B[m] + sv2 * A[m];
         j34[m] = (pc(m) - pd(m)) * v34 + sv3 * D[m] + sv4 * C[m];
      }
      js = DotC(j12, j34);
      js12 = DotPC(q, j12);
      js34 = DotPC(q, j34);
      if (!tchannel) return;

      Momentum k = pa + pd;
      t = hel::Dot(k, k);
      for (Int_t m = 0; m < 4; ++m) a[m] = k(m) + pd(m);
      Complex_t tv1 = DotReal(a, A);
      for (Int_t m = 0; m < 4; ++m) a[m] = pc(m) - k(m);
      Complex_t tv2 = MinusDotReal(a, B);
      for (Int_t m = 0; m < 4; ++m) a[m] = pb(m) - k(m);
      Complex_t tv3 = DotReal(a, C);
      for (Int_t m = 0; m < 4; ++m) a[m] = k(m) + pa(m);
      Complex_t tv4 = MinusDotReal(a, D);
      Complex_t j14[4], j32[4];
      for (Int_t m = 0; m < 4; ++m) {
         j14[m] = (pa(m) - pd(m)) * v14 + tv1 * D[m] + tv4 * A[m];
         j32[m] = (pc(m) - pb(m)) * v23 + tv3 * B[m] + tv2 * C[m];
      }
      jt = DotC(j14, j32);
      js14 = DotPC(k, j14);
      js32 = DotPC(k, j32);
   }

   // The contact structure of the two vertices with t-channel exchange.
   Complex_t Contact() const { return ContactStructure(v12, v13, v14, v23, v24, v34); }
};

} // namespace detail

// W-, neutral, W+, neutral: contact term plus s- and t-channel exchange of a
// boson of mass mw and width gamw
inline Complex_t VertexWVWV(const Vector &wm, const Vector &w31, const Vector &wp, const Vector &w32, Double_t g31,
                            Double_t g32, Double_t mw, Double_t gamw)
{
   detail::FourBosonCurrents c(wm, w31, wp, w32, true);
   Double_t mw2 = mw * mw;
   Complex_t dws = detail::Exchange(c.s, mw, gamw);
   Complex_t dwt = detail::Exchange(c.t, mw, gamw);
   Complex_t vertex = ((c.Contact() + dws * (c.js - (c.js12 * c.js34) / mw2)) + dwt * (c.jt - (c.js14 * c.js32) / mw2));
   return vertex * (g31 * g32);
}

// four W bosons: contact term plus photon and Z exchange in s and t
inline Complex_t VertexWWWW(const Vector &wm1, const Vector &wp1, const Vector &wm2, const Vector &wp2, Double_t gwwa,
                            Double_t gwwz, Double_t mz, Double_t gamz)
{
   detail::FourBosonCurrents c(wm1, wp1, wm2, wp2, true);
   Double_t mz2 = mz * mz;
   Complex_t das(-1. / c.s, 0.);
   Complex_t dat(-1. / c.t, 0.);
   Complex_t dzs = detail::Exchange(c.s, mz, gamz);
   Complex_t dzt = detail::Exchange(c.t, mz, gamz);
   Double_t gwwa2 = gwwa * gwwa;
   Double_t gwwz2 = gwwz * gwwz;
   Double_t dgw2 = gwwz2 + gwwa2;
   Complex_t vertex = ((((c.Contact() * dgw2 + (dzs * gwwz2 + das * gwwa2) * c.js) -
                         ((dzs * gwwz2) * c.js12) * c.js34 / mz2) +
                        (dzt * gwwz2 + dat * gwwa2) * c.jt) -
                       ((dzt * gwwz2) * c.js14) * c.js32 / mz2);
   return -vertex;
}

// four bosons with a massless s-channel exchange
inline Complex_t VertexVVVV(const Vector &wm, const Vector &w31, const Vector &wp, const Vector &w32, Double_t g)
{
   detail::FourBosonCurrents c(wm, w31, wp, w32, false);
   Complex_t dws = -1. / Complex_t(c.s, 0.);
   Complex_t vertex = (c.v14 * c.v23 - c.v13 * c.v24) + dws * c.js;
   return vertex * (g * g);
}

} // namespace hel

#endif
