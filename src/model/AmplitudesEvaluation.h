#ifndef MIRELTA_AMPLITUDESEVALUATION_H
#define MIRELTA_AMPLITUDESEVALUATION_H
//*************************************************************************
//* The evaluation of an Amplitudes plan on a lane type R (Amplitudes.h):
//* Double_t for one event, a pack of doubles (HELLanes.h) for several.
//* Included by Amplitudes.h; the packs' units include HELLanes.h first.
//*************************************************************************

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>

#include "genlib/GENNumCon.h"

namespace hel {
template <typename B>
struct CxPack;
} // namespace hel

namespace lcme {
namespace model {
namespace detail {

//_________________________________________________________________________
// The kernels of the recursion that hellib does not have.

// The off-shell fermion of mass m after f meets the scalar sc with chiral
// couplings gl, gr, with the momentum's factors in `line` (of f, sc, the
// mass and the width): d (q/ + m) (gl PL + gr PR) f for a column spinor and
// d f (gl PL + gr PR) (q/ + m) for a barred one, d = -1/D, in the chiral
// representation of the kernels (components 0, 1 left-handed).
template <typename R>
hel::FermionT<R> FermionAfterScalar(const hel::detail::OffShellLine<R> &line, const hel::FermionT<R> &f,
                                    const hel::ScalarT<R> &sc, double gl, double gr, double m)
{
   typedef hel::ComplexOf<R> C;
   const C a[4] = {gl * f[0] * sc.c, gl * f[1] * sc.c, gr * f[2] * sc.c, gr * f[3] * sc.c};
   hel::FermionT<R> o;
   o.p = line.q;
   o.incoming = line.incoming;
   if (o.incoming) {
      o[0] = (line.qm * a[2] - line.tm * a[3] + m * a[0]) * line.d;
      o[1] = (line.qp * a[3] - line.tp * a[2] + m * a[1]) * line.d;
      o[2] = (line.qp * a[0] + line.tm * a[1] + m * a[2]) * line.d;
      o[3] = (line.qm * a[1] + line.tp * a[0] + m * a[3]) * line.d;
   } else {
      o[0] = (line.qp * a[2] + line.tp * a[3] + m * a[0]) * line.d;
      o[1] = (line.qm * a[3] + line.tm * a[2] + m * a[1]) * line.d;
      o[2] = (line.qm * a[0] - line.tp * a[1] + m * a[2]) * line.d;
      o[3] = (line.qp * a[1] - line.tm * a[0] + m * a[3]) * line.d;
   }
   return o;
}

// The two scalars of a V V S S vertex as one, for the kernels of V V S.
template <typename R>
hel::ScalarT<R> ScalarPair(const hel::ScalarT<R> &a, const hel::ScalarT<R> &b)
{
   return {a.c * b.c, a.p + b.p};
}

// The off-shell scalar after two vectors meet a scalar (V V S S).
template <typename R>
hel::ScalarT<R> ScalarAfterVectors(const hel::VectorT<R> &v1, const hel::VectorT<R> &v2, const hel::ScalarT<R> &s,
                                   double g, double m, double gam)
{
   typedef hel::ComplexOf<R> C;
   hel::ScalarT<R> o;
   o.p = (v1.p + v2.p) + s.p;
   const C dg = hel::detail::Quotient(C(-g), hel::detail::Denominator(o.p.Mag2(), m, gam));
   o.c = (dg * hel::detail::DotC(v1, v2)) * s.c;
   return o;
}

// The off-shell vector of mass m and width gam from the quartic gauge
// vertex of the outgoing codes `codes` (the cut leg first) with the vectors
// v1, v2, v3 and coupling g (Amplitudes.cxx).
hel::Vector QuarticCurrent(const int *codes, const hel::Vector &v1, const hel::Vector &v2, const hel::Vector &v3,
                           double g, double m, double gam);
// The off-shell vector of mass m and width gam from hel::VertexWWV of
// couplings c, W mass mw and coupling g, whose cut leg has the cyclic
// position `cut` in (W-, W+, neutral) and v1, v2 the next two.
hel::Vector GeneralTripleGaugeCurrent(int cut, const hel::TripleGaugeCouplings &c, const hel::Vector &v1,
                                      const hel::Vector &v2, double mw, double g, double m, double gam);

//_________________________________________________________________________
// The kernels of one event, run lane by lane on a pack: each lane's inputs
// taken apart, the kernel called on them, the results put together.
template <typename T>
struct OneEvent;
template <typename R>
struct OneEvent<hel::FermionT<R>> {
   typedef hel::Fermion type;
   typedef R            lane;
};
template <typename R>
struct OneEvent<hel::VectorT<R>> {
   typedef hel::Vector type;
   typedef R           lane;
};
template <typename R>
struct OneEvent<hel::ScalarT<R>> {
   typedef hel::Scalar type;
   typedef R           lane;
};
template <typename R>
struct OneEvent<hel::MomentumT<R>> {
   typedef hel::Momentum type;
   typedef R             lane;
};

template <typename B>
constexpr int kLanes = int(B::size);

template <typename B>
void Apart(const B &x, Double_t *out)
{
   x.store_unaligned(out);
}
template <typename B>
void Apart(const hel::CxPack<B> &z, Complex_t *out)
{
   alignas(64) Double_t re[kLanes<B>], im[kLanes<B>];
   z.re.store_aligned(re);
   z.im.store_aligned(im);
   for (int l = 0; l < kLanes<B>; ++l) out[l] = Complex_t(re[l], im[l]);
}
template <typename B>
void Together(const Double_t *in, B &x)
{
   x = B::load_unaligned(in);
}
template <typename B>
void Together(const Complex_t *in, hel::CxPack<B> &z)
{
   alignas(64) Double_t re[kLanes<B>], im[kLanes<B>];
   for (int l = 0; l < kLanes<B>; ++l) re[l] = in[l].real(), im[l] = in[l].imag();
   z.re = B::load_aligned(re);
   z.im = B::load_aligned(im);
}

template <typename B>
std::array<hel::Momentum, kLanes<B>> EachLane(const hel::MomentumT<B> &p)
{
   std::array<hel::Momentum, kLanes<B>> out;
   for (int mu = 0; mu < 4; ++mu) {
      Double_t x[kLanes<B>];
      Apart(p.v[mu], x);
      for (int l = 0; l < kLanes<B>; ++l) out[l].v[mu] = x[l];
   }
   return out;
}
// The components c[0..n) of a wave function of every lane.
template <typename B, typename Wave, typename Pack>
void ComponentsApart(const Pack *c, int n, std::array<Wave, kLanes<B>> &out)
{
   for (int i = 0; i < n; ++i) {
      Complex_t x[kLanes<B>];
      Apart(c[i], x);
      for (int l = 0; l < kLanes<B>; ++l) out[l].c[i] = x[l];
   }
}
template <typename B>
std::array<hel::Fermion, kLanes<B>> EachLane(const hel::FermionT<B> &f)
{
   std::array<hel::Fermion, kLanes<B>> out;
   ComponentsApart<B>(f.c, 4, out);
   const std::array<hel::Momentum, kLanes<B>> p = EachLane(f.p);
   for (int l = 0; l < kLanes<B>; ++l) out[l].p = p[l], out[l].incoming = f.incoming;
   return out;
}
template <typename B>
std::array<hel::Vector, kLanes<B>> EachLane(const hel::VectorT<B> &v)
{
   std::array<hel::Vector, kLanes<B>> out;
   ComponentsApart<B>(v.c, 4, out);
   const std::array<hel::Momentum, kLanes<B>> p = EachLane(v.p);
   for (int l = 0; l < kLanes<B>; ++l) out[l].p = p[l];
   return out;
}

template <typename B, std::size_t N>
void Together(const std::array<hel::Momentum, N> &in, hel::MomentumT<B> &p)
{
   for (int mu = 0; mu < 4; ++mu) {
      Double_t x[N];
      for (std::size_t l = 0; l < N; ++l) x[l] = in[l].v[mu];
      Together(x, p.v[mu]);
   }
}
template <typename Wave, typename Pack, std::size_t N>
void ComponentsTogether(const std::array<Wave, N> &in, int n, Pack *c)
{
   for (int i = 0; i < n; ++i) {
      Complex_t x[N];
      for (std::size_t l = 0; l < N; ++l) x[l] = in[l].c[i];
      Together(x, c[i]);
   }
}
template <typename B, std::size_t N>
void Together(const std::array<hel::Vector, N> &in, hel::VectorT<B> &v)
{
   ComponentsTogether(in, 4, v.c);
   std::array<hel::Momentum, N> p;
   for (std::size_t l = 0; l < N; ++l) p[l] = in[l].p;
   Together(p, v.p);
}
template <typename B, std::size_t N>
void Together(const std::array<hel::Scalar, N> &in, hel::ScalarT<B> &s)
{
   Complex_t c[N];
   std::array<hel::Momentum, N> p;
   for (std::size_t l = 0; l < N; ++l) c[l] = in[l].c, p[l] = in[l].p;
   Together(c, s.c);
   Together(p, s.p);
}

// f of the inputs, a kernel of one event: called at once for one event,
// lane by lane for a pack.
template <typename Result, typename F, typename... In>
Result ByLane(F &&f, const In &...in)
{
   typedef typename OneEvent<Result>::lane R;
   if constexpr (std::is_same<R, Double_t>::value) {
      return f(in...);
   } else {
      const auto apart = std::make_tuple(EachLane(in)...);
      std::array<typename OneEvent<Result>::type, kLanes<R>> out;
      for (int l = 0; l < kLanes<R>; ++l)
         out[l] = std::apply([&](const auto &...a) { return f(a[l]...); }, apart);
      Result r;
      Together(out, r);
      return r;
   }
}

// The real part and the conjugate, as std::complex gives them.
inline Double_t Real(const Complex_t &z) { return z.real(); }
inline Complex_t Conjugate(const Complex_t &z) { return std::conj(z); }
template <typename B>
B Real(const hel::CxPack<B> &z)
{
   return z.re;
}
template <typename B>
hel::CxPack<B> Conjugate(const hel::CxPack<B> &z)
{
   const hel::CxPack<B> minus = -z;
   return {z.re, minus.im};
}

// out = sign * made for the first contribution to a current, out + sign * made for the others.
template <typename R>
void Accumulate(hel::FermionT<R> &out, const hel::FermionT<R> &made, double sign, bool first)
{
   if (first) out = made;
   for (int i = 0; i < 4; ++i) out[i] = first ? sign * made[i] : out[i] + sign * made[i];
}
template <typename R>
void Accumulate(hel::VectorT<R> &out, const hel::VectorT<R> &made, double sign, bool first)
{
   if (first) out = made;
   for (int i = 0; i < 4; ++i) out[i] = first ? sign * made[i] : out[i] + sign * made[i];
}
template <typename R>
void Accumulate(hel::ScalarT<R> &out, const hel::ScalarT<R> &made, double sign, bool first)
{
   if (first) out = made;
   out.c = first ? sign * made.c : out.c + sign * made.c;
}

} // namespace detail

//_________________________________________________________________________
template <typename R>
void Amplitudes::SetLegs(const Plan &plan, const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, const int *h,
                         int gaugeLeg, Workspace<R> &w) const
{
   typedef hel::Lanes<R> L;
   for (int leg = 0; leg < NumLegs(); ++leg) {
      const State &state = plan.states[leg];
      const int pdg = fOutgoing[leg];
      const hel::MomentumT<R> &q = leg < 2 ? k[leg] : p[leg - 2];
      const auto mass = [&] { return leg < 2 ? R(kM_e) : L::Sqrt(L::Max(q.Mag2(), R(0.))); };
      const auto helicity = [&](int c) { return h ? h[leg] : fHelicities[leg][c]; };
      if (state.spin == Spin::kFermion) {
         // Column spinors for the e- beam and outgoing antifermions, barred
         // ones for the e+ beam and outgoing fermions.
         const int flow = leg == 0 || (leg > 1 && pdg > 0) ? +1 : -1;
         const bool column = leg == 0 || (leg > 1 && pdg < 0);
         hel::FermionT<R> *f = &w.fermions[state.offset];
         const R m = mass();
         if (state.count == 2 && column)
            flow > 0 ? hel::ExternalFermionPair<1, kTRUE>(q, m, f) : hel::ExternalFermionPair<-1, kTRUE>(q, m, f);
         else if (state.count == 2)
            flow > 0 ? hel::ExternalFermionPair<1, kFALSE>(q, m, f) : hel::ExternalFermionPair<-1, kFALSE>(q, m, f);
         else
            f[0] = hel::ExternalFermion(q, m, helicity(0), flow, column);
      } else if (state.spin == Spin::kVector) {
         const bool massless = pdg == 22;
         for (int c = 0; c < state.count; ++c) {
            hel::VectorT<R> &v = w.vectors[state.offset + c];
            const int hc = helicity(c);
            v = detail::ByLane<hel::VectorT<R>>(
               [hc, massless](const hel::Momentum &x) {
                  typedef hel::Lanes<Double_t> L1;
                  return hel::ExternalVector(x, massless ? 0. : L1::Sqrt(L1::Max(x.Mag2(), 0.)), hc, +1);
               },
               q);
            if (leg == gaugeLeg)
               for (int mu = 0; mu < 4; ++mu) v[mu] = hel::ComplexOf<R>(v.p(mu));
         }
      } else {
         w.scalars[state.offset] = hel::ExternalScalar(q, +1);
      }
   }
}

template <typename R>
void Amplitudes::Run(const Plan &plan, const Step &step, Workspace<R> &w) const
{
   typedef hel::ComplexOf<R> C;
   const State &out = plan.states[step.kernel == Kernel::kClose ? 0 : step.out];
   const int *table = &plan.table[step.table];
   const int n = step.nparts;
   const auto offset = [&](int part, int c) { return plan.states[step.parts[part]].offset + table[c * n + part]; };
   const auto F = [&](int part, int c) -> const hel::FermionT<R> & { return w.fermions[offset(part, c)]; };
   const auto V = [&](int part, int c) -> const hel::VectorT<R> & { return w.vectors[offset(part, c)]; };
   const auto S = [&](int part, int c) -> const hel::ScalarT<R> & { return w.scalars[offset(part, c)]; };
   const double g0 = step.g0, g1 = step.g1, m = step.mass, gam = step.width;
   const auto fermion = [&](int c) -> hel::FermionT<R> & { return w.fermions[out.offset + c]; };
   const auto vector = [&](int c) -> hel::VectorT<R> & { return w.vectors[out.offset + c]; };
   const auto scalar = [&](int c) -> hel::ScalarT<R> & { return w.scalars[out.offset + c]; };
   const double sign = step.sign;
   const bool first = step.first;

   switch (step.kernel) {
   case Kernel::kFermionAfterVector: {
      // Every helicity configuration shares the line's momentum factors.
      const hel::detail::OffShellLine<R> line(F(0, 0).p, V(1, 0).p, F(0, 0).incoming, m, gam);
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(fermion(c), hel::OffShellFermion(line, F(0, c), V(1, c), g0, g1, m), sign, first);
      return;
   }
   case Kernel::kFermionAfterScalar: {
      const hel::detail::OffShellLine<R> line(F(0, 0).p, S(1, 0).p, F(0, 0).incoming, m, gam);
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(fermion(c), detail::FermionAfterScalar(line, F(0, c), S(1, c), g0, g1, m), sign, first);
      return;
   }
   case Kernel::kVectorOfPair:
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(vector(c), hel::FermionCurrent(F(0, c), F(1, c), g0, g1, m, gam), sign, first);
      return;
   case Kernel::kScalarOfPair:
      for (int c = 0; c < out.count; ++c) {
         const auto made = detail::ByLane<hel::ScalarT<R>>(
            [&](const hel::Fermion &fin, const hel::Fermion &fout) {
               return hel::FermionToScalar(fin, fout, Complex_t(g0), Complex_t(g1), m, gam);
            },
            F(0, c), F(1, c));
         detail::Accumulate(scalar(c), made, sign, first);
      }
      return;
   case Kernel::kTripleGauge:
      for (int c = 0; c < out.count; ++c) {
         const auto made = detail::ByLane<hel::VectorT<R>>(
            [&](const hel::Vector &a, const hel::Vector &b) { return hel::TripleGaugeCurrent(a, b, g0, m, gam); },
            V(0, c), V(1, c));
         detail::Accumulate(vector(c), made, sign, first);
      }
      return;
   case Kernel::kGeneralTripleGauge: {
      const hel::TripleGaugeCouplings &couplings = step.codes[1] == 22 ? fCouplings.photon : fCouplings.z;
      const double mw = fParameters.MW();
      for (int c = 0; c < out.count; ++c) {
         const auto made = detail::ByLane<hel::VectorT<R>>(
            [&](const hel::Vector &a, const hel::Vector &b) {
               return detail::GeneralTripleGaugeCurrent(step.codes[0], couplings, a, b, mw, g0, m, gam);
            },
            V(0, c), V(1, c));
         detail::Accumulate(vector(c), made, sign, first);
      }
      return;
   }
   case Kernel::kQuarticGauge:
      for (int c = 0; c < out.count; ++c) {
         const auto made = detail::ByLane<hel::VectorT<R>>(
            [&](const hel::Vector &a, const hel::Vector &b, const hel::Vector &d) {
               return detail::QuarticCurrent(step.codes, a, b, d, g0, m, gam);
            },
            V(0, c), V(1, c), V(2, c));
         detail::Accumulate(vector(c), made, sign, first);
      }
      return;
   case Kernel::kVectorAfterScalar:
      for (int c = 0; c < out.count; ++c) {
         const hel::ScalarT<R> s = n == 2 ? S(1, c) : detail::ScalarPair(S(1, c), S(2, c));
         detail::Accumulate(vector(c), hel::VectorScalarCurrent(V(0, c), s, g0, m, gam), sign, first);
      }
      return;
   case Kernel::kGeneralVectorAfterScalar:
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(vector(c), hel::VectorScalarCurrent(V(0, c), S(1, c), g0, g1, step.g2, m, gam), sign,
                            first);
      return;
   case Kernel::kGeneralScalarOfVectors:
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(scalar(c), hel::VectorVectorToScalar(V(0, c), V(1, c), g0, g1, step.g2, m, gam), sign,
                            first);
      return;
   case Kernel::kScalarOfVectors:
      for (int c = 0; c < out.count; ++c) {
         const hel::ScalarT<R> made = n == 2 ? hel::VectorVectorToScalar(V(0, c), V(1, c), g0, m, gam)
                                             : detail::ScalarAfterVectors(V(0, c), V(1, c), S(2, c), g0, m, gam);
         detail::Accumulate(scalar(c), made, sign, first);
      }
      return;
   case Kernel::kScalarOfScalars:
      for (int c = 0; c < out.count; ++c)
         detail::Accumulate(scalar(c), hel::ScalarScalarToScalar(S(0, c), S(1, c), g0, m, gam), sign, first);
      return;
   case Kernel::kClose: {
      // VertexFFV(e-, line, vector), the spinor products of the e- and the
      // line shared by every vector that closes them.
      const Closing &closing = plan.closings[step.codes[0]];
      const State &line = plan.states[closing.state];
      hel::FermionBilinears<R> *products = &w.lines[closing.offset];
      if (first)
         for (int r = 0; r < plan.states[0].count; ++r)
            for (int f = 0; f < line.count; ++f)
               products[r * line.count + f] =
                  hel::FermionBilinears<R>(w.fermions[plan.states[0].offset + r], w.fermions[line.offset + f], kTRUE);
      C *amplitude = &w.amplitudes[std::size_t(step.out) * plan.configurations];
      for (int c = 0; c < plan.configurations; ++c) {
         const hel::FermionBilinears<R> &b = products[table[c * n] * line.count + table[c * n + 1]];
         amplitude[c] = amplitude[c] + sign * hel::VertexFFV(b, V(2, c), g0, g1);
      }
      return;
   }
   }
}

template <typename R>
void Amplitudes::Evaluate(const Plan &plan, const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, const int *h,
                          int gaugeLeg, Workspace<R> &w) const
{
   w.fermions.resize(std::max<std::size_t>(w.fermions.size(), plan.fermions));
   w.vectors.resize(std::max<std::size_t>(w.vectors.size(), plan.vectors));
   w.scalars.resize(std::max<std::size_t>(w.scalars.size(), plan.scalars));
   w.lines.resize(std::max<std::size_t>(w.lines.size(), plan.lines));
   const std::size_t amplitudes = fPairings.size() * std::size_t(plan.configurations);
   w.amplitudes.resize(std::max(w.amplitudes.size(), amplitudes));
   std::fill(w.amplitudes.begin(), w.amplitudes.begin() + amplitudes, hel::ComplexOf<R>(0.));
   SetLegs(plan, k, p, h, gaugeLeg, w);
   for (const Step &step : plan.steps) Run(plan, step, w);
}

// sum_ij C_ij Re(a_i a_j*) over the colour pairings i, j.
template <typename R>
R Amplitudes::ColourSum(const Plan &plan, int configuration, const Workspace<R> &w) const
{
   const std::size_t n = fPairings.size();
   const hel::ComplexOf<R> *a = &w.amplitudes[configuration];
   const std::size_t stride = plan.configurations;
   R sum(0.);
   for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
         sum = sum + fColourMatrix[i * n + j] * detail::Real(a[i * stride] * detail::Conjugate(a[j * stride]));
   return sum;
}

template <typename R, typename Term>
void Amplitudes::ForEachConfiguration(const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, Workspace<R> &w,
                                      Term &&term) const
{
   const int perPair = fFull.configurations / 4;
   if (perPair == 0 || !fSupported) return;
   Evaluate(fFull, k, p, nullptr, -1, w);
   for (int c = 0; c < fFull.configurations; ++c) term(c / perPair, ColourSum(fFull, c, w));
}

} // namespace model
} // namespace lcme

#endif
