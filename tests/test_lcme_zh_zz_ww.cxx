// e+e- -> ZH, ZZ and WW: the process contract, and the physics it must give.

#include <climits>
#include <cstring>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"
#include "support/Capture.h"
#include "support/Dirac.h"
#include "support/Events.h"
#include "support/ProcessTests.h"

using mirelta_test::CaptureStderr;
using mirelta_test::CaptureStdout;
using mirelta_test::Event;
using mirelta_test::RandomEvents;
using mirelta_test::RelativelyClose;
using mirelta_test::RotatedAboutBeam;

using mirelta_test::CountOf;
using mirelta_test::Events;
using mirelta_test::Massless;
using mirelta_test::Quiet;

namespace {
// Drives the matrix-element classes through one cycle: construct, choose a decay channel, load the
// final momenta, then read the squared matrix element, either for one helicity array or as the
// polarised sum. Results are held against captured text, against other settings of the same class,
// or against formulas worked out here. Channel, type, propagator flag and momenta stay in the
// object between reads, so the order of the setter calls inside a test matters. Exact equality is
// asked for where two routes must give the same number, and a relative tolerance where rounding
// may differ.
const double kCq = 3. * (1. + kAlphaS / kPi);
} // namespace

//_________________________________________________________________________
TEST(ZH, ConstructionAndChannelChoice)
{
   std::unique_ptr<lcme::LCMEZH> zh;
   // The pointer is declared outside the capture because the constructor prints its banner: the
   // construction has to run inside the lambda, while the object must outlive it.
   std::string out = CaptureStdout([&] { zh = std::make_unique<lcme::LCMEZH>("zh", "ZH", 125., -0.8, 0.3); });
   EXPECT_EQ(out, "Init LCMEZH \n");
   EXPECT_EQ(zh->GetMass(), 125.);
   EXPECT_EQ(zh->GetMEType(), 1);
   EXPECT_EQ(zh->GetPropagatorType(), 1);
   EXPECT_FALSE(zh->GetPropagator());

   std::string err;
   // The two captures are nested because one call writes to both streams: the confirmation line
   // goes to stdout and the channel table to stderr.
   out = CaptureStdout([&] { err = CaptureStderr([&] { zh->SetZDecayMode(4); }); });
   EXPECT_EQ(out, "set Z decay mode to be 4\n");
   // The table has one line for each of the 11 Z channels, so choosing one gives 10 off and 1 on.
   EXPECT_EQ(CountOf(err, ": off :"), 10);
   EXPECT_EQ(CountOf(err, ": on  :"), 1);
   EXPECT_NE(err.find(": on  : --> e ebar"), std::string::npos) << err;
   EXPECT_EQ(err.find("======================="), 0u);

   // A second choice locks the first one too; nothing is ever unlocked.
   out = CaptureStdout([&] { err = CaptureStderr([&] { zh->SetZDecayMode(5); }); });
   EXPECT_EQ(out, "set Z decay mode to be 5\n");
   EXPECT_EQ(CountOf(err, ": off :"), 11);
}

TEST(ZH, BadChannelNumbersChangeNothing)
{
   auto zh = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("zh", "ZH", 125., 0., 0.); });
   Event ev = Events("ZH", 1, 3)[0];
   zh->SetMomentumFinal(ev.data());
   // Before any valid choice: a clear message and 0.
   std::string err = CaptureStderr([&] { EXPECT_EQ(zh->GetMatrixElement2(), 0.); });
   EXPECT_NE(err.find("lcme::LCMEZH"), std::string::npos) << err;
   EXPECT_NE(err.find("SetZDecayMode"), std::string::npos) << err;
   // The overload that takes a helicity array must also give 0 without a channel, not only the
   // polarised sum.
   int hel[2] = {-1, -1};
   EXPECT_EQ(zh->GetMatrixElement2(hel), 0.);

   CaptureStdout([&] { CaptureStderr([&] { zh->SetZDecayMode(5); }); });
   const double value = zh->GetMatrixElement2();
   EXPECT_GT(value, 0.);
   // 0 and 12 sit just outside the valid range 1 to 11. The two integer limits cover code that
   // does arithmetic on the number before checking it: INT_MIN - 1, for example, would overflow.
   for (int bad : {0, -1, 12, INT_MAX, INT_MIN}) {
      std::string out;
      err = CaptureStderr([&] { out = CaptureStdout([&] { zh->SetZDecayMode(bad); }); });
      EXPECT_EQ(out, "") << bad;
      EXPECT_NE(err.find("lcme::LCMEZH::SetZDecayMode"), std::string::npos) << err;
      EXPECT_NE(err.find("Z decay mode " + std::to_string(bad)), std::string::npos) << err;
      EXPECT_NE(err.find("1 to 11"), std::string::npos) << err;
      // The momenta have not changed since value was read, so exact equality shows that the
      // rejected number altered neither the channel nor the result.
      EXPECT_EQ(zh->GetMatrixElement2(), value) << "the channel stays " << bad;
   }
}

TEST(ZH, HelicityTablesAndResultTypes)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., 0., 0.);
      p->SetZDecayMode(5);
      return p;
   });
   Event ev = Events("ZH", 1, 5)[0];
   zh->SetMomentumFinal(ev.data());
   // The first entry is the beam helicity and the second that of the fermion pair from the Z. The
   // array is local to each call, so the rows can be compared in any order.
   auto value = [&](int a, int b) {
      int h[2] = {a, b};
      return zh->GetMatrixElement2(h);
   };
   EXPECT_EQ(value(7, 7), value(-1, -1)) << "unexpected entries select the first row";
   EXPECT_EQ(value(0, 1), value(-1, 1));
   // Shows that the beam entry does matter. Without this line, the equality for a beam entry of 0
   // would also hold for a table that ignored that entry.
   EXPECT_NE(value(1, 1), value(-1, 1));

   const double ds = value(-1, 1);
   zh->SetMEType(2);
   const double amp2 = value(-1, 1);
   EXPECT_GT(amp2, 0.);
   EXPECT_NE(amp2, ds);
   // The flag stays set for the rest of the test. Under type 2 it must have no effect, neither on
   // the value nor on stdout; once type 1 is back, the same flag makes the Higgs line shape print
   // exactly once.
   zh->SetPropagator(kTRUE);
   std::string out = CaptureStdout([&] { EXPECT_EQ(value(-1, 1), amp2) << "no propagator, no colour"; });
   EXPECT_EQ(out, "");
   // A type other than 1 or 2 gives 0 instead of falling back to one of them.
   zh->SetMEType(0);
   EXPECT_EQ(value(-1, 1), 0.);
   zh->SetMEType(1);
   out = CaptureStdout([&] { value(-1, 1); });
   EXPECT_EQ(CountOf(out, "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = "), 1);
}

TEST(ZH, PolarisedSumAndColour)
{
   auto make = [](int mode, double pe, double pp) {
      return Quiet<lcme::LCMEZH>([=] {
         auto *p = new lcme::LCMEZH("zh", "ZH", 125., pe, pp);
         p->SetZDecayMode(mode);
         return p;
      });
   };
   Event ev = Massless(Events("ZH", 1, 7)[0]);
   // Massless is applied to the whole event, so the Higgs slot is set again to mass 125. SetVectM
   // keeps the three-momentum and works out the energy anew.
   ev[2].SetVectM(ev[2].Vect(), 125.);
   auto sigma = [&](lcme::LCMEZH &zh, int a, int b) {
      int h[2] = {a, b};
      return zh.GetMatrixElement2(h);
   };
   // With beam polarisations of -1 and 1, or 1 and -1, one electron helicity has weight 1 and the
   // other weight 0. The polarised result must then equal the plain sum over the two pair
   // helicities, which the two checks below add up by hand.
   auto left = make(5, -1, 1), right = make(5, 1, -1), lepton = make(4, 0, 0), quark = make(7, 0, 0);
   for (auto *zh : {left.get(), right.get(), lepton.get(), quark.get()}) zh->SetMomentumFinal(ev.data());
   EXPECT_TRUE(RelativelyClose(left->GetMatrixElement2(), sigma(*left, -1, -1) + sigma(*left, -1, 1), 1e-15));
   EXPECT_TRUE(RelativelyClose(right->GetMatrixElement2(), sigma(*right, 1, -1) + sigma(*right, 1, 1), 1e-15));
   // A quark channel carries the QCD-corrected colour factor.
   lepton->SetMEType(2);
   quark->SetMEType(2);
   // These are the type 2 values, which carry no colour. Dividing the type 1 value of the same
   // channel by them cancels that channel's couplings, and dividing the quark ratio by the lepton
   // ratio cancels what both channels share, so only kCq is left.
   double rl = lepton->GetMatrixElement2(), rq = quark->GetMatrixElement2();
   lepton->SetMEType(1);
   quark->SetMEType(1);
   EXPECT_TRUE(RelativelyClose((quark->GetMatrixElement2() / rq) / (lepton->GetMatrixElement2() / rl), kCq, 1e-12));
}

// The general Z-Z-H vertex: (1, 0, 0) is the Standard Model to the bit,
// the metric coupling a1 scales the amplitude, and the momentum-dependent
// and parity-odd couplings change it.
TEST(ZH, AnomalousCouplings)
{
   auto make = [](double a1, double a2, double a3) {
      return Quiet<lcme::LCMEZH>([=] {
         auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
         me->SetZDecayMode(5);
         // For (1, 0, 0) the setter is not called here, so sm keeps the state its constructor gave
         // it. The object named one gets the same numbers through an explicit call, which lets the
         // loop compare the default with the setter.
         if (a1 != 1. || a2 != 0. || a3 != 0.) me->SetAnomalous(a1, a2, a3);
         return me;
      });
   };
   auto sm = make(1., 0., 0.), one = make(1., 0., 0.), twice = make(2., 0., 0.), general = make(0.9, 0.3, -0.2);
   one->SetAnomalous(1., 0., 0.);
   double smSum = 0., generalSum = 0.;
   for (Event ev : Events("ZH", 20, 13)) {
      for (auto *m : {sm.get(), one.get(), twice.get(), general.get()}) m->SetMomentumFinal(ev.data());
      const double a = sm->GetMatrixElement2(), b = one->GetMatrixElement2();
      // memcmp compares the bytes of the two doubles, which is stricter than ==: it would also
      // tell 0 from -0.
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "(1, 0, 0) is the Standard Model to the bit";
      // Doubling a1 doubles the amplitude, so its square grows by 2 * 2 = 4.
      EXPECT_TRUE(RelativelyClose(twice->GetMatrixElement2(), 4. * a, 1e-13));
      smSum += a;
      generalSum += general->GetMatrixElement2();
   }
   // The sums over 20 events are compared, not single events, since the size of the change depends
   // on the momenta and one event could happen to lie close to the Standard Model value.
   EXPECT_FALSE(RelativelyClose(generalSum, smSum, 0.05)) << "the general couplings change the distribution";
}

TEST(ZH, ThresholdGivesZero)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., 0., 0.);
      p->SetZDecayMode(5);
      // Switched on so that a computed amplitude would print its Breit-Wigner line. The empty
      // stdout checked at the end then shows that the 0 came from an early exit and not from an
      // amplitude that happened to vanish.
      p->SetPropagator(kTRUE);
      return p;
   });
   // Both muons at rest in the pair frame: the pair is exactly at threshold.
   const double m = 0.10566;
   // The pair has invariant mass squared 4 m^2. Each muon below gets half of its energy and
   // momentum, so its own mass squared is (4 m^2 + 100^2) / 4 - 50^2 = m^2. The Higgs carries -100
   // along z, which leaves the whole event at rest.
   TLorentzVector z(0, 0, 100, std::sqrt(4 * m * m + 100 * 100));
   TLorentzVector mu(0, 0, 50, z.E() / 2), h(0, 0, -100, std::sqrt(125. * 125. + 100 * 100));
   TLorentzVector v[3] = {mu, mu, h};
   zh->SetMomentumFinal(v);
   std::string out = CaptureStdout([&] { EXPECT_EQ(zh->GetMatrixElement2(), 0.); });
   EXPECT_EQ(out, "") << "no amplitude is computed";
}

// Spin-summed |M|^2 of e+e- -> Z* -> Z H -> mu+ mu- H as a trace with explicit
// gamma matrices, against the helicity sum (massless muons). The trace also
// holds the equal-helicity beams, which the helicity sum leaves out: through
// the q q / mZ^2 part of the Z propagator they enter at (m_e sqrt(s)/mZ^2)^2,
// a few 1e-9 here.
TEST(ZH, HelicitySumEqualsTheTrace)
{
   using dirac::C;
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., 0., 0.);
      p->SetZDecayMode(5);
      // Type 2 leaves out the Higgs line shape and the colour factor, neither of which is in the
      // trace.
      p->SetMEType(2);
      return p;
   });
   GENPDTZBoson z;
   const double mz = kM_z, gamz = z.GetWidth(), gzzh = kGz * kM_z;
   // These follow -gZ (T3 - Q sin^2) with charge -1: T3 is -1/2 for the left-handed lepton, which
   // gives -0.5 + kSin2W, and 0 for the right-handed one, which gives kSin2W alone.
   const double gle = -kGz * (-0.5 + kSin2W), gre = -kGz * kSin2W; // electron and muon alike
   auto gammaChiral = [](int mu, double gl, double gr) {
      return dirac::Gamma(mu) * (C(gl) * dirac::PL() + C(gr) * dirac::PR());
   };
   // The conjugate vertex. Moving a chiral projector past one gamma matrix turns PL into PR, so
   // with the projectors written on the left, gl goes with PR and gr with PL.
   auto gammaBar = [](int mu, double gl, double gr) {
      return (C(gl) * dirac::PR() + C(gr) * dirac::PL()) * dirac::Gamma(mu);
   };
   for (Event ev : Events("ZH", 20, 11)) {
      ev = Massless(ev);
      ev[2].SetVectM(ev[2].Vect(), 125.);
      zh->SetMomentumFinal(ev.data());
      double sum = 0;
      for (int a : {-1, 1})
         for (int b : {-1, 1}) {
            int h[2] = {a, b};
            sum += zh->GetMatrixElement2(h);
         }
      // Beams from the final state, as the class builds them.
      TLorentzVector tot = ev[0] + ev[1] + ev[2];
      // Each beam gets half the invariant mass, which takes the event to be in its centre-of-mass
      // frame. The momentum is written as a product because eb * eb - kM_e * kM_e would lose
      // digits when the electron mass is tiny beside the energy.
      double eb = tot.M() / 2, pb = std::sqrt((eb - kM_e) * (eb + kM_e));
      // The arrays hold the energy first, to match the index of Gamma and Metric, whereas
      // TLorentzVector's constructor takes it last.
      std::array<double, 4> k1{eb, 0, 0, pb}, k2{eb, 0, 0, -pb};
      std::array<double, 4> p1{ev[0].E(), ev[0].X(), ev[0].Y(), ev[0].Z()}, p2{ev[1].E(), ev[1].X(), ev[1].Y(), ev[1].Z()};
      std::array<double, 4> q, p;
      for (int i = 0; i < 4; ++i) {
         q[i] = k1[i] + k2[i];
         p[i] = p1[i] + p2[i];
      }
      auto mink = [](const std::array<double, 4> &a, const std::array<double, 4> &b) {
         return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
      };
      dirac::M4 ke = dirac::Slash(k1) + C(kM_e) * dirac::Identity();
      // The minus sign on the mass belongs to the positron: the spin sum of v vbar is the slashed
      // momentum minus the mass, against plus for the electron.
      dirac::M4 kp = dirac::Slash(k2) + C(-kM_e) * dirac::Identity();
      dirac::M4 pm = dirac::Slash(p1), pp = dirac::Slash(p2);
      // L^{mu nu} = Tr[G^mu (k1 + m) Gbar^nu (k2 - m)], F^{ab} = Tr[G^a p2 Gbar^b p1].
      C L[4][4], F[4][4];
      for (int m = 0; m < 4; ++m)
         for (int n = 0; n < 4; ++n) {
            dirac::M4 t = gammaChiral(m, gle, gre) * ke * gammaBar(n, gle, gre) * kp;
            dirac::M4 u = gammaChiral(m, gle, gre) * pp * gammaBar(n, gle, gre) * pm;
            L[m][n] = F[m][n] = 0.;
            for (int i = 0; i < 4; ++i) {
               L[m][n] += t(i, i);
               F[m][n] += u(i, i);
            }
         }
      // X_mu^a = g_mu^a - q_mu q^b g_b^a / M^2 ... with both projectors, all indices upper.
      double X[4][4];
      for (int m = 0; m < 4; ++m)
         for (int a = 0; a < 4; ++a) {
            double s = 0;
            for (int b = 0; b < 4; ++b) {
               // The metric is diagonal, so Metric(m) * q[m] is the lowered component. The
               // Metric(b) placed between pq and pz below raises the summed index again. X
               // therefore ends with both indices lowered, ready to contract with the upper
               // indices of L and F.
               double pq = (m == b ? dirac::Metric(m) : 0.) - q[m] * q[b] * dirac::Metric(m) * dirac::Metric(b) / (mz * mz);
               double pz = (b == a ? dirac::Metric(b) : 0.) - p[b] * p[a] * dirac::Metric(b) * dirac::Metric(a) / (mz * mz);
               s += pq * dirac::Metric(b) * pz;
            }
            X[m][a] = s;
         }
      C trace = 0.;
      for (int m = 0; m < 4; ++m)
         for (int n = 0; n < 4; ++n)
            for (int a = 0; a < 4; ++a)
               for (int b = 0; b < 4; ++b) trace += L[m][n] * X[m][a] * X[n][b] * F[a][b];
      // The denominators of the two Z propagators, q^2 - mZ^2 + i mZ width, for the Z before and
      // after the Higgs is radiated. Only their squared magnitudes enter, through std::norm.
      C ds(mink(q, q) - mz * mz, mz * gamz), dz(mink(p, p) - mz * mz, mz * gamz);
      double expected = gzzh * gzzh * trace.real() / std::norm(ds) / std::norm(dz);
      // The tolerance has to stay above the few 1e-9 of equal-helicity beams that only the trace
      // contains, so it cannot be tightened to rounding level.
      EXPECT_TRUE(RelativelyClose(sum, expected, 2e-8));
   }
}

//_________________________________________________________________________
// On-shell e+e- -> ZZ summed over the Z polarisations for one electron
// helicity: 4 g^4 [t/u + u/t + 4 mZ^2 s/(t u) - mZ^4 (1/t^2 + 1/u^2)].
TEST(ZZ, UndecayedHelicitySumEqualsTheClosedForm)
{
   auto zz = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", 0., 0., 2); });
   zz->SetMEType(2);
   const double gl = -kGz * (-0.5 + kSin2W), gr = kGz * (-kSin2W);
   std::mt19937_64 rng(5);
   std::uniform_real_distribution<double> u(0., 1.);
   // Both bosons are put exactly on the mass shell, so each energy must exceed 2 mZ, about 182.4.
   // The lowest one, 200, probes the region near threshold.
   for (double sqrts : {200., 500., 1000.}) {
      for (int n = 0; n < 10; ++n) {
         // The direction is drawn evenly over the sphere: 2u - 1 covers the cosine from -1 to 1,
         // and 2 pi u the azimuth.
         GENPhase2 ph(ANL4DVector(sqrts, 0, 0, 0), kM_z * kM_z, kM_z * kM_z, GENFrame(), 2 * u(rng) - 1, 2 * M_PI * u(rng), 1);
         TLorentzVector v[2] = {ph.GetFourMomentum(0), ph.GetFourMomentum(1)};
         zz->SetMomentumFinalNoDecay2(v);
         double s = sqrts * sqrts;
         double eb = sqrts / 2, pb = std::sqrt((eb - kM_e) * (eb + kM_e));
         TLorentzVector k1(0, 0, pb, eb);
         // t and uu are the squared momentum transfers from the electron to the first and the
         // second Z. Swapping the two bosons swaps them, and f keeps its value.
         double t = (k1 - v[0]).M2(), uu = (k1 - v[1]).M2(), m2 = kM_z * kM_z;
         double f = t / uu + uu / t + 4 * m2 * s / (t * uu) - m2 * m2 * (1 / (t * t) + 1 / (uu * uu));
         for (int he : {-1, 1}) {
            double sum = 0;
            for (int a : {-1, 0, 1})
               for (int b : {-1, 0, 1}) {
                  int h[3] = {he, a, b};
                  sum += zz->GetMatrixElement2(h);
               }
            // Both Z bosons couple to the electron line, so the amplitude carries g^2 and its
            // square g^4, with g set by the electron helicity.
            double g = he < 0 ? gl : gr;
            EXPECT_TRUE(RelativelyClose(sum, 4 * std::pow(g, 4) * f, 1e-9)) << sqrts << " " << he;
         }
      }
   }
}

using CountingZZ = mirelta_test::Counting<lcme::LCMEZZ>;

TEST(ZZ, ThreeModes)
{
   struct Case { int mode, evaluations; };
   // The expected counts are products of helicity choices: 2 for the beams, 2 for each decayed Z
   // and 3 for each undecayed one. That gives 2 * 2 * 2 = 8, 2 * 2 * 3 = 12 and 2 * 3 * 3 = 18.
   for (Case c : {Case{0, 8}, Case{1, 12}, Case{2, 18}}) {
      std::unique_ptr<CountingZZ> zz;
      std::string out, err;
      out = CaptureStdout([&] {
         err = CaptureStderr([&] {
            zz = std::make_unique<CountingZZ>("zz", "ZZ", -0.8, 0.3, c.mode);
            if (c.mode == 0) zz->SetZDecayMode(4, 5);
            if (c.mode == 1) zz->SetZDecayMode(5);
            // With both bosons undecayed there is no channel to choose: the call only writes its
            // message to stderr, and the matrix element below must still be positive.
            if (c.mode == 2) zz->SetZDecayMode(1, 1);
         });
      });
      EXPECT_EQ(out.substr(0, 12), "Init LCMEZZ\n");
      if (c.mode == 0) {
         EXPECT_NE(out.find("set Z1 decay mode to be 4\nset Z2 decay mode to be 5\n"), std::string::npos);
      }
      if (c.mode == 1) {
         EXPECT_NE(out.find("set Z1 decay mode to be 5\nZ2 doesn't decay!\n"), std::string::npos);
      }
      if (c.mode == 2) {
         EXPECT_EQ(out, "Init LCMEZZ\n");
         EXPECT_EQ(err, "nothing to do with Z decay\n");
      }
      Event ev = Events("ZZ", 1, 17)[0];
      if (c.mode == 0) zz->SetMomentumFinal(ev.data());
      if (c.mode == 1) {
         // An undecayed Z takes one slot, filled with the sum of its daughters' momenta, so all
         // three modes see the same underlying event.
         TLorentzVector v[3] = {ev[0], ev[1], ev[2] + ev[3]};
         zz->SetMomentumFinalNoDecay(v);
      }
      if (c.mode == 2) {
         TLorentzVector v[2] = {ev[0] + ev[1], ev[2] + ev[3]};
         zz->SetMomentumFinalNoDecay2(v);
      }
      EXPECT_GT(zz->GetMatrixElement2(), 0.);
      // The count belongs to the single polarised read on the line above. Another read before this
      // check would raise it.
      EXPECT_EQ(zz->calls, c.evaluations) << c.mode;
      EXPECT_EQ(zz->GetNoDecay(), c.mode != 0);
   }
}

TEST(ZZ, HelicityTables)
{
   auto zz = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", 0., 0., 2); });
   zz->SetMEType(2);
   Event ev = Events("ZZ", 1, 19)[0];
   TLorentzVector v[2] = {ev[0] + ev[1], ev[2] + ev[3]};
   zz->SetMomentumFinalNoDecay2(v);
   auto value = [&](int a, int b, int c) {
      int h[3] = {a, b, c};
      return zz->GetMatrixElement2(h);
   };
   EXPECT_EQ(value(1, 2, 0), value(1, -1, -1)) << "an unlisted pair selects row 0";
   // Shows that a listed pair picks a row of its own, so the equality above is a real fallback to
   // row 0 and not a table whose rows all agree.
   EXPECT_NE(value(1, 0, -1), value(1, -1, -1));
   EXPECT_EQ(value(5, 0, 1), value(-1, 0, 1));
}

TEST(ZZ, SwappingTheTwoZBosons)
{
   auto make = [](int m1, int m2) {
      return Quiet<lcme::LCMEZZ>([=] {
         auto *p = new lcme::LCMEZZ("zz", "ZZ", 0., 0., 0);
         p->SetZDecayMode(m1, m2);
         p->SetMEType(2);
         return p;
      });
   };
   auto a = make(4, 11), b = make(11, 4);
   for (Event ev : Events("ZZ", 10, 23, {4, 11})) {
      // Exchanges the daughters of the two bosons as whole pairs. The channels of b and the last
      // two helicity entries are exchanged as well, so both objects describe the same physical
      // state with the labels swapped.
      Event sw = {ev[2], ev[3], ev[0], ev[1]};
      a->SetMomentumFinal(ev.data());
      b->SetMomentumFinal(sw.data());
      for (int he : {-1, 1})
         for (int h1 : {-1, 1})
            for (int h2 : {-1, 1}) {
               int ha[3] = {he, h1, h2}, hb[3] = {he, h2, h1};
               EXPECT_TRUE(RelativelyClose(a->GetMatrixElement2(ha), b->GetMatrixElement2(hb), 1e-13));
            }
   }
}

TEST(ZZ, PropagatorsOfUndecayedBosons)
{
   auto zz = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", 0., 0., 2); });
   EXPECT_NEAR(zz->GetZ1Width(), 2.5095, 1e-4) << "line shapes start with the Z width";
   // Two different widths are set so that the printed lines show which boson each line shape
   // belongs to.
   zz->SetZ1Width(2.0);
   zz->SetZ2Width(3.0);
   zz->SetPropagator(kTRUE);
   EXPECT_EQ(zz->GetPropagator(), 1.);
   Event ev = Events("ZZ", 1, 29)[0];
   TLorentzVector v[2] = {ev[0] + ev[1], ev[2] + ev[3]};
   zz->SetMomentumFinalNoDecay2(v);
   int h[3] = {-1, 1, -1};
   std::string out = CaptureStdout([&] { zz->GetMatrixElement2(h); });
   // ASSERT stops the test here, because the comparison of positions below means nothing unless
   // both lines were printed: find would return npos for a missing one.
   ASSERT_EQ(CountOf(out, "Boson Propagator (Breit-Wigner) is called: sqrt(Q2) = "), 2);
   EXPECT_LT(out.find("Width = 3"), out.find("Width = 2")) << "the second Z's line shape first";
}

TEST(ZZ, BadChannelsAndMissingChannels)
{
   auto zz = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", 0., 0., 0); });
   Event ev = Events("ZZ", 1, 31)[0];
   zz->SetMomentumFinal(ev.data());
   std::string err = CaptureStderr([&] { EXPECT_EQ(zz->GetMatrixElement2(), 0.); });
   EXPECT_NE(err.find("lcme::LCMEZZ"), std::string::npos);
   std::string out;
   // The first number is valid and the second is not. Both must be checked before either is stored
   // or reported, so stdout stays empty and the object still has no usable channel.
   err = CaptureStderr([&] { out = CaptureStdout([&] { zz->SetZDecayMode(5, 12); }); });
   EXPECT_EQ(out, "") << "a bad second number leaves the first unchosen too";
   EXPECT_NE(err.find("Z2 decay mode 12"), std::string::npos) << err;
   EXPECT_NE(err.find("1 to 11"), std::string::npos);
   CaptureStderr([&] { EXPECT_EQ(zz->GetMatrixElement2(), 0.); });
}

//_________________________________________________________________________
TEST(WW, ConstructionAndChannelChoice)
{
   std::unique_ptr<lcme::LCMEWW> ww;
   std::string out = CaptureStdout([&] { ww = std::make_unique<lcme::LCMEWW>("ww", "WW", 0., 0., 0); });
   EXPECT_EQ(out, "Init LCMEWW\n");
   std::string err;
   out = CaptureStdout([&] { err = CaptureStderr([&] { ww->SetWDecayMode(2, 5); }); });
   EXPECT_EQ(out, "set W- decay mode to be 2\nset W+ decay mode to be 5\n");
   // Each W has 9 channels, so the two tables hold 18 lines: 2 on and 16 off.
   EXPECT_EQ(CountOf(err, ": off :"), 16);
   EXPECT_EQ(CountOf(err, ": on  :"), 2);
   EXPECT_NE(err.find(": on  : --> nu_mu mubar"), std::string::npos);
   EXPECT_NE(err.find(": on  : --> up strangebar"), std::string::npos);

   for (int bad : {0, -1, 10, INT_MAX}) {
      err = CaptureStderr([&] { out = CaptureStdout([&] { ww->SetWDecayMode(bad, 1); }); });
      EXPECT_EQ(out, "");
      EXPECT_NE(err.find("lcme::LCMEWW::SetWDecayMode"), std::string::npos);
      EXPECT_NE(err.find("W- decay mode " + std::to_string(bad)), std::string::npos) << err;
      EXPECT_NE(err.find("1 to 9"), std::string::npos);
   }
}

TEST(WW, ColourAndQuarkMixing)
{
   auto make = [](int mm, int mp) {
      return Quiet<lcme::LCMEWW>([=] {
         auto *p = new lcme::LCMEWW("ww", "WW", 0., 0., 0);
         p->SetWDecayMode(mm, mp);
         return p;
      });
   };
   Event ev = Massless(Events("WW", 1, 37)[0]);
   // Type 1 over type 2 for the same event and channel leaves the factors that type 2 omits.
   // Dividing by the lepton result then removes those common to all channels, so colour and quark
   // mixing remain.
   auto ratio = [&](lcme::LCMEWW &w) {
      w.SetMomentumFinal(ev.data());
      int h[1] = {-1};
      w.SetMEType(1);
      double ds = w.GetMatrixElement2(h);
      w.SetMEType(2);
      return ds / w.GetMatrixElement2(h);
   };
   auto leptons = make(2, 1), quarks = make(4, 8), cb = make(9, 6);
   // Each W that decays to quarks brings one colour factor, hence kCq squared. The mixing elements
   // multiply the amplitude, so their product enters squared; for the second pair that is (0.043 *
   // 0.01)^2, about 1.8e-7.
   EXPECT_TRUE(RelativelyClose(ratio(*quarks) / ratio(*leptons), kCq * kCq * std::pow(0.975 * 0.974, 2), 1e-13));
   EXPECT_TRUE(RelativelyClose(ratio(*cb) / ratio(*leptons), kCq * kCq * std::pow(0.043 * 0.01, 2), 1e-13));
}

TEST(WW, HelicitiesAndPolarisation)
{
   auto make = [](double pe, double pp) {
      return Quiet<lcme::LCMEWW>([=] {
         auto *p = new lcme::LCMEWW("ww", "WW", pe, pp, 0);
         p->SetWDecayMode(2, 1);
         return p;
      });
   };
   auto left = make(-1, 1), right = make(1, -1);
   // The array has a single entry, the electron helicity. An entry of 0 must act like -1, which
   // the third check in the loop tests.
   int hl[1] = {-1}, hr[1] = {1}, h0[1] = {0};
   double sumLeft = 0, sumRight = 0;
   for (Event ev : Events("WW", 50, 41)) {
      left->SetMomentumFinal(ev.data());
      right->SetMomentumFinal(ev.data());
      EXPECT_EQ(left->GetMatrixElement2(), left->GetMatrixElement2(hl));
      EXPECT_EQ(right->GetMatrixElement2(), right->GetMatrixElement2(hr));
      EXPECT_EQ(left->GetMatrixElement2(h0), left->GetMatrixElement2(hl));
      sumLeft += left->GetMatrixElement2(hl);
      sumRight += left->GetMatrixElement2(hr);
   }
   EXPECT_GT(sumLeft, 10 * sumRight) << "W pairs come mostly from left-handed electrons";
   // The momenta of the last event in the loop are still loaded, so only the type needs to change
   // before these two reads.
   left->SetMEType(2);
   EXPECT_GT(left->GetMatrixElement2(hl), 0.);
   left->SetMEType(5);
   EXPECT_EQ(left->GetMatrixElement2(hl), 0.);
}

//_________________________________________________________________________
// Rotating an event about the beam axis leaves every single-helicity value
// unchanged; a right-handed neutrino from a Z decay gives exactly 0.
TEST(AnnihilationProcesses, RotationAboutTheBeamAxis)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., 0., 0.);
      p->SetZDecayMode(11);
      return p;
   });
   auto zz = Quiet<lcme::LCMEZZ>([] {
      auto *p = new lcme::LCMEZZ("zz", "ZZ", 0., 0., 0);
      p->SetZDecayMode(4, 9);
      return p;
   });
   auto ww = Quiet<lcme::LCMEWW>([] {
      auto *p = new lcme::LCMEWW("ww", "WW", 0., 0., 0);
      p->SetWDecayMode(3, 8);
      return p;
   });
   for (double angle : {0.3, 2.0, -1.1}) {
      for (Event ev : Events("ZH", 5, 43, {11})) {
         Event r = RotatedAboutBeam(ev, angle);
         for (int a : {-1, 1})
            for (int b : {-1, 1}) {
               int h[2] = {a, b};
               // One object holds one event at a time, so the original and the rotated momenta are
               // loaded in turn before each read.
               zh->SetMomentumFinal(ev.data());
               double v = zh->GetMatrixElement2(h);
               zh->SetMomentumFinal(r.data());
               EXPECT_TRUE(RelativelyClose(zh->GetMatrixElement2(h), v, 1e-11));
            }
      }
      for (Event ev : Events("ZZ", 5, 47, {4, 9})) {
         Event r = RotatedAboutBeam(ev, angle);
         for (int a : {-1, 1})
            for (int b : {-1, 1})
               for (int c : {-1, 1}) {
                  int h[3] = {a, b, c};
                  zz->SetMomentumFinal(ev.data());
                  double v = zz->GetMatrixElement2(h);
                  zz->SetMomentumFinal(r.data());
                  EXPECT_TRUE(RelativelyClose(zz->GetMatrixElement2(h), v, 1e-11));
               }
      }
      for (Event ev : Events("WW", 5, 53, {3, 8})) {
         Event r = RotatedAboutBeam(ev, angle);
         for (int a : {-1, 1}) {
            int h[1] = {a};
            ww->SetMomentumFinal(ev.data());
            double v = ww->GetMatrixElement2(h);
            ww->SetMomentumFinal(r.data());
            EXPECT_TRUE(RelativelyClose(ww->GetMatrixElement2(h), v, 1e-11));
         }
      }
   }
}

TEST(AnnihilationProcesses, RightHandedNeutrinoGivesZero)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., 0., 0.);
      p->SetZDecayMode(1);
      return p;
   });
   // Momenta whose masses vanish exactly in floating point.
   TLorentzVector v[3] = {TLorentzVector(30, 0, 40, 50), TLorentzVector(0, 30, -40, 50),
                          TLorentzVector(-30, -30, 0, std::sqrt(1800. + 125. * 125.))};
   // Both neutrino momenta are scaled 3-4-5 triples: 900 + 1600 = 2500 = 50 * 50, all exact in a
   // double. The three-momenta also add up to zero, with 30^2 + 30^2 = 1800 in the Higgs energy.
   // This is what allows a comparison with exactly 0 below.
   zh->SetMomentumFinal(v);
   int right[2] = {-1, 1}, left[2] = {-1, -1};
   EXPECT_EQ(zh->GetMatrixElement2(right), 0.);
   EXPECT_GT(zh->GetMatrixElement2(left), 0.);
}

//_________________________________________________________________________
// Undecayed bosons: the object takes the reduced slots (boson momenta in
// place of their daughters') in SetMomentumFinal and in the batch, sums
// every polarisation of each boson, and keeps its mode through a copy.
TEST(Undecayed, SlotsTermsBatchAndCopies)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
      p->SetNoDecay(kTRUE);
      return p;
   });
   auto ww = Quiet<lcme::LCMEWW>([] {
      auto *p = new lcme::LCMEWW("ww", "WW", -0.8, 0.3, 0);
      p->SetNoDecay(kTRUE);
      return p;
   });
   auto zz1 = Quiet<lcme::LCMEZZ>([] {
      auto *p = new lcme::LCMEZZ("zz", "ZZ", -0.8, 0.3, 1);
      p->SetZDecayMode(5);
      return p;
   });
   auto zz2 = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", -0.8, 0.3, 2); });
   auto zhh = Quiet<lcme::LCMEZHH>([] {
      auto *p = new lcme::LCMEZHH("zhh", "ZHH", 125., -0.8, 0.3);
      p->SetNoDecay(kTRUE);
      return p;
   });
   auto zzh1 = Quiet<lcme::LCMEZZH>([] {
      auto *p = new lcme::LCMEZZH("zzh", "ZZH", 125., -0.8, 0.3);
      p->SetNoDecay(1);
      p->SetZDecayMode(5);
      return p;
   });
   auto zzz = Quiet<lcme::LCMEZZZ>([] {
      auto *p = new lcme::LCMEZZZ("zzz", "ZZZ", -0.8, 0.3);
      p->SetDiagrams(lcme::LCMEZZZ::kComplete);
      p->SetNoDecay(1);
      p->SetZDecayMode(4, 5);
      return p;
   });
   auto zzh2 = Quiet<lcme::LCMEZZH>([] {
      auto *p = new lcme::LCMEZZH("zzh", "ZZH", 125., -0.8, 0.3);
      p->SetNoDecay(2);
      return p;
   });
   // A channel of 0 stands for an undecayed boson. Slots counts 2 momenta for a decayed boson and
   // 1 for an undecayed boson or a Higgs, so ZZZ with one undecayed Z has 2 + 2 + 1 = 5. The raw
   // pointers stay valid because the owners above live to the end of the test.
   const struct {
      lcme::LCMEBase *me;
      const char *process;
      std::vector<int> channels;
      int slots;
      size_t terms; // beams x final helicities
   } cases[] = {{zh.get(), "ZH", {0}, 2, 2 * 3},
                {ww.get(), "WW", {0, 0}, 2, 2 * 3 * 3},
                {zz1.get(), "ZZ", {5, 0}, 3, 2 * 2 * 3},
                {zz2.get(), "ZZ", {0, 0}, 2, 2 * 3 * 3},
                {zhh.get(), "ZHH", {0}, 3, 2 * 3},
                {zzh1.get(), "ZZH", {5, 0}, 4, 2 * 2 * 3},
                {zzh2.get(), "ZZH", {0, 0}, 3, 2 * 3 * 3},
                {zzz.get(), "ZZZ", {4, 5, 0}, 5, 2 * 2 * 2 * 3}};
   for (const auto &c : cases) {
      EXPECT_EQ(c.me->GetNumberOfFinalStates(), c.slots) << c.process;
      const std::vector<Event> events = Events(c.process, 10, 23, c.channels);
      std::vector<double> one, flat;
      for (Event ev : events) {
         c.me->SetMomentumFinal(ev.data());
         one.push_back(c.me->GetMatrixElement2());
         EXPECT_GT(one.back(), 0.) << c.process;
         std::vector<lcme::LCMEBase::HelicityTerm> terms;
         // The call fills the list and returns the total, which must equal the polarised sum
         // exactly; the size check after it shows that no helicity combination was dropped or
         // counted twice.
         EXPECT_EQ(c.me->GetHelicityTerms(terms), one.back()) << c.process;
         EXPECT_EQ(terms.size(), c.terms) << c.process;
         // The batch input is flat, four numbers per slot with the energy first. Ten ZH events
         // with 2 slots make 10 * 2 * 4 = 80 numbers.
         for (int k = 0; k < c.slots; ++k) flat.insert(flat.end(), {ev[k].E(), ev[k].X(), ev[k].Y(), ev[k].Z()});
      }
      std::vector<double> batch(events.size());
      c.me->GetMatrixElement2Batch(Long64_t(events.size()), flat.data(), Long64_t(flat.size()), batch.data(),
                                   Long64_t(batch.size()));
      // Comparing the vectors with == demands that every batch result equals its single-event
      // value exactly, in the same order.
      EXPECT_EQ(batch, one) << c.process;
   }
   Event ev = Events("ZZ", 1, 29, {0, 0})[0];
   zz2->SetMomentumFinal(ev.data());
   const double viaSlots = zz2->GetMatrixElement2();
   // The dedicated setter and the general SetMomentumFinal must load the same two boson momenta,
   // so the results are compared without a tolerance.
   zz2->SetMomentumFinalNoDecay2(ev.data());
   EXPECT_EQ(zz2->GetMatrixElement2(), viaSlots);
   lcme::LCMEZH zhCopy(*zh);
   lcme::LCMEWW wwCopy(*ww);
   lcme::LCMEZZH zzhCopy(*zzh1);
   EXPECT_TRUE(zhCopy.GetNoDecay() && wwCopy.GetNoDecay());
   EXPECT_EQ(zzhCopy.GetNoDecay(), 1);
   // 3 is outside the modes of this class. The call must report that and leave the earlier mode 1
   // in place, as the last check confirms.
   const std::string err = CaptureStderr([&] { zzh1->SetNoDecay(3); });
   EXPECT_NE(err.find("lcme::LCMEZZH::SetNoDecay: 3 is not a mode"), std::string::npos) << err;
   EXPECT_EQ(zzh1->GetNoDecay(), 1);
}
