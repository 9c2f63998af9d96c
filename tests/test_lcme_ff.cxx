// e+e- -> f fbar against closed forms: the Born cross section of a massive
// fermion pair through the photon and the Z, its forward-backward and
// left-right asymmetries, QED Bhabha scattering with the Z out of reach, and
// the W exchange of nu_e, which only a left-handed electron feels. The
// library's dsigma over cos(theta) and phi is integrated here by quadrature.

#include <cmath>
#include <complex>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LCME/LCMEFF.h"
#include "genlib/GENLib.h"
#include "support/FermionPairs.h"
#include "support/ProcessTests.h"

using mirelta_test::CaptureStderr;
using mirelta_test::Quiet;
using mirelta_test::RelativelyClose;

namespace {

using mirelta_test::C;
using mirelta_test::Couplings;
using mirelta_test::SetEvent;
using mirelta_test::Sigma;
using mirelta_test::SigmaPolarised;

std::unique_ptr<lcme::LCMEFF> FF(int mode, double pe, double pp, const GENSMParameters &p = GENSMParameters())
{
   return Quiet<lcme::LCMEFF>([=] {
      auto *me = new lcme::LCMEFF("ff", "FF", pe, pp);
      me->SetParameters(p);
      me->SetFermion(mode);
      return me;
   });
}

} // namespace

// sigma(e+e- -> f fbar) for the massive fermions and the muon, at 250 and
// 500 GeV, both beam helicities and unpolarised (the colour factor with its
// QCD correction is the Z table's); A_LR follows.
TEST(FF, CrossSectionsOfMassiveFermionsAndALR)
{
   const Couplings k;
   const struct {
      int mode;
      double q, t3;
   } fermions[] = {{5, -1., -0.5}, {6, -1., -0.5}, {8, 2. / 3., 0.5}, {11, -1. / 3., -0.5}};
   for (const auto &f : fermions)
      for (double sqrts : {250., 500.}) {
         auto left = FF(f.mode, -1., 1.), right = FF(f.mode, 1., -1.), none = FF(f.mode, 0., 0.);
         GENPDTZBoson z;
         const auto *d = static_cast<GENPDTEntry *>(z.GetMode(f.mode)->At(0));
         const double m = d->GetMass(), nc = d->GetColor();
         const double sl = Sigma(*left, sqrts, m, -1., 1.), sr = Sigma(*right, sqrts, m, -1., 1.);
         const double el = SigmaPolarised(k, sqrts, -1, f.q, f.t3, nc, m);
         const double er = SigmaPolarised(k, sqrts, +1, f.q, f.t3, nc, m);
         EXPECT_TRUE(RelativelyClose(sl, el, 1e-9)) << f.mode << " " << sqrts << ": " << sl << " vs " << el;
         EXPECT_TRUE(RelativelyClose(sr, er, 1e-9)) << f.mode << " " << sqrts << ": " << sr << " vs " << er;
         EXPECT_TRUE(RelativelyClose(Sigma(*none, sqrts, m, -1., 1.), (el + er) / 4, 1e-9)) << f.mode;
         EXPECT_TRUE(RelativelyClose((sl - sr) / (sl + sr), (el - er) / (el + er), 1e-9)) << f.mode;
      }
}

// The forward-backward asymmetry of mu+ mu- at 250 GeV for each beam
// helicity, massless: A_FB = (3/4)(|G_ll|^2 - |G_lr|^2)/(|G_ll|^2 + |G_lr|^2)
// with the chiral amplitudes G_ab = e^2 Qe Qf/s + ca cb/D.
TEST(FF, ForwardBackwardAsymmetryOfMuonPairs)
{
   const Couplings k;
   const double sqrts = 250., s = sqrts * sqrts, m = 0.10566;
   const C d(s - k.mz * k.mz, k.mz * k.gamz);
   for (int lambda : {-1, 1}) {
      auto me = FF(5, lambda, -lambda);
      const double forward = Sigma(*me, sqrts, m, 0., 1.), backward = Sigma(*me, sqrts, m, -1., 0.);
      const double ce = lambda < 0 ? k.CL(-0.5, -1.) : k.CR(-1.);
      const double same = lambda < 0 ? k.CL(-0.5, -1.) : k.CR(-1.), other = lambda < 0 ? k.CR(-1.) : k.CL(-0.5, -1.);
      const double gll = std::norm(k.e2 / s + k.gz2 * ce * same / d), glr = std::norm(k.e2 / s + k.gz2 * ce * other / d);
      const double afb = 0.75 * (gll - glr) / (gll + glr);
      EXPECT_TRUE(RelativelyClose((forward - backward) / (forward + backward), afb, 1e-6)) << lambda;
   }
}

// Bhabha scattering with the Z out of reach (mZ = 10^6 GeV: its diagrams
// are suppressed by s/mZ^2) is QED's: dsigma/dOmega = alpha^2/(2 s)
// [(1 + cos^4(theta/2))/sin^4(theta/2) - 2 cos^4(theta/2)/sin^2(theta/2)
// + (1 + cos^2 theta)/2], within |cos theta| < 0.9; so is mu+ mu-, 4 pi
// alpha^2/(3 s), and b bbar with its mass, N_c Q^2 beta (3 - beta^2)/2 times it.
TEST(FF, QedLimitOfBhabhaScatteringAndPairs)
{
   GENSMParameters far;
   ASSERT_TRUE(far.SetMZ(1e6));
   const double sqrts = 250., s = sqrts * sqrts, alpha = 1. / 128.;
   auto bhabha = FF(4, 0., 0., far), mumu = FF(5, 0., 0., far), bb = FF(11, 0., 0., far);
   auto qed = [&](double c) {
      const double c2 = (1 + c) / 2, s2 = (1 - c) / 2; // cos^2, sin^2 of theta/2
      return alpha * alpha / (2 * s) * ((1 + c2 * c2) / (s2 * s2) - 2 * c2 * c2 / s2 + (1 + c * c) / 2) * kGeV2fb;
   };
   const double me = 0.000511;
   for (double c : {-0.8, -0.3, 0.2, 0.6, 0.9}) {
      SetEvent(*bhabha, sqrts, me, c);
      // dsigma/dX is dsigma/dOmega: X = (cos theta, phi).
      EXPECT_TRUE(RelativelyClose(bhabha->GetMatrixElement2(), qed(c), 1e-6)) << c;
   }
   EXPECT_TRUE(RelativelyClose(Sigma(*mumu, sqrts, 0.10566, -1., 1.), 4 * M_PI * alpha * alpha / (3 * s) * kGeV2fb, 1e-6));
   GENPDTZBoson z;
   const auto *b = static_cast<GENPDTEntry *>(z.GetMode(11)->At(0));
   const double beta = std::sqrt(1 - 4 * b->GetMass() * b->GetMass() / s);
   const double qcd = b->GetColor() * (1. / 9.) * beta * (3 - beta * beta) / 2;
   EXPECT_TRUE(RelativelyClose(Sigma(*bb, sqrts, b->GetMass(), -1., 1.),
                               qcd * 4 * M_PI * alpha * alpha / (3 * s) * kGeV2fb, 1e-6));
}

// The t-channel W of nu_e couples to a left-handed electron only: with a
// right-handed one nu_e nubar_e is nu_mu nubar_mu, up to the left-handed
// part of a massive electron (of order (me/E)^2); with a left-handed one it
// is more.
TEST(FF, WExchangeOfElectronNeutrinosIsLeftHanded)
{
   for (double sqrts : {250., 500.}) {
      auto nueR = FF(1, 1., -1.), numuR = FF(2, 1., -1.), nueL = FF(1, -1., 1.), numuL = FF(2, -1., 1.);
      EXPECT_TRUE(RelativelyClose(Sigma(*nueR, sqrts, 0., -1., 1.), Sigma(*numuR, sqrts, 0., -1., 1.), 1e-8));
      EXPECT_GT(Sigma(*nueL, sqrts, 0., -1., 1.), 2 * Sigma(*numuL, sqrts, 0., -1., 1.));
   }
   auto me = FF(5, 0., 0.);
   const std::string err = CaptureStderr([&] { me->SetFermion(12); });
   EXPECT_NE(err.find("lcme::LCMEFF::SetFermion: f decay mode 12 is outside its decay table (1 to 11)"),
             std::string::npos)
      << err;
   EXPECT_EQ(me->GetFermion(), 5);
   lcme::LCMEFF copy(*me);
   SetEvent(copy, 250., 0.10566, 0.3);
   SetEvent(*me, 250., 0.10566, 0.3);
   EXPECT_EQ(copy.GetMatrixElement2(), me->GetMatrixElement2());
}

// The class's own sum (one event, and the packs of the batch) has the bits
// of the term-by-term sum that a subclass takes: pairs of every kind
// (massive quarks, nu_e with its W, Bhabha scattering with all four beam
// combinations), polarisations and what a single helicity returns, at
// random and hostile events.
TEST(FF, OwnSumHasTheBitsOfTheTermByTermSum)
{
   const struct {
      int mode;
      double pe, pp;
      int type;
   } cases[] = {{5, -0.8, 0.3, 1}, {11, 0., 0., 1}, {8, 1., -1., 2}, {1, -0.8, 0.3, 1}, {4, -0.8, 0.3, 1},
                {4, 0.3, 0.6, 2}, {3, -1., 1., 0}};
   for (const auto &c : cases) {
      SCOPED_TRACE(c.mode);
      auto own = FF(c.mode, c.pe, c.pp);
      auto terms = Quiet<mirelta_test::Counting<lcme::LCMEFF>>([&] {
         auto *me = new mirelta_test::Counting<lcme::LCMEFF>("ff", "FF", c.pe, c.pp);
         me->SetFermion(c.mode);
         return me;
      });
      own->SetMEType(c.type);
      terms->SetMEType(c.type);
      std::vector<mirelta_test::Event> events = mirelta_test::Events("FF", 300, 31, {c.mode});
      for (const mirelta_test::Event &h : mirelta_test::HostileEvents(2, 5)) events.push_back(h);
      EXPECT_EQ(mirelta_test::OwnSumDifferences(*own, *terms, events), 0);
      EXPECT_GT(terms->calls, 0);
   }
}
