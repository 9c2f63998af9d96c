// e+e- -> nu nubar H, e+e- H and e+e- Z.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEEEH.h"
#include "LCME/LCMEEEZ.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "support/Capture.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

// The weighted helicity sum for the momenta set last, so a SetMomentumFinal must come before it.
template <typename ME>
double Sum(ME &me)
{
   return me.GetMatrixElement2();
}

// An e+e- Z -> e+e- mu+mu- event at 500 GeV with the electron at polar angle
// theta and the rest of the event fixed.
Event ForwardElectronEvent(double theta)
{
   // The electron's energy stays at 150 GeV for each angle, so a change of the result between two
   // calls comes from theta and the recoil it implies, not from the energy.
   const double e1 = 150.;
   TLorentzVector electron;
   electron.SetXYZM(0., 0., 0., kM_e);
   // The momentum follows from the mass shell, so SetXYZM, which computes the energy from momentum
   // and mass, gives 150 GeV back. Using p = E would put the electron slightly above that energy.
   double p1 = std::sqrt(e1 * e1 - kM_e * kM_e);
   electron.SetXYZM(p1 * std::sin(theta), 0., p1 * std::cos(theta), kM_e);
   // What the electron leaves of a 500 GeV event at rest: energy 350 GeV and the opposite
   // momentum, so the total stays (500; 0, 0, 0) at any theta.
   ANL4DVector rest(500. - electron.E(), -electron.X(), -electron.Y(), -electron.Z());
   // GENPhase2 takes squared masses. The recoil splits into a body of electron mass and a 91 GeV
   // system, and the next line splits that system into two muons of 0.10566 GeV in its own frame.
   GENPhase2 pz(rest, kM_e * kM_e, 91.0 * 91.0, GENFrame(), -0.4, 1.2, 1);
   GENPhase2 mm(pz.GetFourMomentum(1), 0.10566 * 0.10566, 0.10566 * 0.10566, pz.GetFrame(1), 0.3, -0.5, 1);
   // The slots are the electron, its partner and the two muons; the last two stay null vectors
   // because this process has four final particles.
   return {electron, pz.GetFourMomentum(0), mm.GetFourMomentum(0), mm.GetFourMomentum(1), TLorentzVector(), TLorentzVector()};
}

} // namespace

//_________________________________________________________________________
TEST(NNH, ConstructionPrintsTheWTable)
{
   // Declared outside the lambdas so that the object outlives both captures. The inner capture
   // takes stderr and the outer one stdout, which keeps the announcement and the decay table
   // apart.
   std::unique_ptr<lcme::LCMENNH> me;
   std::string err, out = CaptureStdout([&] {
      err = CaptureStderr([&] { me = std::make_unique<lcme::LCMENNH>("n", "NNH", 125., -0.8, 0.3); });
   });
   EXPECT_EQ(out, "Init LCMENNH \n");
   // One ": on  :" line for each W decay mode: nine open and none closed, since nothing has chosen
   // a channel yet.
   EXPECT_EQ(CountOf(err, ": on  :"), 9);
   EXPECT_EQ(CountOf(err, ": off :"), 0);
   EXPECT_NE(err.find(" W\n"), std::string::npos);
   EXPECT_EQ(me->GetMass(), 125.);
}

// Compares the full sum with single helicity combinations for fully polarised beams, then switches
// on the Higgs propagator and compares one combination with and without it.
TEST(NNH, HelicitiesPolarisationAndPropagator)
{
   auto make = [](double pe, double pp) {
      return Quiet<lcme::LCMENNH>([=] { return new lcme::LCMENNH("n", "NNH", 125., pe, pp); });
   };
   // With beams of (-1, +1) or (+1, -1) one beam combination has weight 1 and the others 0. That
   // is why the sums below can be compared with a single term by exact equality.
   auto left = make(-1, 1), right = make(1, -1);
   double sumLL = 0, sumRL = 0;
   for (Event ev : Events("NNH", 20, 3)) {
      left->SetMomentumFinal(ev.data());
      right->SetMomentumFinal(ev.data());
      EXPECT_EQ(Single(*left, {-1, 1}), 0.) << "a right-handed neutrino does not couple";
      EXPECT_EQ(Single(*left, {1, 1}), 0.);
      EXPECT_EQ(Sum(*left), Single(*left, {-1, -1}));
      EXPECT_EQ(Sum(*right), Single(*right, {1, -1}));
      sumLL += Single(*left, {-1, -1});
      sumRL += Single(*left, {1, -1});
   }
   // A bound and not an exact zero: an electron of helicity +1 keeps a left-handed part of order
   // (m_e/E)^2, about 4e-12 for a 250 GeV beam, which lies well below 1e-9.
   EXPECT_LT(sumRL, 1e-9 * sumLL) << "the W couples to left-handed electrons only";

   // On the Higgs mass shell the line shape is 1/(m Gamma)^2.
   Event ev = Events("NNH", 1, 5)[0];
   left->SetMomentumFinal(ev.data());
   const double plain = Single(*left, {-1, -1});
   left->SetPropagator(kTRUE);
   // The Higgs mass is moved to the invariant mass this event happens to have, so the off-shell
   // term q^2 - m^2 vanishes and only the width term is left in the denominator.
   left->SetHiggsMass(ev[2].M());
   double with = 0;
   // The evaluation runs inside the capture because the propagator announces itself on stdout; the
   // count of one shows that it was entered once for this single combination.
   std::string out = CaptureStdout([&] { with = Single(*left, {-1, -1}); });
   EXPECT_EQ(CountOf(out, "Higgs Propagator (Breit-Wigner) is called"), 1);
   // The expected width is 0.0043 GeV. At m = 125 GeV, m Gamma is 0.5375, so the propagator
   // multiplies the result by 1/0.5375^2, about 3.46.
   EXPECT_TRUE(RelativelyClose(with, plain / std::pow(ev[2].M() * 0.0043, 2), 1e-9));
}

// At the kinematic limit the phase space closes, and the result has to be exactly zero rather than
// a tiny number or a NaN.
TEST(NNH, ThresholdGivesZero)
{
   auto me = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("n", "NNH", 125., 0., 0.); });
   // The neutrino pair of mass sqrt(s) - mH, at rest against the Higgs.
   const double mnn = 500. - 125.;
   // Two massless neutrinos of 187.5 GeV back to back have mass 375 GeV and no net momentum. With
   // the Higgs at rest the energies add up to 500 GeV and nothing is left for relative motion.
   TLorentzVector v[3] = {TLorentzVector(0, 0, mnn / 2, mnn / 2), TLorentzVector(0, 0, -mnn / 2, mnn / 2),
                          TLorentzVector(0, 0, 0, 125.)};
   me->SetMomentumFinal(v);
   EXPECT_EQ(Single(*me, {-1, -1}), 0.);
}

// Summed over the three flavours, nu_mu and nu_tau add what e+e- -> Z H
// with Z -> nu_mu nubar_mu gives at the same momenta (LCMEZH, an
// independent evaluation of the same diagram), to nu_e's complete sum. The
// own sum, the batch and the term-by-term sum agree to the bit; without the
// Higgs-strahlung diagram the other flavours add nothing.
TEST(NNH, ThreeFlavoursAddTheHiggsStrahlungOfNuMuAndNuTau)
{
   // Each object differs from the others only in its diagram set and number of flavours; mass and
   // polarisations are the same, also for the ZH object below, or the sums could not be compared.
   auto make = [](Int_t diagrams, Int_t flavours) {
      return Quiet<lcme::LCMENNH>([=] {
         auto *p = new lcme::LCMENNH("n", "NNH", 125., -0.8, 0.3);
         p->SetDiagrams(diagrams);
         p->SetNeutrinoFlavours(flavours);
         return p;
      });
   };
   auto nue = make(lcme::LCMENNH::kComplete, 1), all = make(lcme::LCMENNH::kComplete, 3);
   auto fusion = make(lcme::LCMENNH::kWFusion, 1), fusion3 = make(lcme::LCMENNH::kWFusion, 3);
   // Decay mode 2 is the nu_mu pair. One such object is enough, since nu_tau contributes the same
   // amount; hence the factor 2 in the comparison.
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *p = new lcme::LCMEZH("z", "ZH", 125., -0.8, 0.3);
      p->SetZDecayMode(2);
      return p;
   });
   EXPECT_EQ(all->GetNumberOfHelicities(), 3);
   const std::vector<Event> events = Events("NNH", 30, 41);
   std::vector<double> own, flat;
   for (Event ev : events) {
      for (auto *me : {nue.get(), all.get(), fusion.get(), fusion3.get()}) me->SetMomentumFinal(ev.data());
      zh->SetMomentumFinal(ev.data());
      const double sum = all->GetMatrixElement2();
      // A relative tolerance here, because LCMEZH reaches the number by other arithmetic. The
      // checks that follow compare evaluations of the same class and ask for equality.
      EXPECT_TRUE(RelativelyClose(sum, nue->GetMatrixElement2() + 2 * zh->GetMatrixElement2(), 1e-12));
      std::vector<lcme::LCMEBase::HelicityTerm> terms;
      // GetHelicityTerms both fills the list and returns the sum of its entries. The 12 entries
      // are 2 x 2 helicity labels times 3 flavours.
      EXPECT_EQ(all->GetHelicityTerms(terms), sum);
      EXPECT_EQ(terms.size(), 12u);
      EXPECT_EQ(fusion3->GetMatrixElement2(), fusion->GetMatrixElement2());
      own.push_back(sum);
      // The batch reads one flat array: for each event its three momenta in order, each as E, X,
      // Y, Z. That makes 12 numbers per event and 360 for the 30 events; the energy comes first,
      // unlike in TLorentzVector's constructor.
      for (int k = 0; k < 3; ++k) flat.insert(flat.end(), {ev[k].E(), ev[k].X(), ev[k].Y(), ev[k].Z()});
   }
   std::vector<double> batch(events.size());
   all->GetMatrixElement2Batch(Long64_t(events.size()), flat.data(), batch.data());
   EXPECT_EQ(batch, own);

   // An unsupported number is reported on stderr and leaves the setting as it was, so the object
   // still sums three flavours afterwards, and so does a copy of it.
   const std::string err = CaptureStderr([&] { all->SetNeutrinoFlavours(2); });
   EXPECT_NE(err.find("lcme::LCMENNH::SetNeutrinoFlavours: 2 is not a number of neutrino flavours"),
             std::string::npos)
      << err;
   EXPECT_EQ(all->GetNeutrinoFlavours(), 3);
   lcme::LCMENNH copy(*all);
   EXPECT_EQ(copy.GetNeutrinoFlavours(), 3);
}

// The general W-W-H vertex of the W fusion: the Standard Model couplings
// (1, 0, 0) keep its bits; the metric coupling a1 scales |M|^2 by a1^2; the
// momentum-dependent and parity-odd couplings change it; copies keep them.
TEST(NNH, GeneralWWHVertex)
{
   auto make = [](double a1, double a2, double a3) {
      auto me = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("n", "NNH", 125., -0.8, 0.3); });
      me->SetAnomalous(a1, a2, a3);
      return me;
   };
   auto sm = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("n", "NNH", 125., -0.8, 0.3); });
   auto one = make(1., 0., 0.), scaled = make(1.3, 0., 0.), a2 = make(1., 0.5, 0.), a3 = make(1., 0., 0.5);
   // Copied after the couplings were set and before any event, so its results can only match a3's
   // if the copy took over a1, a2 and a3.
   lcme::LCMENNH copy(*a3);
   for (Event ev : Events("NNH", 20, 43)) {
      // The copy needs the momenta like the others: each object evaluates the event it was given
      // itself.
      for (lcme::LCMENNH *m : {sm.get(), one.get(), scaled.get(), a2.get(), a3.get(), &copy}) m->SetMomentumFinal(ev.data());
      const double s = sm->GetMatrixElement2();
      EXPECT_EQ(one->GetMatrixElement2(), s);
      for (int h : {-1, 1}) EXPECT_EQ(Single(*one, {h, -1}), Single(*sm, {h, -1}));
      // The coupling enters the amplitude once, so |M|^2 grows by 1.3^2 = 1.69. Rounding differs
      // when the factor is applied inside the amplitude, hence 1e-13 instead of equality.
      EXPECT_TRUE(RelativelyClose(scaled->GetMatrixElement2(), 1.3 * 1.3 * s, 1e-13));
      // Each event has to move by more than one part in a thousand, not just the average, so a
      // change of the event seed could make this fail without a change in the vertex.
      EXPECT_FALSE(RelativelyClose(a2->GetMatrixElement2(), s, 1e-3));
      EXPECT_FALSE(RelativelyClose(a3->GetMatrixElement2(), s, 1e-3));
      EXPECT_EQ(copy.GetMatrixElement2(), a3->GetMatrixElement2());
   }
}

// The own sums of ZH, e+e-H, nu nubar H and nu nubar H H evaluate the
// Standard Model's Higgs-vector vertex and the general one on paths of their
// own, chosen once per event: each has the bits of the term-by-term sum of a
// subclass (one event and packs), also after the vertex was changed back and
// forth and with a coupling that is not finite (which the own sums leave to
// the term-by-term sum), and the Standard Model's vertex restored has the
// bits of an object that never had another.
TEST(HiggsVertex, OwnSumsOfBothVerticesHaveTheBitsOfTheTermByTermSum)
{
   // The functions take the base class and cast down inside, which lets four process classes with
   // separate SetAnomalous methods share one table. A function must therefore only be given an
   // object made by the same row.
   struct Case {
      const char *process;
      double sqrts;
      std::function<lcme::LCMEBase *(bool counting)> make; // the object, or one of its counting subclass
      std::function<void(lcme::LCMEBase &)> general;       // the general vertex
      std::function<void(lcme::LCMEBase &)> standard;      // back to the Standard Model's
      std::function<void(lcme::LCMEBase &)> notFinite;     // the general vertex with an infinite coupling
   };
   // The tag is a null pointer used for its type alone and never dereferenced: passing zh makes T
   // LCMEZH. The returned lambda holds setUp by value because it outlives this call.
   auto made = [](auto *tag, auto setUp) {
      using T = std::remove_pointer_t<decltype(tag)>;
      return [setUp](bool counting) -> lcme::LCMEBase * {
         // Counting<T> derives from T, so both branches end as a T pointer and setUp sees the same
         // interface. The raw pointer belongs to the caller, which puts it into a unique_ptr.
         T *me = counting ? new Counting<T>("h", "", 125., -0.8, 0.3) : new T("h", "", 125., -0.8, 0.3);
         setUp(*me);
         return me;
      };
   };
   auto couplings = [](auto *tag, double a1, double a2, double a3) {
      using T = std::remove_pointer_t<decltype(tag)>;
      return [=](lcme::LCMEBase &m) { static_cast<T &>(m).SetAnomalous(a1, a2, a3); };
   };
   const double kInf = std::numeric_limits<double>::infinity();
   lcme::LCMEZH *zh = nullptr;
   lcme::LCMEEEH *eeh = nullptr;
   lcme::LCMENNH *nnh = nullptr;
   lcme::LCMENNHH *nnhh = nullptr;
   // EEH goes back through SetStandardVertex and not through couplings (1, 0, 0): for that class
   // the tests ask (1, 0, 0) only for agreement to 1e-14, while the restored vertex must match bit
   // for bit here.
   const std::vector<Case> cases = {
      {"ZH", 500., made(zh, [](lcme::LCMEZH &m) { m.SetZDecayMode(5); }), couplings(zh, 1.2, 0.4, -0.3),
       couplings(zh, 1., 0., 0.), couplings(zh, kInf, 0.4, -0.3)},
      {"EEH", 500., made(eeh, [](lcme::LCMEEEH &m) { m.SetDiagrams(lcme::LCMEEEH::kComplete); }),
       couplings(eeh, 1.2, 0.4, -0.3), [](lcme::LCMEBase &m) { static_cast<lcme::LCMEEEH &>(m).SetStandardVertex(); },
       couplings(eeh, kInf, 0.4, -0.3)},
      {"NNH", 500., made(nnh, [](lcme::LCMENNH &m) { m.SetDiagrams(lcme::LCMENNH::kComplete); }),
       couplings(nnh, 1.2, 0.4, -0.3), couplings(nnh, 1., 0., 0.), couplings(nnh, kInf, 0.4, -0.3)},
      {"NNHH", 1000., made(nnhh, [](lcme::LCMENNHH &m) { m.SetDiagrams(lcme::LCMENNHH::kComplete); }),
       couplings(nnhh, 1.2, 0.4, -0.3), couplings(nnhh, 1., 0., 0.), couplings(nnhh, kInf, 0.4, -0.3)},
   };
   // Compares bytes and not values: with == a NaN would differ from itself and 0. would equal -0.,
   // while hostile events and infinite couplings can make such results and they must be reproduced
   // exactly.
   auto sameBits = [](const std::vector<double> &a, const std::vector<double> &b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
   };
   for (const Case &c : cases) {
      SCOPED_TRACE(c.process);
      std::vector<Event> events = Events(c.process, 200, 61, {}, c.sqrts);
      for (const Event &h : HostileEvents(3, 7)) events.push_back(h);
      auto quiet = [&](bool counting) {
         std::unique_ptr<lcme::LCMEBase> me;
         CaptureStdout([&] { CaptureStderr([&] { me.reset(c.make(counting)); }); });
         return me;
      };
      // The first two objects go through the changes of vertex together; sm is never touched and
      // supplies the reference for a vertex that was always the standard one.
      std::unique_ptr<lcme::LCMEBase> own = quiet(false), terms = quiet(true), sm = quiet(false);
      const std::vector<double> standard = Evaluate(*sm, events);
      // The order is part of the test: each step starts from the state the one before it left, so
      // a path or value kept from the previous vertex shows up. The standard vertex is restored
      // after a general one, and a finite one after an infinite one.
      const struct {
         const char *label;
         const std::function<void(lcme::LCMEBase &)> &set;
         bool standard;
      } steps[] = {{"general", c.general, false},
                   {"standard", c.standard, true},
                   {"not finite", c.notFinite, false},
                   {"general again", c.general, false}};
      for (const auto &step : steps) {
         for (lcme::LCMEBase *me : {own.get(), terms.get()}) step.set(*me);
         EXPECT_EQ(OwnSumDifferences(*own, *terms, events), 0) << step.label;
         // Works in both directions: the restored vertex must reproduce the reference, and each
         // general one must differ from it in at least one event, or the setter would have had no
         // effect.
         EXPECT_EQ(sameBits(Evaluate(*own, events), standard), step.standard) << step.label;
      }
   }
}

// Couplings changed between two evaluations of one event are those of the
// second: no wave function kept from the first carries the old vertex (the
// term-by-term sum, which keeps them, through GetHelicityTerms).
TEST(AnomalousCouplings, ChangedWithinAnEventTakeEffect)
{
   // One coupling of the photon and one of the Z leave their defaults, so the change has to reach
   // both vertices. The WW row's lambda refers to these two objects, which must therefore outlive
   // the table.
   hel::TripleGaugeCouplings photon, z;
   photon.lambda = 0.2;
   z.g4 = -0.3;
   struct Case {
      const char *process;
      double sqrts;
      std::function<lcme::LCMEBase *()> make; // with its decay channels chosen
      std::function<void(lcme::LCMEBase &)> change;
   };
   // The pointer passed in is null and appears only inside decltype, which does not evaluate it.
   // It tells the inner lambda which class to cast to.
   auto higgsVertex = [](auto *me) {
      return [](lcme::LCMEBase &m) { static_cast<decltype(*me) &>(m).SetAnomalous(1.2, 0.3, -0.4); };
   };
   const std::vector<Case> cases = {
      {"NNH", 500., [] { return new lcme::LCMENNH("n", "NNH", 125., -0.8, 0.3); },
       higgsVertex(static_cast<lcme::LCMENNH *>(nullptr))},
      {"NNHH", 1000., [] { return new lcme::LCMENNHH("n", "NNHH", 125., -0.8, 0.3); },
       higgsVertex(static_cast<lcme::LCMENNHH *>(nullptr))},
      {"ZH", 500.,
       [] {
          auto *me = new lcme::LCMEZH("z", "ZH", 125., -0.8, 0.3);
          me->SetZDecayMode(2);
          return me;
       },
       higgsVertex(static_cast<lcme::LCMEZH *>(nullptr))},
      {"EEH", 500., [] { return new lcme::LCMEEEH("e", "EEH", 125., -0.8, 0.3); },
       higgsVertex(static_cast<lcme::LCMEEEH *>(nullptr))},
      {"WW", 500.,
       [] {
          auto *me = new lcme::LCMEWW("w", "WW", -0.8, 0.3, 0);
          me->SetWDecayMode(2, 1);
          return me;
       },
       [&](lcme::LCMEBase &m) { static_cast<lcme::LCMEWW &>(m).SetTripleGaugeCouplings(photon, z); }},
   };
   auto make = [](const Case &c) {
      std::unique_ptr<lcme::LCMEBase> me;
      CaptureStdout([&] { CaptureStderr([&] { me.reset(c.make()); }); });
      return me;
   };
   // A buffer that GetHelicityTerms needs; the comparisons below use only the returned sums.
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
   for (const Case &c : cases) {
      // The reference gets its couplings before it sees any event, so nothing computed with the
      // old vertex can be in it.
      std::unique_ptr<lcme::LCMEBase> fresh = make(c);
      c.change(*fresh);
      for (Event ev : Events(c.process, 5, 53, {}, c.sqrts)) {
         // A new object for each event, because the previous one already carries the changed
         // couplings and could not give a first evaluation with the old ones.
         std::unique_ptr<lcme::LCMEBase> changed = make(c);
         changed->SetMomentumFinal(ev.data());
         fresh->SetMomentumFinal(ev.data());
         const double before = changed->GetHelicityTerms(terms);
         // The momenta are deliberately not set again between the two evaluations. The change of
         // couplings alone has to make the kept wave functions invalid.
         c.change(*changed);
         const double after = changed->GetHelicityTerms(terms);
         EXPECT_EQ(after, fresh->GetHelicityTerms(terms)) << c.process;
         // Without this check the equality above would also hold for a setter that does nothing to
         // the result.
         EXPECT_NE(after, before) << c.process;
      }
   }
}

//_________________________________________________________________________
TEST(EEH, ConstructionCountsAndWeights)
{
   std::unique_ptr<Counting<lcme::LCMEEEH>> me;
   std::string err, out = CaptureStdout([&] {
      err = CaptureStderr([&] { me = std::make_unique<Counting<lcme::LCMEEEH>>("e", "EEH", 125., -1., 1.); });
   });
   EXPECT_EQ(out, "Init LCMEEEH \n");
   EXPECT_EQ(CountOf(err, ": on  :"), 11) << "the Z table, all modes open";
   Event ev = Events("EEH", 1, 7)[0];
   me->SetMomentumFinal(ev.data());
   double sum = me->GetMatrixElement2();
   // Both labels run over -2, -1, 1 and 2, which makes 4 x 4 = 16 evaluations. Combinations of
   // zero weight are counted too, although these beams leave only four that contribute.
   EXPECT_EQ(me->calls, 16);
   double only = 0;
   for (int j : {-2, -1, 1, 2}) only += Single(*me, {-1, j});
   EXPECT_TRUE(RelativelyClose(sum, only, 1e-14)) << "(-1, +1) beams weigh only i = -1";
   // A label that is not in the list falls back to the first one, -2, separately for each
   // position: (7, 7) becomes (-2, -2), and (2, 0) keeps its 2 and becomes (2, -2).
   EXPECT_EQ(Single(*me, {7, 7}), Single(*me, {-2, -2}));
   EXPECT_EQ(Single(*me, {2, 0}), Single(*me, {2, -2}));
}

// Four objects get the same events and are compared combination by combination, so a difference
// cannot cancel in the sum: the default vertex, couplings (1, 0, 0), all couplings zero, and
// another Higgs mass.
TEST(EEH, AnomalousCouplings)
{
   auto sm = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 125., 0., 0.); });
   auto one = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 125., 0., 0.); });
   auto zero = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 125., 0., 0.); });
   auto other = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 90., 0., 0.); });
   one->SetAnomalous(1., 0., 0.);
   zero->SetAnomalous(0., 0., 0.);
   for (Event ev : Events("EEH", 10, 11)) {
      for (auto *m : {sm.get(), one.get(), zero.get(), other.get()}) m->SetMomentumFinal(ev.data());
      for (int i : {-2, -1, 1, 2})
         for (int j : {-2, -1, 1, 2}) {
            EXPECT_TRUE(RelativelyClose(Single(*one, {i, j}), Single(*sm, {i, j}), 1e-14));
            EXPECT_EQ(Single(*zero, {i, j}), 0.);
            EXPECT_EQ(Single(*other, {i, j}), Single(*sm, {i, j})) << "the constructor's Higgs mass is not used";
         }
   }
}

// Checks that closed phase space gives exactly zero, first inside the e+e- pair and then between
// the pair and the Higgs, and that propagator type 0 does so for an ordinary event.
TEST(EEH, ThresholdsAndPropagatorType)
{
   auto me = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 125., 0., 0.); });
   // An e+e- pair below 2 m_e, and one of zero mass.
   for (double de : {1e-10, 0.}) {
      // Two parallel electrons with an excess de have pair mass squared 800 de, so 1e-10 gives
      // 8e-8 GeV^2, below 4 m_e^2 of about 1.04e-6. The Higgs balances their 200 GeV of momentum.
      TLorentzVector v[3] = {TLorentzVector(0, 0, 100, 100 + de), TLorentzVector(0, 0, 100, 100 + de),
                             TLorentzVector(0, 0, -200, std::sqrt(200. * 200 + 125. * 125))};
      me->SetMomentumFinal(v);
      // Makes sure that rounding in the pair's mass has not moved the event above the threshold,
      // in which case the zero below would mean something else.
      ASSERT_LT(me->GetQ2EE(), 4 * kM_e * kM_e);
      EXPECT_EQ(Single(*me, {-1, -1}), 0.) << de;
   }
   // e+e- pair and Higgs both at rest in the final-state frame, each with
   // half of sqrt(s): exactly at the e+e-H threshold.
   TLorentzVector w[3] = {TLorentzVector(0, 0, 100, 125), TLorentzVector(0, 0, -100, 125), TLorentzVector(0, 0, 0, 250.)};
   // The pair's mass is 250 GeV here, far above 2 m_e, so this zero comes from the split of the
   // whole event into pair and Higgs and not from the pair's own threshold.
   me->SetMomentumFinal(w);
   EXPECT_EQ(Single(*me, {-1, -1}), 0.);
   Event ev = Events("EEH", 1, 13)[0];
   me->SetMomentumFinal(ev.data());
   // A control: the same event is positive with the propagator off, so the zero that follows is
   // due to propagator type 0.
   EXPECT_GT(Single(*me, {-1, -1}), 0.);
   me->SetPropagator(kTRUE);
   me->SetPropagatorType(0);
   EXPECT_EQ(Single(*me, {-1, -1}), 0.);
}

// The class's own sum (one event, and the packs of the batch) has the bits
// of the term-by-term sum that a subclass takes, for each diagram set, the
// general vertex and polarisations, at random and hostile events.
TEST(EEH, OwnSumHasTheBitsOfTheTermByTermSum)
{
   const struct {
      int diagrams;
      bool anomalous;
      double pe, pp;
   } cases[] = {{lcme::LCMEEEH::kZFusion, false, -0.8, 0.3},
                {lcme::LCMEEEH::kHiggsStrahlung, false, 0., 0.},
                {lcme::LCMEEEH::kComplete, false, 1., -1.},
                {lcme::LCMEEEH::kComplete, true, 0.3, 0.6},
                {lcme::LCMEEEH::kZFusion, true, -1., -1.}};
   // EEH has no decay channel to choose, so one list of events serves all the cases.
   std::vector<Event> events = Events("EEH", 300, 17);
   for (const Event &h : HostileEvents(3, 5)) events.push_back(h);
   for (const auto &c : cases) {
      SCOPED_TRACE(c.diagrams);
      auto own = Quiet<lcme::LCMEEEH>([&] { return new lcme::LCMEEEH("e", "EEH", 125., c.pe, c.pp); });
      auto terms = Quiet<Counting<lcme::LCMEEEH>>([&] { return new Counting<lcme::LCMEEEH>("e", "EEH", 125., c.pe, c.pp); });
      // The cast gives both pointers the same type, which the braced list needs. Both objects must
      // get the same diagrams and vertex, or the comparison of bits means nothing.
      for (lcme::LCMEEEH *me : {own.get(), static_cast<lcme::LCMEEEH *>(terms.get())}) {
         me->SetDiagrams(c.diagrams);
         if (c.anomalous) me->SetAnomalous(1.2, 0.4, -0.3);
      }
      EXPECT_EQ(OwnSumDifferences(*own, *terms, events), 0);
      // Shows that the subclass really went through the term-by-term path; otherwise the own sum
      // would have been compared with itself.
      EXPECT_GT(terms->calls, 0);
   }
}

//_________________________________________________________________________
TEST(EEZ, AnnouncementAndChannelChoice)
{
   for (Bool_t noDecay : {kFALSE, kTRUE}) {
      std::unique_ptr<lcme::LCMEEEZ> me;
      std::string out = CaptureStdout([&] { me = std::make_unique<lcme::LCMEEEZ>("z", "EEZ", 0., 0., noDecay); });
      EXPECT_EQ(out, "Init LCMEEEZ without Z decay\n") << "the same line in both modes";
      std::string err;
      out = CaptureStdout([&] { err = CaptureStderr([&] { me->SetZDecayMode(5); }); });
      if (noDecay) {
         EXPECT_EQ(out, "");
         EXPECT_EQ(err, "nothing to do with Z decay\n");
      } else {
         EXPECT_EQ(out, "set Z decay mode to be 5\n");
         // The table has eleven modes, so choosing one closes ten. An object built without decay
         // has no channel to choose and answers with a line on stderr instead.
         EXPECT_EQ(CountOf(err, ": off :"), 10);
      }
   }
}

// With decay enabled but no valid channel, the sum is zero with a message and not a number from an
// arbitrary channel.
TEST(EEZ, BadChannelsAndMissingChannel)
{
   auto me = Quiet<lcme::LCMEEEZ>([] { return new lcme::LCMEEEZ("z", "EEZ", 0., 0., kFALSE); });
   Event ev = Events("EEZ", 1, 17)[0];
   me->SetMomentumFinal(ev.data());
   std::string err = CaptureStderr([&] { EXPECT_EQ(me->GetMatrixElement2(), 0.); });
   EXPECT_NE(err.find("lcme::LCMEEEZ"), std::string::npos);
   // The valid modes are 1 to 11: the values are both neighbours of that range, a negative one and
   // the largest 32-bit integer.
   for (int bad : {0, -1, 12, INT32_MAX}) {
      std::string out;
      err = CaptureStderr([&] { out = CaptureStdout([&] { me->SetZDecayMode(bad); }); });
      EXPECT_EQ(out, "");
      EXPECT_NE(err.find("Z decay mode " + std::to_string(bad)), std::string::npos) << err;
      // A refused mode must not leave a half-chosen channel behind, so the object still returns
      // zero.
      CaptureStderr([&] { EXPECT_EQ(me->GetMatrixElement2(), 0.); });
   }
}

// Compares the two modes of the class on one event: how many helicity combinations each sums, and
// how each treats a label that has no row.
TEST(EEZ, HelicityCountsAndTables)
{
   auto decay = Quiet<Counting<lcme::LCMEEEZ>>([] {
      auto *p = new Counting<lcme::LCMEEEZ>("z", "EEZ", -1., 1., kFALSE);
      p->SetZDecayMode(5);
      return p;
   });
   auto nodecay = Quiet<Counting<lcme::LCMEEEZ>>([] { return new Counting<lcme::LCMEEEZ>("z", "EEZ", -1., 1., kTRUE); });
   Event ev = Events("EEZ", 1, 19)[0];
   // Without decay the event has three vectors, the third being the sum of the decay pair, so both
   // objects see the same Z. They go in through SetMomentumFinalNoDecay.
   Event z = {ev[0], ev[1], ev[2] + ev[3]};
   decay->SetMomentumFinal(ev.data());
   nodecay->SetMomentumFinalNoDecay(z.data());
   double sd = decay->GetMatrixElement2(), sn = nodecay->GetMatrixElement2();
   // Four labels for each lepton line, times two for the decay fermions or three for the Z itself:
   // 4 x 4 x 2 = 32 and 4 x 4 x 3 = 48.
   EXPECT_EQ(decay->calls, 32);
   EXPECT_EQ(nodecay->calls, 48);
   double only = 0;
   for (int j : {-2, -1, 1, 2})
      for (int k : {-1, 1}) only += Single(*decay, {-1, j, k});
   EXPECT_TRUE(RelativelyClose(sd, only, 1e-14));
   EXPECT_GT(sn, 0.);
   // (-1, -1, 0): the longitudinal Z without decay; the first row with it.
   EXPECT_NE(Single(*nodecay, {-1, -1, 0}), Single(*nodecay, {-2, -2, -1}));
   // The first label is looked up by itself and the other two together. With decay, k = 0 has no
   // row, so (j, k) falls back to (-2, -1) while i = -1 stays; further down, i = 9 becomes -2 and
   // (1, 1) stays.
   EXPECT_EQ(Single(*decay, {-1, -1, 0}), Single(*decay, {-1, -2, -1}));
   EXPECT_NE(Single(*nodecay, {-1, -1, 0}), Single(*nodecay, {-1, -2, -1}));
   EXPECT_EQ(Single(*decay, {9, 1, 1}), Single(*decay, {-2, 1, 1}));
}

// The beam-photon current at and near the forward direction. With both
// lepton helicities flipped it is finite and continuous at cos(theta) = 1;
// with them conserved it vanishes there and, above m_e/E, falls like the
// 1/theta^2 of the photon pole.
TEST(EEZ, ForwardElectronIsFiniteAndContinuous)
{
   auto me = Quiet<lcme::LCMEEEZ>([] {
      auto *p = new lcme::LCMEEEZ("z", "EEZ", 0., 0., kFALSE);
      p->SetZDecayMode(5);
      return p;
   });
   // Builds the event for this angle and sets it before each evaluation, so calls with different
   // angles can be nested in one expression, as in the ratio below.
   auto value = [&](double theta, std::initializer_list<int> hel) {
      Event ev = ForwardElectronEvent(theta);
      me->SetMomentumFinal(ev.data());
      return Single(*me, hel);
   };
   const double flipped = value(0., {-1, 1, -1});
   EXPECT_TRUE(std::isfinite(flipped));
   EXPECT_GT(flipped, 0.);
   // All these angles lie far inside m_e/E = 0.000511/150, about 3.4e-6, where the electron mass
   // cuts off the photon pole. The result therefore has to stay within 2% of its value at zero.
   for (double theta : {1e-10, 1e-8, 3e-8, 1e-7}) EXPECT_TRUE(RelativelyClose(value(theta, {-1, 1, -1}), flipped, 2e-2)) << theta;
   // The first element spells out its type so that the bare {1, 1, 1} after it can be converted to
   // the same one.
   for (std::initializer_list<int> hel : {std::initializer_list<int>{-1, -1, -1}, {1, 1, 1}}) {
      EXPECT_TRUE(std::isfinite(value(0., hel)));
      for (double theta : {1e-4, 1e-3}) {
         // Ten times the angle lowers a 1/theta^2 by 100. The smallest angle, 1e-4, is still about
         // 29 times m_e/E, so the mass changes the ratio by less than the 1% allowed.
         double ratio = value(theta, hel) / value(10 * theta, hel);
         EXPECT_NEAR(ratio, 100., 1.) << theta;
      }
   }
}

// Evaluates a decaying and a non-decaying object first one after the other and then in
// alternation. Any state shared between the two would change the second set of numbers.
TEST(EEZ, ObjectsWithAndWithoutDecayAreIndependent)
{
   auto make = [](Bool_t noDecay) {
      return Quiet<lcme::LCMEEEZ>([=] {
         auto *p = new lcme::LCMEEEZ("z", "EEZ", -0.8, 0.3, noDecay);
         if (!noDecay) p->SetZDecayMode(5);
         return p;
      });
   };
   std::vector<Event> events = Events("EEZ", 5, 23);
   // Holds the five results with decay first and then the five without: event 2 is at index 2 and
   // at 5 + 2 = 7.
   std::vector<double> alone;
   {
      // The inner block destroys this pair before the second one is made, so the alternating run
      // starts with new objects.
      auto d = make(kFALSE), n = make(kTRUE);
      for (Event ev : events) {
         d->SetMomentumFinal(ev.data());
         alone.push_back(d->GetMatrixElement2());
      }
      for (Event ev : events) {
         Event z = {ev[0], ev[1], ev[2] + ev[3]};
         n->SetMomentumFinalNoDecay(z.data());
         alone.push_back(n->GetMatrixElement2());
      }
   }
   auto d = make(kFALSE), n = make(kTRUE);
   for (size_t i = 0; i < events.size(); ++i) {
      Event ev = events[i];
      Event z = {ev[0], ev[1], ev[2] + ev[3]};
      n->SetMomentumFinalNoDecay(z.data());
      // Kept in a variable before the other object gets its event. The decaying object is then
      // evaluated right after the non-decaying one, and its result has to be untouched by it.
      double vn = n->GetMatrixElement2();
      d->SetMomentumFinal(ev.data());
      EXPECT_EQ(d->GetMatrixElement2(), alone[i]);
      EXPECT_EQ(vn, alone[events.size() + i]);
   }
}

// The class's own sum (one event, and the packs of the batch) has the bits
// of the term-by-term sum: lepton and quark channels and polarisations
// against a subclass, at random and hostile events; the undecayed Z against
// the sum of the recorded helicity terms.
TEST(EEZ, OwnSumHasTheBitsOfTheTermByTermSum)
{
   const struct {
      int mode;
      double pe, pp;
   } cases[] = {{5, -0.8, 0.3}, {11, 0., 0.}, {1, 1., -1.}, {8, 0.3, 0.6}};
   for (const auto &c : cases) {
      SCOPED_TRACE(c.mode);
      auto own = Quiet<lcme::LCMEEEZ>([&] {
         auto *me = new lcme::LCMEEEZ("z", "EEZ", c.pe, c.pp, kFALSE);
         me->SetZDecayMode(c.mode);
         return me;
      });
      auto terms = Quiet<Counting<lcme::LCMEEEZ>>([&] {
         auto *me = new Counting<lcme::LCMEEEZ>("z", "EEZ", c.pe, c.pp, kFALSE);
         me->SetZDecayMode(c.mode);
         return me;
      });
      // The mode goes into the event generation, so each case needs its own list, unlike in the
      // EEH test.
      std::vector<Event> events = Events("EEZ", 200, 19, {c.mode});
      for (const Event &h : HostileEvents(4, 5)) events.push_back(h);
      EXPECT_EQ(OwnSumDifferences(*own, *terms, events), 0);
      EXPECT_GT(terms->calls, 0);
   }
   auto undecayed = Quiet<lcme::LCMEEEZ>([] { return new lcme::LCMEEEZ("z", "EEZ", -0.8, 0.3, kTRUE); });
   std::vector<lcme::LCMEBase::HelicityTerm> recorded;
   for (Event ev : Events("EEZ", 50, 29)) {
      Event z = {ev[0], ev[1], ev[2] + ev[3]};
      undecayed->SetMomentumFinalNoDecay(z.data());
      // Two evaluations of the same object and event: the class's own sum, and the one that
      // records its terms. No counting subclass is needed for this comparison.
      const double own = undecayed->GetMatrixElement2(), sum = undecayed->GetHelicityTerms(recorded);
      EXPECT_EQ(std::memcmp(&own, &sum, sizeof own), 0) << own << " vs " << sum;
   }
}

//_________________________________________________________________________
TEST(FusionProcesses, RotationAboutTheBeamAxis)
{
   // The beams lie along the rotation axis, so turning the final state may change the phase of an
   // amplitude but not its square. Each helicity combination is checked alone, so that errors
   // cannot cancel in a sum.
   auto nnh = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("n", "NNH", 125., 0., 0.); });
   auto eeh = Quiet<lcme::LCMEEEH>([] { return new lcme::LCMEEEH("e", "EEH", 125., 0., 0.); });
   auto eez = Quiet<lcme::LCMEEEZ>([] {
      auto *p = new lcme::LCMEEEZ("z", "EEZ", 0., 0., kFALSE);
      p->SetZDecayMode(5);
      return p;
   });
   for (double angle : {0.4, -2.5}) {
      for (Event ev : Events("NNH", 5, 29)) {
         Event r = RotatedAboutBeam(ev, angle);
         // Only the first label varies: the second one stays at -1 because +1 gives exactly zero
         // for this process, and comparing zeros would show nothing.
         for (int i : {-1, 1}) {
            nnh->SetMomentumFinal(ev.data());
            double v = Single(*nnh, {i, -1});
            nnh->SetMomentumFinal(r.data());
            EXPECT_TRUE(RelativelyClose(Single(*nnh, {i, -1}), v, 1e-11));
         }
      }
      for (Event ev : Events("EEH", 5, 31)) {
         Event r = RotatedAboutBeam(ev, angle);
         for (int i : {-2, -1, 1, 2})
            for (int j : {-2, -1, 1, 2}) {
               eeh->SetMomentumFinal(ev.data());
               double v = Single(*eeh, {i, j});
               // The unrotated value is already stored, so the same object can take the rotated
               // event; a wave function left over from the first one would show here as a wrong
               // agreement or a difference.
               eeh->SetMomentumFinal(r.data());
               EXPECT_TRUE(RelativelyClose(Single(*eeh, {i, j}), v, 1e-10));
            }
      }
      for (Event ev : Events("EEZ", 5, 37)) {
         Event r = RotatedAboutBeam(ev, angle);
         // All 4 x 4 x 2 = 32 combinations are compared for each event. The tolerance grows from
         // 1e-11 for NNH through 1e-10 for EEH to 1e-9 here.
         for (int i : {-2, -1, 1, 2})
            for (int j : {-2, -1, 1, 2})
               for (int k : {-1, 1}) {
                  eez->SetMomentumFinal(ev.data());
                  double v = Single(*eez, {i, j, k});
                  eez->SetMomentumFinal(r.data());
                  EXPECT_TRUE(RelativelyClose(Single(*eez, {i, j, k}), v, 1e-9));
               }
      }
   }
}
