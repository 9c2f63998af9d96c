// The amplitudes of process strings, summed by recursion over off-shell
// currents, against the library's hand-written classes and closed forms:
// e+e- -> f fbar helicity by helicity and absolutely (Bhabha scattering's
// relative sign of the t channel, the W exchange of nu_e); the other
// classes in their default and complete diagram sets, each beam helicity
// alone, up to the classes' phase-space factors, which at fixed masses do
// not depend on the angles, and the sets of no string (e+e-H's Z fusion,
// e+e-Z) as the difference of two strings' amplitudes; e+e- -> gamma gamma against 4 e^4 (1 + c^2)/(1 - c^2);
// and the gauge cancellation of W pairs, which fails without the Z.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEEEH.h"
#include "LCME/LCMEEEZ.h"
#include "LCME/LCMEFF.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMEProcess.h"
#include "LCME/LCMETT.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"
#include "TLorentzVector.h"
#include "TRandom3.h"
#include "model/Amplitudes.h"
#include "support/ProcessTests.h"

namespace {

using lcme::model::Amplitudes;
using mirelta_test::Quiet;

std::unique_ptr<Amplitudes> Make(const std::string &text, const GENSMParameters &parameters = GENSMParameters())
{
   lcme::model::ProcessDefinition def;
   std::string error;
   EXPECT_TRUE(lcme::model::ParseProcess(text, def, error)) << error;
   const std::vector<lcme::model::Subprocess> subs = lcme::model::Subprocesses(def, error);
   EXPECT_EQ(subs.size(), 1u) << text << ": " << error;
   auto a = std::make_unique<Amplitudes>(subs.at(0), def.excluded, parameters);
   EXPECT_TRUE(a->IsSupported()) << text;
   return a;
}

hel::Momentum Plain(const TLorentzVector &p)
{
   return {{p.E(), p.X(), p.Y(), p.Z()}};
}

// The beams of the final state's s, as the classes take them: massive
// electrons, the e- along +z.
void Beams(const std::vector<TLorentzVector> &finals, hel::Momentum *k)
{
   TLorentzVector total;
   for (const TLorentzVector &p : finals) total += p;
   const double e = total.M() / 2., p = std::sqrt((e - kM_e) * (e + kM_e));
   k[0] = {{e, 0., 0., p}};
   k[1] = {{e, 0., 0., -p}};
}

// Every helicity configuration of the amplitudes' legs, in turn.
void ForEachHelicity(const Amplitudes &a, const std::function<void(const std::vector<int> &)> &f)
{
   const int n = a.NumLegs();
   std::vector<int> index(n, 0), h(n);
   while (true) {
      for (int i = 0; i < n; ++i) h[i] = a.Helicities(i)[index[i]];
      f(h);
      int i = 0;
      for (; i < n; ++i) {
         if (++index[i] < int(a.Helicities(i).size())) break;
         index[i] = 0;
      }
      if (i == n) return;
   }
}

// The weight of the beam helicities h[0], h[1] at polarisations pe, pp.
double BeamWeight(const std::vector<int> &h, double pe, double pp)
{
   return (h[0] < 0 ? (1. - pe) / 2. : (1. + pe) / 2.) * (h[1] < 0 ? (1. - pp) / 2. : (1. + pp) / 2.);
}

// The polarised sum of |M|^2 over the helicities; with `annihilation`
// only the beams of opposite helicities, as the annihilation classes sum.
double PolarisedSum(Amplitudes &a, const std::vector<TLorentzVector> &finals, double pe, double pp, bool annihilation)
{
   hel::Momentum k[2];
   Beams(finals, k);
   std::vector<hel::Momentum> p;
   for (const TLorentzVector &v : finals) p.push_back(Plain(v));
   double sum = 0.;
   ForEachHelicity(a, [&](const std::vector<int> &h) {
      if (annihilation && h[0] == h[1]) return;
      const double w = BeamWeight(h, pe, pp);
      if (w != 0.) sum += w * a.Amplitude2(k, p.data(), h.data());
   });
   return sum;
}

TRandom3 &Random()
{
   static TRandom3 r(7);
   return r;
}

// p decayed isotropically into masses m1, m2.
void Decay(const TLorentzVector &p, double m1, double m2, TLorentzVector &a, TLorentzVector &b)
{
   const double m = p.M();
   const double q = std::sqrt((m * m - (m1 + m2) * (m1 + m2)) * (m * m - (m1 - m2) * (m1 - m2))) / (2. * m);
   const double c = Random().Uniform(-1., 1.), phi = Random().Uniform(0., 2. * M_PI), s = std::sqrt(1. - c * c);
   a.SetXYZM(q * s * std::cos(phi), q * s * std::sin(phi), q * c, m1);
   b.SetXYZM(-a.X(), -a.Y(), -a.Z(), m2);
   a.Boost(p.BoostVector());
   b.Boost(p.BoostVector());
}

// A final state of fixed intermediate masses at random angles: the tree
// splits the collision into its first two systems, each of which splits
// into its daughters' masses in turn (a system of one mass stays whole).
struct System {
   double              mass;
   std::vector<System> daughters;
};

void Fill(const TLorentzVector &p, const System &s, std::vector<TLorentzVector> &out)
{
   if (s.daughters.empty()) {
      out.push_back(p);
      return;
   }
   TLorentzVector a, b;
   Decay(p, s.daughters[0].mass, s.daughters[1].mass, a, b);
   Fill(a, s.daughters[0], out);
   Fill(b, s.daughters[1], out);
}

std::vector<TLorentzVector> Event(double sqrts, const System &s)
{
   std::vector<TLorentzVector> out;
   Fill(TLorentzVector(0., 0., 0., sqrts), {sqrts, s.daughters}, out);
   return out;
}

TEST(Amplitudes, FermionPairsHelicityByHelicityAndAbsolutely)
{
   Random().SetSeed(3);
   struct PairCase {
      int         mode; // the class's Z channel
      const char *process;
      double      mass;
   };
   const PairCase cases[] = {{5, "e+ e- > mu- mu+", 0.10566},
                             {4, "e+ e- > e- e+", 0.000511},
                             {1, "e+ e- > ve ve~", 0.}};
   for (const PairCase &c : cases) {
      auto ff = Quiet<lcme::LCMEFF>([&] {
         auto *me = new lcme::LCMEFF("ff", "FF", -0.8, 0.3);
         me->SetFermion(c.mode);
         return me;
      });
      auto a = Make(c.process);
      for (int t = 0; t < 4; ++t) {
         const std::vector<TLorentzVector> f = Event(500., {500., {{c.mass, {}}, {c.mass, {}}}});
         std::vector<TLorentzVector> slots = f;
         ff->SetMomentumFinal(slots.data());
         // dsigma/dcos(theta) dphi = beta_f sum |M|^2 / (64 pi^2 s beta_e).
         const double s = 500. * 500., betaE = std::sqrt(1. - 4. * kM_e * kM_e / s);
         const double betaF = std::sqrt(1. - 4. * c.mass * c.mass / s);
         const double bhabha = c.mode == 4;
         const double expected =
            PolarisedSum(*a, f, -0.8, 0.3, !bhabha) * betaF / (64. * M_PI * M_PI * s * betaE) * kGeV2fb;
         EXPECT_NEAR(ff->GetMatrixElement2() / expected, 1., 1e-12) << c.process;
         // Each beam helicity and final helicity alone, |M|^2 (SetMEType(2)).
         ff->SetMEType(2);
         hel::Momentum k[2];
         Beams(f, k);
         const hel::Momentum p[2] = {Plain(f[0]), Plain(f[1])};
         // Helicity flips of massless fermions vanish here and are rounding
         // residues in the class: compared on the scale of the largest term.
         std::vector<std::pair<double, double>> terms;
         ForEachHelicity(*a, [&](const std::vector<int> &h) {
            if (!bhabha && h[0] == h[1]) return;
            Int_t vHel[3] = {bhabha ? (h[0] < 0 ? (h[1] < 0 ? -2 : -1) : (h[1] < 0 ? 1 : 2)) : h[0], h[2], h[3]};
            terms.push_back({ff->GetMatrixElement2(vHel), a->Amplitude2(k, p, h.data())});
         });
         double largest = 0.;
         for (const auto &t : terms) largest = std::max(largest, t.second);
         for (const auto &t : terms) EXPECT_NEAR(t.first, t.second, 1e-12 * largest) << c.process;
         ff->SetMEType(1);
      }
   }
}

// The class's dsigma over the polarised sum, at several angles of the same
// masses and for each beam helicity alone (opposite ones only for an
// annihilation class): one number, to 1e-12, if the amplitudes agree
// helicity by helicity of the beams.
void ExpectConstantRatio(lcme::LCMEBase &me, Amplitudes &a, double sqrts, const System &s, bool annihilation,
                         const char *what, double tolerance = 1e-12)
{
   double first = 0.;
   for (int t = 0; t < 6; ++t) {
      const std::vector<TLorentzVector> f = Event(sqrts, s);
      for (const double pe : {-1., 1.})
         for (const double pp : {-1., 1.}) {
            if (annihilation && pe == pp) continue;
            std::vector<TLorentzVector> slots = f;
            me.SetBeamPol(pe, pp);
            me.SetMomentumFinal(slots.data());
            const double ratio = me.GetMatrixElement2() / PolarisedSum(a, f, pe, pp, annihilation);
            if (first == 0.) first = ratio;
            EXPECT_NEAR(ratio / first, 1., tolerance) << what << ", beams " << pe << " " << pp;
         }
   }
}

TEST(Amplitudes, ClassesWithDecaysUpToTheirPhaseSpaceFactors)
{
   Random().SetSeed(5);
   // Massless daughters: the classes sum the decay fermions' chiral
   // helicities, whose flips vanish without mass.
   const System massless{0., {}};
   const System zmumu{91., {massless, massless}};
   {
      auto zh = Quiet<lcme::LCMEZH>([] {
         auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
         me->SetZDecayMode(5);
         return me;
      });
      auto a = Make("e+ e- > z h, z > mu- mu+");
      ExpectConstantRatio(*zh, *a, 500., {500., {zmumu, {125., {}}}}, true, "ZH");
   }
   {
      auto ww = Quiet<lcme::LCMEWW>([] {
         auto *me = new lcme::LCMEWW("ww", "WW", -0.8, 0.3, 0);
         me->SetWDecayMode(2, 4);
         return me;
      });
      auto a = Make("e+ e- > w- w+, w- > vm~ mu-, w+ > u d~");
      ExpectConstantRatio(*ww, *a, 500., {500., {{80., {massless, massless}}, {81., {massless, massless}}}}, true,
                          "WW");
   }
   {
      auto zz = Quiet<lcme::LCMEZZ>([] {
         auto *me = new lcme::LCMEZZ("zz", "ZZ", -0.8, 0.3, 0);
         me->SetZDecayMode(5, 11);
         return me;
      });
      auto a = Make("e+ e- > z z, z > mu- mu+, z > b b~");
      ExpectConstantRatio(*zz, *a, 500., {500., {zmumu, {92., {massless, massless}}}}, true, "ZZ");
   }
   {
      auto nnh = Quiet<lcme::LCMENNH>([] {
         auto *me = new lcme::LCMENNH("nnh", "NNH", 125., -0.8, 0.3);
         me->SetDiagrams(lcme::LCMENNH::kComplete);
         return me;
      });
      auto a = Make("e+ e- > ve ve~ h");
      ExpectConstantRatio(*nnh, *a, 500., {500., {{91., {massless, massless}}, {125., {}}}}, true,
                          "nu nubar H, W fusion and Higgs-strahlung");
   }
}

// The general W-W-V and V-V-H vertices act on the recursion's steps as the
// classes' couplings do: the ratio to the class stays one number.
TEST(Amplitudes, AnomalousCouplingsAsTheClasses)
{
   Random().SetSeed(6);
   const System massless{0., {}};
   {
      const double a1 = 1.2, a2 = 0.3, a3 = -0.2;
      auto zh = Quiet<lcme::LCMEZH>([&] {
         auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
         me->SetZDecayMode(5);
         me->SetAnomalous(a1, a2, a3);
         return me;
      });
      auto a = Make("e+ e- > z h, z > mu- mu+");
      lcme::model::VertexCouplings c;
      c.a1 = a1, c.a2 = a2, c.a3 = a3;
      a->SetVertexCouplings(c);
      ExpectConstantRatio(*zh, *a, 500., {500., {{91., {massless, massless}}, {125., {}}}}, true, "ZH, a1 a2 a3");
   }
   {
      lcme::model::VertexCouplings c;
      c.photon.lambda = 0.1;
      c.photon.kappa = 1.05;
      c.z.g1 = 0.95;
      c.z.lambda = -0.05;
      auto ww = Quiet<lcme::LCMEWW>([&] {
         auto *me = new lcme::LCMEWW("ww", "WW", -0.8, 0.3, 0);
         me->SetWDecayMode(2, 4);
         me->SetTripleGaugeCouplings(c.photon, c.z);
         return me;
      });
      auto a = Make("e+ e- > w- w+, w- > vm~ mu-, w+ > u d~");
      a->SetVertexCouplings(c);
      ExpectConstantRatio(*ww, *a, 500., {500., {{80., {massless, massless}}, {81., {massless, massless}}}}, true,
                          "WW, la ka g1z lz");
   }
}

TEST(Amplitudes, EEHAndTopPairsUpToTheirPhaseSpaceFactors)
{
   Random().SetSeed(13);
   const System massless{0., {}}, higgs{125., {}};
   struct ClassCase {
      const char                               *what;
      std::function<lcme::LCMEBase *()>         make;
      const char                               *process;
      double                                    sqrts;
      System                                    final;
      bool                                      annihilation; // the class sums opposite beam helicities only
   };
   const ClassCase cases[] = {
      {"e+e-H, Z fusion and Higgs-strahlung",
       [] {
          auto *me = new lcme::LCMEEEH("eeh", "EEH", 125., -0.8, 0.3);
          me->SetDiagrams(lcme::LCMEEEH::kComplete);
          return me;
       },
       "e+ e- > e- e+ h", 500., {500., {{91., {{kM_e, {}}, {kM_e, {}}}}, higgs}}, false},
      {"t tbar",
       [] {
          auto *me = new lcme::LCMETT("tt", "TT", -0.8, 0.3);
          me->SetWDecayMode(4, 2);
          return me;
       },
       "e+ e- > t t~, (t > b w+, w+ > u d~), (t~ > b~ w-, w- > vm~ mu-)", 500.,
       {500., {{175., {{4.7, {}}, {80., {massless, massless}}}}, {174., {{4.7, {}}, {80.5, {massless, massless}}}}}},
       true},
   };
   for (const ClassCase &c : cases) {
      std::unique_ptr<lcme::LCMEBase> me = Quiet<lcme::LCMEBase>(c.make);
      auto a = Make(c.process);
      ExpectConstantRatio(*me, *a, c.sqrts, c.final, c.annihilation, c.what);
   }
}

TEST(Amplitudes, HiggsPairsWithoutTheWidthOfTheSelfCouplingsHiggs)
{
   // The classes put no width on the H* of the Higgs self-coupling, the
   // strings put the Higgs width on it as on every time-like line: about
   // 1e-6 of |M|^2. With that width taken to zero the two agree, to 1e-11
   // (the pair's diagrams cancel in part, which rounding feels).
   Random().SetSeed(13);
   const System massless{0., {}}, higgs{125., {}};
   GENSMParameters noHiggsWidth;
   noHiggsWidth.SetWidthH(1e-30);
   auto zhh = Quiet<lcme::LCMEZHH>([] {
      auto *me = new lcme::LCMEZHH("zhh", "ZHH", 125., -0.8, 0.3);
      me->SetZDecayMode(5);
      return me;
   });
   ExpectConstantRatio(*zhh, *Make("e+ e- > z h h, z > mu- mu+", noHiggsWidth), 500.,
                       {500., {{91., {massless, massless}}, {300., {higgs, higgs}}}}, true, "ZHH", 1e-11);
   auto nnhh = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("nnhh", "NNHH", 125., -0.8, 0.3); });
   ExpectConstantRatio(*nnhh, *Make("e+ e- > ve ve~ h h / z", noHiggsWidth), 1000.,
                       {1000., {{200., {massless, massless}}, {400., {higgs, higgs}}}}, true,
                       "nu nubar H H, W fusion", 1e-11);
}

TEST(Amplitudes, TheOtherClassesAndDiagramSetsUpToTheirPhaseSpaceFactors)
{
   // The default sets of nu nubar H and ZZZ, ZZH, the complete sets of ZZZ
   // and nu nubar H H, and the double Higgs-strahlung of nu nubar H H alone.
   // The phase space of ZZH and ZZZ is that of the classes: the first two Z
   // bosons' system and the third boson. The classes with identical Z bosons count one
   // assignment of their channels, the strings the physical final state: a
   // constant factor, which the ratio absorbs.
   Random().SetSeed(21);
   const System massless{0., {}}, higgs{125., {}};
   const System z1{91., {massless, massless}}, z2{92., {massless, massless}}, z3{90., {massless, massless}};
   GENSMParameters noHiggsWidth; // as for the Higgs pairs above
   noHiggsWidth.SetWidthH(1e-30);
   const auto zzz = [](int diagrams) {
      return [diagrams] {
         auto *me = new lcme::LCMEZZZ("zzz", "ZZZ", -0.8, 0.3);
         me->SetZDecayMode(4, 5, 11);
         me->SetDiagrams(diagrams);
         return static_cast<lcme::LCMEBase *>(me);
      };
   };
   struct ClassCase {
      const char                       *what;
      std::function<lcme::LCMEBase *()> make;
      const char                       *process;
      GENSMParameters                   parameters;
      double                            sqrts;
      System                            final;
      double                            tolerance;
   };
   const ClassCase cases[] = {
      {"nu nubar H, W fusion", [] { return new lcme::LCMENNH("nnh", "NNH", 125., -0.8, 0.3); },
       "e+ e- > ve ve~ h / z", GENSMParameters(), 500., {500., {{91., {massless, massless}}, higgs}}, 1e-12},
      {"ZZH",
       [] {
          auto *me = new lcme::LCMEZZH("zzh", "ZZH", 125., -0.8, 0.3);
          me->SetZDecayMode(5, 11);
          return me;
       },
       "e+ e- > z z h, z > mu- mu+, z > b b~", GENSMParameters(), 500., {500., {{250., {z1, z2}}, higgs}}, 1e-12},
      {"ZZZ, electron exchange", zzz(lcme::LCMEZZZ::kElectronExchange),
       "e+ e- > z z z / h, z > e- e+, z > mu- mu+, z > b b~", GENSMParameters(), 500., {500., {{300., {z1, z2}}, z3}},
       1e-12},
      {"ZZZ, electron and Higgs exchange", zzz(lcme::LCMEZZZ::kComplete),
       "e+ e- > z z z, z > e- e+, z > mu- mu+, z > b b~", GENSMParameters(), 500., {500., {{300., {z1, z2}}, z3}},
       1e-12},
      // Without the width of the self-coupling's H*, each of its parts to
      // 1e-11, as above. The two interfere destructively, down to 1/20 of
      // their sum in |M|^2 at these points, which magnifies those residues
      // of rounding twentyfold and more: the whole to 1e-9.
      {"nu nubar H H, double Higgs-strahlung",
       [] {
          auto *me = new lcme::LCMENNHH("nnhh", "NNHH", 125., -0.8, 0.3);
          me->SetDiagrams(lcme::LCMENNHH::kDoubleHiggsStrahlung);
          return me;
       },
       "e+ e- > z h h, z > ve ve~", noHiggsWidth, 1000.,
       {1000., {{200., {massless, massless}}, {400., {higgs, higgs}}}}, 1e-11},
      {"nu nubar H H, W fusion and double Higgs-strahlung",
       [] {
          auto *me = new lcme::LCMENNHH("nnhh", "NNHH", 125., -0.8, 0.3);
          me->SetDiagrams(lcme::LCMENNHH::kComplete);
          return me;
       },
       "e+ e- > ve ve~ h h", noHiggsWidth, 1000., {1000., {{200., {massless, massless}}, {400., {higgs, higgs}}}},
       1e-9},
   };
   for (const ClassCase &c : cases) {
      std::unique_ptr<lcme::LCMEBase> me = Quiet<lcme::LCMEBase>(c.make);
      ExpectConstantRatio(*me, *Make(c.process, c.parameters), c.sqrts, c.final, true, c.what, c.tolerance);
   }
}

// The polarised sum of |A(a) + sign A(b)|^2 of two strings of the same legs.
double PolarisedSumOfTheSum(Amplitudes &a, Amplitudes &b, double sign, const std::vector<TLorentzVector> &finals,
                            double pe, double pp)
{
   hel::Momentum k[2];
   Beams(finals, k);
   std::vector<hel::Momentum> p;
   for (const TLorentzVector &v : finals) p.push_back(Plain(v));
   double sum = 0.;
   ForEachHelicity(a, [&](const std::vector<int> &h) {
      const double w = BeamWeight(h, pe, pp);
      if (w != 0.)
         sum += w * std::norm(a.ColourAmplitudes(k, p.data(), h.data())[0] +
                              sign * b.ColourAmplitudes(k, p.data(), h.data())[0]);
   });
   return sum;
}

// The class's dsigma over the polarised sum of |A(all) - A(part)|^2, at
// several angles of the same masses and for each beam helicity alone: one
// number, to `tolerance`, if the class is the diagrams of `all` outside
// `part`, with part's diagrams of the sign of Fermi statistics. With the
// other sign it is not.
void ExpectConstantRatioOfTheDifference(lcme::LCMEBase &me, Amplitudes &all, Amplitudes &part, double sqrts,
                                        const System &s, const char *what, double tolerance)
{
   double first = 0., worstOtherSign = 0.;
   for (int t = 0; t < 6; ++t) {
      const std::vector<TLorentzVector> f = Event(sqrts, s);
      for (const double pe : {-1., 1.})
         for (const double pp : {-1., 1.}) {
            std::vector<TLorentzVector> slots = f;
            me.SetBeamPol(pe, pp);
            me.SetMomentumFinal(slots.data());
            const double ratio = me.GetMatrixElement2() / PolarisedSumOfTheSum(all, part, -1., f, pe, pp);
            if (first == 0.) first = ratio;
            EXPECT_NEAR(ratio / first, 1., tolerance) << what << ", beams " << pe << " " << pp;
            const double other = me.GetMatrixElement2() / PolarisedSumOfTheSum(all, part, 1., f, pe, pp);
            worstOtherSign = std::max(worstOtherSign, std::abs(other / first - 1.));
         }
   }
   EXPECT_GT(worstOtherSign, 1e-3) << what;
}

TEST(Amplitudes, DiagramSetsOfNoStringAsTheDifferenceOfTwo)
{
   // No string holds e+e-H's Z fusion alone, nor e+e-Z's eight diagrams of
   // the scattered beams: e+ e- > e- e+ h holds the Higgs-strahlung too,
   // which is e+ e- > z h, z > e- e+, and e+ e- > e- e+ z the eight of the
   // beams' annihilation, which are, by lepton universality, the diagrams
   // of tau pairs with the tau's mass set to the electron's (the Z width
   // kept at the default's, which the tau mass changes, and the tau's
   // Higgs coupling kept off), at the same momenta and helicities. The
   // t channel keeps the beams of equal helicities too.
   Random().SetSeed(23);
   const System massless{0., {}}, electron{kM_e, {}};
   GENSMParameters electronTau;
   electronTau.SetWidthZ(GENPDTZBoson(GENSMParameters()).GetWidth());
   electronTau.SetMTau(kM_e);
   {
      auto eeh = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("eeh", "EEH", 125., -0.8, 0.3); });
      ExpectConstantRatioOfTheDifference(*eeh, *Make("e+ e- > e- e+ h"), *Make("e+ e- > z h, z > e- e+"), 500.,
                                         {500., {{200., {electron, electron}}, {125., {}}}}, "e+e-H, Z fusion",
                                         1e-12);
   }
   {
      // The class's t-channel photon current takes the scattered lepton
      // massless at its energy, exact to terms of order m_e^2/E^2, below
      // 1.5e-10 for these leptons of 41 GeV and more: compared to 1e-9.
      auto eez = Quiet<lcme::LCMEEEZ>([] {
         auto *me = new lcme::LCMEEEZ("eez", "EEZ", -0.8, 0.3, kFALSE);
         me->SetZDecayMode(5);
         return me;
      });
      ExpectConstantRatioOfTheDifference(*eez, *Make("e+ e- > e- e+ z, z > mu- mu+"),
                                         *Make("e+ e- > ta- ta+ z, z > mu- mu+ / h", electronTau), 500.,
                                         {500., {{200., {electron, electron}}, {91., {massless, massless}}}},
                                         "e+e-Z", 1e-9);
   }
}

TEST(Amplitudes, PhotonPairsAgainstTheClosedForm)
{
   Random().SetSeed(7);
   // (1/4) sum |M|^2 = 2 e^4 (u/t + t/u) = 4 e^4 (1 + c^2)/(1 - c^2) for
   // massless electrons (the unpolarised sum is that average); the electron
   // mass changes it by about (m_e^2/s)/(1 - c^2).
   auto a = Make("e+ e- > a a");
   const double e2 = 4. * M_PI * GENSMParameters().Alpha();
   for (int t = 0; t < 5; ++t) {
      std::vector<TLorentzVector> f;
      do
         f = Event(250., {250., {{0., {}}, {0., {}}}});
      while (std::abs(f[0].CosTheta()) > 0.95); // where the mass terms stay below 1e-9
      const double c = f[0].CosTheta();
      const double expected = 4. * e2 * e2 * (1. + c * c) / (1. - c * c);
      EXPECT_NEAR(PolarisedSum(*a, f, 0., 0., false) / expected, 1., 1e-9) << "cos " << c;
   }
}

TEST(Amplitudes, TheColourSumOfTwoQuarkPairsByExplicitColours)
{
   Random().SetSeed(9);
   // u u~ d d~ through the photon and the Z, (u u~)(d d~), and through W
   // pairs, (u d~)(d u~): the sum over the 3^4 colours of the four quarks
   // of |sum_a A_a prod delta(colour of the quark, of its antiquark)|^2.
   auto a = Make("e+ e- > u u~ d d~");
   const std::vector<TLorentzVector> f =
      Event(500., {500., {{100., {{0.04, {}}, {0.04, {}}}}, {120., {{0.04, {}}, {0.04, {}}}}}});
   hel::Momentum k[2];
   Beams(f, k);
   std::vector<hel::Momentum> p;
   for (const TLorentzVector &v : f) p.push_back(Plain(v));
   const int h[6] = {-1, 1, -1, 1, -1, 1};
   const std::vector<Complex_t> amps = a->ColourAmplitudes(k, p.data(), h);
   ASSERT_EQ(amps.size(), 2u);
   double sum = 0.;
   for (int colours = 0; colours < 81; ++colours) {
      int c[6] = {0, 0, 0, 0, 0, 0}; // by leg; legs 2 to 5 are the quarks
      for (int leg = 2, x = colours; leg < 6; ++leg, x /= 3) c[leg] = x % 3;
      Complex_t total(0.);
      for (std::size_t i = 0; i < amps.size(); ++i) {
         bool joined = true;
         for (const auto &line : a->Pairing(int(i))) joined = joined && c[line.first] == c[line.second];
         if (joined) total += amps[i];
      }
      sum += std::norm(total);
   }
   EXPECT_NEAR(a->Amplitude2(k, p.data(), h) / sum, 1., 1e-13);
}

TEST(Amplitudes, PhotonsObeyTheWardIdentity)
{
   // The photon's polarisation replaced by its momentum: every amplitude
   // vanishes, on the scale of the amplitudes with the polarisation, for a
   // photon off the beams, off a final lepton, and off W bosons (the
   // W-W-photon vertex and the quartic W-W-photon-Z and W-W-photon-photon
   // vertices of the s channel). A fixed width on a time-like W or Z line
   // breaks the identity by terms of order Gamma/M near the resonance, so
   // the widths are taken to (almost) zero here.
   GENSMParameters narrow;
   narrow.SetWidthW(1e-30);
   narrow.SetWidthZ(1e-30);
   Random().SetSeed(11);
   // The final particles on their mass shells, as the propagators of the
   // same particles have them.
   const double mmu = kMass[0][1][1], mw = GENSMParameters().MW();
   const System photon{0., {}}, muon{mmu, {}}, w{mw, {}};
   struct WardCase {
      const char *process;
      System      final;
   };
   const WardCase cases[] = {
      {"e+ e- > a a", {1000., {photon, photon}}},
      {"e+ e- > mu+ mu- a", {1000., {muon, {300., {muon, photon}}}}},
      {"e+ e- > ve ve~ a", {1000., {{0., {}}, {300., {{0., {}}, photon}}}}},
      {"e+ e- > w+ w- a", {1000., {w, {300., {w, photon}}}}},
      // (A muon, not an electron: the spinors take the mass from the
      // momentum, whose m^2 at 500 GeV is rounded by 1e-4 of an electron's,
      // more than the cancellation leaves.)
      {"e+ e- > mu- vm~ w+ a", {1000., {muon, {500., {{0., {}}, {200., {w, photon}}}}}}},
   };
   for (const WardCase &c : cases) {
      auto a = Make(c.process, narrow);
      const int photonLeg = a->NumLegs() - 1;
      // Away from the beams, where t-channel photons make single diagrams
      // so large that rounding alone spoils the cancellation.
      std::vector<TLorentzVector> f;
      do
         f = Event(1000., c.final);
      while (std::any_of(f.begin(), f.end(), [](const TLorentzVector &v) { return std::abs(v.CosTheta()) > 0.9; }));
      hel::Momentum k[2];
      Beams(f, k);
      std::vector<hel::Momentum> p;
      for (const TLorentzVector &v : f) p.push_back(Plain(v));
      double scale = 0., ward = 0.;
      ForEachHelicity(*a, [&](const std::vector<int> &h) {
         for (const Complex_t &x : a->ColourAmplitudes(k, p.data(), h.data())) scale = std::max(scale, std::abs(x));
         for (const Complex_t &x : a->ColourAmplitudes(k, p.data(), h.data(), photonLeg))
            ward = std::max(ward, std::abs(x));
      });
      EXPECT_GT(scale, 0.) << c.process;
      EXPECT_LT(ward, 1e-10 * scale) << c.process;
   }
}

TEST(Amplitudes, WPairsCancelOnlyWithAllThreeDiagrams)
{
   // Longitudinal W pairs: each diagram grows like s/mW^2; the neutrino,
   // photon and Z exchanges together fall. Without the Z the growth stays.
   auto all = Make("e+ e- > w+ w-");
   auto noZ = Make("e+ e- > w+ w- / z");
   const auto amp2 = [](Amplitudes &a, double sqrts) {
      const double mw = GENSMParameters().MW();
      const double p = std::sqrt(sqrts * sqrts / 4. - mw * mw);
      TLorentzVector wp(0.6 * p, 0., 0.8 * p, sqrts / 2.), wm(-0.6 * p, 0., -0.8 * p, sqrts / 2.);
      hel::Momentum k[2];
      Beams({wp, wm}, k);
      const hel::Momentum f[2] = {Plain(wp), Plain(wm)};
      const int h[4] = {-1, 1, 0, 0};
      return a.Amplitude2(k, f, h);
   };
   EXPECT_LT(amp2(*all, 10000.) / amp2(*all, 1000.), 2.);
   EXPECT_GT(amp2(*noZ, 10000.) / amp2(*noZ, 1000.), 1e3);
}

} // namespace

namespace {

std::unique_ptr<lcme::LCMEProcess> Process(const char *text, double pe = -0.8, double pp = 0.3)
{
   return Quiet<lcme::LCMEProcess>([=] { return new lcme::LCMEProcess("p", text, text, pe, pp); });
}

TEST(LCMEProcess, DsigmaPerPhaseSpaceTimesTheTwoBodyPhaseSpaceIsTheClass)
{
   Random().SetSeed(15);
   // dPhi_2 = beta/(32 pi^2) dcos(theta) dphi for equal masses; the class
   // sums the beams of opposite helicities only, the string all four (the
   // others are of order m_e^2/s).
   auto ff = Quiet<lcme::LCMEFF>([] {
      auto *me = new lcme::LCMEFF("ff", "FF", -0.8, 0.3);
      me->SetFermion(5);
      return me;
   });
   auto p = Process("e+ e- > mu- mu+");
   ASSERT_TRUE(p->IsValid());
   EXPECT_EQ(p->GetNumberOfFinalStates(), 2);
   EXPECT_EQ(p->GetNumberOfHelicities(), 3);
   for (int t = 0; t < 4; ++t) {
      std::vector<TLorentzVector> f = Event(500., {500., {{0.10566, {}}, {0.10566, {}}}});
      ff->SetMomentumFinal(f.data());
      p->SetMomentumFinal(f.data());
      const double beta = std::sqrt(1. - 4. * 0.10566 * 0.10566 / (500. * 500.));
      EXPECT_NEAR(p->GetMatrixElement2() * beta / (32. * M_PI * M_PI) / ff->GetMatrixElement2(), 1., 1e-10);
   }
}

TEST(LCMEProcess, IdenticalParticlesAndHelicityTerms)
{
   Random().SetSeed(17);
   // e+e- -> gamma gamma carries 1/2!; the helicity terms sum to the total.
   auto p = Process("e+ e- > a a", 0., 0.);
   std::vector<TLorentzVector> f = Event(250., {250., {{0., {}}, {0., {}}}});
   p->SetMomentumFinal(f.data());
   const double c = f[0].CosTheta(), s = 250. * 250.;
   const double e2 = 4. * M_PI * GENSMParameters().Alpha(), betaE = std::sqrt(1. - 4. * kM_e * kM_e / s);
   const double expected = 0.5 / (2. * s * betaE) * 4. * e2 * e2 * (1. + c * c) / (1. - c * c) * kGeV2fb;
   EXPECT_NEAR(p->GetMatrixElement2() / expected, 1., 1e-9);
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
   const double total = p->GetHelicityTerms(terms);
   EXPECT_EQ(terms.size(), 16u); // 4 beam pairs x 2 x 2 photon helicities
   double sum = 0.;
   for (const auto &t : terms) sum += t.fValue * t.fWeight;
   EXPECT_NEAR(sum / total, 1., 1e-14);
}

TEST(LCMEProcess, CopiesAndFileRoundTripsEvaluateAsTheOriginal)
{
   Random().SetSeed(19);
   auto p = Process("e+ e- > z h, z > mu- mu+");
   std::vector<TLorentzVector> f = Event(500., {500., {{91., {{0.10566, {}}, {0.10566, {}}}}, {125., {}}}});
   p->SetMomentumFinal(f.data());
   const double value = p->GetMatrixElement2();
   lcme::LCMEProcess copy(*p);
   EXPECT_EQ(std::string(copy.GetProcess()), "e+ e- > z h, z > mu- mu+");
   EXPECT_EQ(copy.GetMatrixElement2(), value);
   lcme::LCMEProcess assigned;
   assigned = *p;
   EXPECT_EQ(assigned.GetMatrixElement2(), value);
   EXPECT_EQ(assigned.GetFinalPDG(0), 13);
   EXPECT_EQ(assigned.GetFinalPDG(2), 25);
}

// Couplings equal to the Standard Model's keep its bits; others move the
// value and travel with copies.
TEST(LCMEProcess, VertexCouplingsKeepTheStandardBitsAndTravelWithCopies)
{
   Random().SetSeed(23);
   auto p = Process("e+ e- > mu- vm~ u d~ h");
   const System w1{80., {{0.10566, {}}, {0., {}}}}, w2{81., {{0., {}}, {0., {}}}};
   std::vector<TLorentzVector> f = Event(800., {800., {{300., {w1, w2}}, {125., {}}}});
   p->SetMomentumFinal(f.data());
   const double standard = p->GetMatrixElement2();
   ASSERT_TRUE(p->HasTripleGaugeVertex() && p->HasHiggsVectorVertex());
   p->SetTripleGaugeCouplings(hel::TripleGaugeCouplings(), hel::TripleGaugeCouplings());
   p->SetAnomalous(1., 0., 0.);
   EXPECT_EQ(p->GetMatrixElement2(), standard);
   hel::TripleGaugeCouplings z;
   z.kappa = 1.1;
   p->SetTripleGaugeCouplings(hel::TripleGaugeCouplings(), z);
   p->SetAnomalous(1., 0.3, 0.);
   const double anomalous = p->GetMatrixElement2();
   EXPECT_GT(std::abs(anomalous / standard - 1.), 1e-3);
   lcme::LCMEProcess copy(*p);
   EXPECT_EQ(copy.GetMatrixElement2(), anomalous);
   EXPECT_EQ(copy.GetZCouplings().kappa, 1.1);
   p->SetTripleGaugeCouplings(hel::TripleGaugeCouplings(), hel::TripleGaugeCouplings());
   p->SetAnomalous(1., 0., 0.);
   EXPECT_EQ(p->GetMatrixElement2(), standard);
   EXPECT_FALSE(Process("e+ e- > mu+ mu-")->HasTripleGaugeVertex());
}

TEST(LCMEProcess, WhatIsNoProcessIsReportedAndGivesZero)
{
   struct BadProcess {
      const char *process;
      const char *message;
   };
   const BadProcess cases[] = {
      {"e+ e- > mu+ xyz", "lcme::LCMEProcess: \"e+ e- > mu+ xyz\": unknown particle 'xyz'"},
      {"e+ e- > h", "no tree-level diagram"},
      {"e+ e- > mu+ mu- mu+ mu- mu+ mu- mu+ mu-", "more than 7 final particles"},
      {"", "no particle in the beams"},
   };
   for (const BadProcess &c : cases) {
      std::unique_ptr<lcme::LCMEProcess> p;
      const std::string err = mirelta_test::CaptureStderr(
         [&] { mirelta_test::CaptureStdout([&] { p.reset(new lcme::LCMEProcess("p", "p", c.process, 0., 0.)); }); });
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_FALSE(p->IsValid());
      EXPECT_EQ(p->GetNumberOfFinalStates(), 0);
      double value = 1.;
      mirelta_test::CaptureStderr([&] { value = p->GetMatrixElement2(); });
      EXPECT_EQ(value, 0.);
   }
   auto p = Process("e+ e- > l+ l-");
   EXPECT_EQ(p->GetNumberOfSubprocesses(), 2);
   const std::string err = mirelta_test::CaptureStderr([&] { p->SetSubprocess(2); });
   EXPECT_NE(err.find("lcme::LCMEProcess::SetSubprocess: no subprocess 2"), std::string::npos);
   EXPECT_EQ(p->GetSubprocess(), 0);
   p->SetSubprocess(1);
   EXPECT_EQ(p->GetFinalPDG(0), -13);
}

} // namespace
