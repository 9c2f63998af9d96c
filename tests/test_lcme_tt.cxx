// e+e- -> t tbar against independent physics: the Born cross section of the
// on-shell pair, its forward-backward and left-right asymmetries in closed
// form; the spin-correlated decays t -> b W+ -> b l+ nu and the tbar's as a
// trace with explicit gamma matrices, point by point; and the W helicity
// fractions of top decay, F0 = mt^2/(mt^2 + 2 mW^2) at tree level.

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMETT.h"
#include "support/Dirac.h"
#include "support/FermionPairs.h"
#include "support/ProcessTests.h"

using mirelta_test::C;
using mirelta_test::CaptureStderr;
using mirelta_test::ChiralAmplitudes;
using mirelta_test::Couplings;
using mirelta_test::Event;
using mirelta_test::Events;
using mirelta_test::Quiet;
using mirelta_test::QuietProcess;
using mirelta_test::RelativelyClose;
using mirelta_test::Sigma;
using mirelta_test::SigmaPolarised;

namespace {

const double kMt = 175., kQt = 2. / 3., kT3t = 0.5;

std::unique_ptr<lcme::LCMETT> OnShellTops(double pe, double pp)
{
   return Quiet<lcme::LCMETT>([=] {
      auto *me = new lcme::LCMETT("tt", "TT", pe, pp);
      me->SetNoDecay(kTRUE);
      return me;
   });
}

} // namespace

// sigma(e+e- -> t tbar) for both beam helicities and unpolarised, near
// threshold and above; A_LR follows. A_FB for a massive pair (t along the
// e-) and a left-handed e-: (3/2) beta (|G_L|^2 - |G_R|^2) / [(|G_L|^2 +
// |G_R|^2)(3 + beta^2)/2 + 3 (1 - beta^2) Re(G_L G_R*)], from the helicity
// amplitudes of the pair; a right-handed one has the opposite sign.
TEST(TT, OnShellCrossSectionsAndAsymmetries)
{
   const Couplings k;
   for (double sqrts : {360., 500., 1000.}) {
      auto left = OnShellTops(-1., 1.), right = OnShellTops(1., -1.), none = OnShellTops(0., 0.);
      const double sl = Sigma(*left, sqrts, kMt, -1., 1.), sr = Sigma(*right, sqrts, kMt, -1., 1.);
      const double el = SigmaPolarised(k, sqrts, -1, kQt, kT3t, 3., kMt);
      const double er = SigmaPolarised(k, sqrts, +1, kQt, kT3t, 3., kMt);
      EXPECT_TRUE(RelativelyClose(sl, el, 1e-9)) << sqrts;
      EXPECT_TRUE(RelativelyClose(sr, er, 1e-9)) << sqrts;
      EXPECT_TRUE(RelativelyClose(Sigma(*none, sqrts, kMt, -1., 1.), (el + er) / 4, 1e-9)) << sqrts;
      EXPECT_TRUE(RelativelyClose((sl - sr) / (sl + sr), (el - er) / (el + er), 1e-9)) << sqrts;
      const double s = sqrts * sqrts, beta = std::sqrt(1 - 4 * kMt * kMt / s);
      for (int lambda : {-1, 1}) {
         auto &me = lambda < 0 ? *left : *right;
         const double forward = Sigma(me, sqrts, kMt, 0., 1.), backward = Sigma(me, sqrts, kMt, -1., 0.);
         const ChiralAmplitudes g(k, s, lambda, kQt, kT3t);
         const double l2 = std::norm(g.left), r2 = std::norm(g.right), lr = (g.left * std::conj(g.right)).real();
         // A right-handed e- mirrors the angular distribution.
         const double afb = -lambda * 1.5 * beta * (l2 - r2) /
                            ((l2 + r2) * (3 + beta * beta) / 2 + 3 * (1 - beta * beta) * lr);
         EXPECT_TRUE(RelativelyClose((forward - backward) / (forward + backward), afb, 1e-8)) << sqrts << " " << lambda;
      }
   }
}

namespace {

using dirac::M4;

typedef std::array<double, 4> P4;

P4 Components(const TLorentzVector &v) { return {v.E(), v.X(), v.Y(), v.Z()}; }
P4 Sum(const P4 &a, const P4 &b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }
P4 Minus(const P4 &a) { return {-a[0], -a[1], -a[2], -a[3]}; }
double Dot(const P4 &a, const P4 &b) { return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3]; }
C Trace(const M4 &m) { return m(0, 0) + m(1, 1) + m(2, 2) + m(3, 3); }
M4 Bar(const M4 &m) // gamma^0 m^dagger gamma^0
{
   M4 d;
   for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) d(i, j) = std::conj(m(j, i));
   return dirac::Gamma(0) * d * dirac::Gamma(0);
}
// Tr[gamma^a P a-slash gamma^b P b-slash] for all a, b: the spin sum of a
// massless current (b-bar gamma^a P a), P a chiral projector.
std::array<std::array<C, 4>, 4> Current(const P4 &a, const P4 &b, const M4 &proj)
{
   std::array<std::array<C, 4>, 4> t;
   for (int m = 0; m < 4; ++m)
      for (int n = 0; n < 4; ++n)
         t[m][n] = Trace(dirac::Gamma(m) * proj * dirac::Slash(a) * dirac::Gamma(n) * proj * dirac::Slash(b));
   return t;
}

} // namespace

// e+e- -> t tbar -> b e+ nu bbar e- nubar: the b-quark spin sum of |M|^2 for
// each beam helicity, with every propagator's width, as one trace per set
// of Lorentz indices,
//   Tr[(pb + mb) A (pbb - mb) Abar] L N M,
//   A = gamma^a PL S(pt) gamma^mu (G_L PL + G_R PR) S(-ptb) gamma^b PL,
// S(p) = (p-slash + mt)/(p^2 - mt^2 + i mt Gt), L the beam current's, N
// and M the lepton currents' traces, against the library's helicity terms.
TEST(TT, DecayedHelicitySumEqualsTheTrace)
{
   auto tt = Quiet<lcme::LCMETT>([] {
      auto *me = new lcme::LCMETT("tt", "TT", 0., 0.);
      me->SetWDecayMode(1, 1); // W+ -> nu_e e+, W- -> e- nu_ebar
      me->SetMEType(2);
      return me;
   });
   const Couplings k;
   const double mw = GENSMParameters().MW(), gamw = GENPDTWBoson().GetWidth();
   const double gamt = GENSMParameters().WidthT(), vtb = kVkm[2][2], g2 = k.e2 / k.s2;
   const double mb = GENSMParameters().MB();
   for (Event ev : Events("TT", 5, 17, {1, 1})) {
      for (int lepton : {1, 2, 4, 5}) ev[lepton].SetE(ev[lepton].P());
      P4 p[6];
      for (int i = 0; i < 6; ++i) p[i] = Components(ev[i]);
      const double sqrts = (ev[0] + ev[1] + ev[2] + ev[3] + ev[4] + ev[5]).M(), s = sqrts * sqrts;
      const double eb = sqrts / 2, pb = std::sqrt((eb - kM_e) * (eb + kM_e));
      const P4 k1{eb, 0, 0, pb}, k2{eb, 0, 0, -pb};
      const P4 wp = Sum(p[1], p[2]), wm = Sum(p[4], p[5]), pt = Sum(p[0], wp), ptb = Sum(p[3], wm);
      const C dt(Dot(pt, pt) - kMt * kMt, kMt * gamt), dtb(Dot(ptb, ptb) - kMt * kMt, kMt * gamt);
      const C dwp(Dot(wp, wp) - mw * mw, mw * gamw), dwm(Dot(wm, wm) - mw * mw, mw * gamw);
      const M4 st = (1. / dt) * (dirac::Slash(pt) + C(kMt) * dirac::Identity());
      const M4 stb = (1. / dtb) * (dirac::Slash(Minus(ptb)) + C(kMt) * dirac::Identity());
      const M4 b = dirac::Slash(p[0]) + C(mb) * dirac::Identity(), bb = dirac::Slash(p[3]) + C(-mb) * dirac::Identity();
      const auto n = Current(p[2], p[1], dirac::PL()), m = Current(p[4], p[5], dirac::PL());
      for (int lambda : {-1, 1}) {
         const ChiralAmplitudes g(k, s, lambda, kQt, kT3t);
         const auto l = Current(k1, k2, lambda < 0 ? dirac::PL() : dirac::PR());
         // A[a][mu][b] and (pb + mb) A (pbb - mb), then the index sums.
         M4 a[4][4][4], ab[4][4][4];
         for (int x = 0; x < 4; ++x)
            for (int mu = 0; mu < 4; ++mu)
               for (int y = 0; y < 4; ++y) {
                  const M4 vertex = dirac::Gamma(mu) * (g.left * dirac::PL() + g.right * dirac::PR());
                  a[x][mu][y] = dirac::Gamma(x) * dirac::PL() * st * vertex * stb * dirac::Gamma(y) * dirac::PL();
                  ab[x][mu][y] = Bar(a[x][mu][y]);
               }
         C sum = 0.;
         for (int x = 0; x < 4; ++x)
            for (int mu = 0; mu < 4; ++mu)
               for (int y = 0; y < 4; ++y) {
                  const M4 front = b * a[x][mu][y] * bb;
                  for (int x2 = 0; x2 < 4; ++x2)
                     for (int nu = 0; nu < 4; ++nu)
                        for (int y2 = 0; y2 < 4; ++y2) {
                           const double metric = dirac::Metric(x) * dirac::Metric(mu) * dirac::Metric(y) *
                                                 dirac::Metric(x2) * dirac::Metric(nu) * dirac::Metric(y2);
                           const M4 &back = ab[x2][nu][y2];
                           C tr = 0.;
                           for (int i = 0; i < 4; ++i)
                              for (int j = 0; j < 4; ++j) tr += front(i, j) * back(j, i);
                           sum += metric * tr * l[mu][nu] * n[x][x2] * m[y][y2];
                        }
               }
         const double couplings = std::pow(g2 / 2, 4) * std::pow(vtb, 4);
         const double expected = couplings * sum.real() / (std::norm(dwp) * std::norm(dwm));
         tt->SetMomentumFinal(ev.data());
         double library = 0.;
         for (int hb : {-1, 1})
            for (int hbb : {-1, 1}) library += mirelta_test::Single(*tt, {lambda, hb, hbb});
         EXPECT_TRUE(RelativelyClose(library, expected, 1e-8)) << lambda;
         EXPECT_LT(std::fabs(sum.imag()), 1e-9 * std::fabs(sum.real()));
      }
   }
}

// The W helicity fractions of t -> b W+ -> b nu e+ at 500 GeV, from the
// distribution of the neutrino's angle theta* in the W's rest frame to the
// W's direction in the top's,
// (3/4) F0 sin^2 + (3/8) FL (1 + cos)^2 + (3/8) FR (1 - cos)^2 (the e+
// takes the opposite angle): F0 = 2 - 5 <cos^2>, FL - FR = 2 <cos>. At tree
// level F0 = mt^2/(mt^2 + 2 mW^2) and FR = 0 (Kane, Ladinsky, Yuan, Phys.
// Rev. D 45 (1992) 124); the b mass and the W's width shift them by less
// than 0.005.
TEST(TT, WHelicityFractionsInTopDecay)
{
   lcgen::Setup setup;
   setup.process = "TT";
   setup.channels = {1, 1};
   setup.polE = setup.polP = 0.;
   auto process = QuietProcess(setup);
   std::mt19937_64 rng(23);
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<double> x(process->Dimension());
   std::vector<TLorentzVector> p(8);
   double sw = 0., sc = 0., sc2 = 0.;
   for (int i = 0; i < 400000; ++i) {
      for (double &xi : x) xi = u(rng);
      const double w = process->Weight(x.data(), p.data());
      if (w == 0.) continue;
      // The W and the neutrino in the top's frame, the neutrino then in
      // the W's: theta* is its angle to the W's direction.
      const TVector3 top = -(p[0] + p[1] + p[2]).BoostVector();
      TLorentzVector wt = p[1] + p[2], nu = p[1];
      wt.Boost(top);
      nu.Boost(top);
      nu.Boost(-wt.BoostVector());
      const double c = nu.Vect().Unit().Dot(wt.Vect().Unit());
      sw += w;
      sc += w * c;
      sc2 += w * c * c;
   }
   const double mt = GENSMParameters().MT(), mw = GENSMParameters().MW();
   const double f0 = mt * mt / (mt * mt + 2 * mw * mw);
   EXPECT_NEAR(2 - 5 * sc2 / sw, f0, 0.015);
   EXPECT_NEAR(2 * sc / sw, 1 - f0, 0.015);
}

// A W channel outside the table is refused and leaves the channels as they
// were; without channels nothing is evaluated.
TEST(TT, ChannelsOutsideTheTableAreRefused)
{
   auto tt = Quiet<lcme::LCMETT>([] { return new lcme::LCMETT("tt", "TT", 0., 0.); });
   Event ev = Events("TT", 1, 3)[0];
   tt->SetMomentumFinal(ev.data());
   std::string err = CaptureStderr([&] { EXPECT_EQ(tt->GetMatrixElement2(), 0.); });
   EXPECT_NE(err.find("lcme::LCMETT::GetMatrixElement2"), std::string::npos) << err;
   mirelta_test::CaptureStdout([&] { CaptureStderr([&] { tt->SetWDecayMode(4, 2); }); });
   err = CaptureStderr([&] { tt->SetWDecayMode(10, 1); });
   EXPECT_NE(err.find("lcme::LCMETT::SetWDecayMode: W+ decay mode 10 is outside its decay table (1 to 9)"),
             std::string::npos)
      << err;
   tt->SetMomentumFinal(ev.data());
   EXPECT_GT(tt->GetMatrixElement2(), 0.);
   lcme::LCMETT copy(*tt);
   copy.SetMomentumFinal(ev.data());
   EXPECT_EQ(copy.GetMatrixElement2(), tt->GetMatrixElement2());
}

// The class's own sum (one event, and the packs of the batch) has the bits
// of the term-by-term sum that a subclass takes, for lepton and quark
// channels, polarisations and what a single helicity returns, at random
// and hostile events.
TEST(TT, OwnSumHasTheBitsOfTheTermByTermSum)
{
   const struct {
      int wp, wm;
      double pe, pp;
      int type;
   } cases[] = {{4, 2, -0.8, 0.3, 1}, {1, 1, 0., 0., 1}, {8, 5, 1., -1., 1}, {3, 9, -1., 1., 2}, {2, 4, 0.3, 0.6, 0}};
   for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(c.wp) + "," + std::to_string(c.wm));
      auto own = Quiet<lcme::LCMETT>([&] {
         auto *me = new lcme::LCMETT("tt", "TT", c.pe, c.pp);
         me->SetWDecayMode(c.wp, c.wm);
         return me;
      });
      auto terms = Quiet<mirelta_test::Counting<lcme::LCMETT>>([&] {
         auto *me = new mirelta_test::Counting<lcme::LCMETT>("tt", "TT", c.pe, c.pp);
         me->SetWDecayMode(c.wp, c.wm);
         return me;
      });
      own->SetMEType(c.type);
      terms->SetMEType(c.type);
      std::vector<Event> events = Events("TT", 200, 29, {c.wp, c.wm});
      for (const Event &h : mirelta_test::HostileEvents(6, 5)) events.push_back(h);
      EXPECT_EQ(mirelta_test::OwnSumDifferences(*own, *terms, events), 0);
      EXPECT_GT(terms->calls, 0);
   }
}
