// Process strings on SIMD packs: the polarised sum of a batch gives, to the
// bit, what the one-event path gives (SetMomentumFinal, then
// GetMatrixElement2), for annihilation into a lepton pair, production and
// decay of ZH, a four-fermion final state through W pairs (the triple gauge
// vertex, run lane by lane), two quark pairs (two colour pairings), three Z
// with the Higgs exchange and a quartic gauge vertex; for any batch size,
// hostile events and the settings the sum reads. The one-event sum is, to
// the bit, the sum of its single-helicity terms in their order, and the
// plan of one helicity configuration gives the bits of the plan of all.
// Run once per instruction set (MIRELTA_SIMD, tests/CMakeLists.txt).

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEBatch.h"
#include "LCME/LCMEProcess.h"
#include "LCME/LCMEProcess.h"
#include "model/Amplitudes.h"
#include "support/ProcessTests.h"

namespace {

bool SameBits(double a, double b)
{
   return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

std::vector<double> Flatten(const std::vector<mirelta_test::Event> &events, int nfinal)
{
   std::vector<double> flat;
   for (const mirelta_test::Event &e : events)
      for (int k = 0; k < nfinal; ++k) flat.insert(flat.end(), {e[k].E(), e[k].Px(), e[k].Py(), e[k].Pz()});
   return flat;
}

std::unique_ptr<lcgen::Process> StringProcess(const std::string &text, double sqrts)
{
   lcgen::Setup s;
   s.process = text;
   s.sqrts = sqrts;
   return mirelta_test::QuietProcess(s);
}

lcme::LCMEProcess &AsString(lcme::LCMEBase &m)
{
   return static_cast<lcme::LCMEProcess &>(m);
}
hel::TripleGaugeCouplings Lambda(double lambda)
{
   hel::TripleGaugeCouplings c;
   c.lambda = lambda;
   return c;
}
hel::TripleGaugeCouplings G1(double g1)
{
   hel::TripleGaugeCouplings c;
   c.g1 = g1;
   return c;
}

struct LaneCase {
   const char *process;
   double      sqrts;
   const char *setting;
   std::function<void(lcme::LCMEBase &)> apply;
};

const LaneCase kCases[] = {
   {"e+ e- > mu- mu+", 250., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > mu- mu+", 250., "unpolarised", [](lcme::LCMEBase &m) { m.SetBeamPol(0., 0.); }},
   {"e+ e- > mu- mu+", 250., "(+1, -1)", [](lcme::LCMEBase &m) { m.SetBeamPol(1., -1.); }},
   {"e+ e- > mu- mu+", 250., "|amplitude|^2", [](lcme::LCMEBase &m) { m.SetMEType(2); }},
   {"e+ e- > mu- mu+", 250., "no single-helicity value", [](lcme::LCMEBase &m) { m.SetMEType(0); }},
   {"e+ e- > z h, z > mu+ mu-", 250., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > mu- vm~ u d~", 250., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > u u~ d d~", 500., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > z z z", 500., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > w+ w- z", 500., "default", [](lcme::LCMEBase &) {}},
   {"e+ e- > z h, z > mu+ mu-", 250., "a1, a2, a3", [](lcme::LCMEBase &m) { AsString(m).SetAnomalous(1.1, 0.2, -0.1); }},
   {"e+ e- > mu- vm~ u d~", 250., "la, g1z",
    [](lcme::LCMEBase &m) { AsString(m).SetTripleGaugeCouplings(Lambda(0.1), G1(0.9)); }},
};

} // namespace

TEST(ProcessLanes, BatchesHaveTheOneEventBitsOnEverySet)
{
   std::cout << "instruction set: " << lcme::batch::Name(lcme::batch::Chosen()) << std::endl;
   for (const LaneCase &c : kCases) {
      SCOPED_TRACE(std::string(c.process) + ", " + c.setting);
      auto batch = StringProcess(c.process, c.sqrts), one = StringProcess(c.process, c.sqrts);
      ASSERT_TRUE(batch && one);
      lcme::LCMEBase &mb = batch->MatrixElement(), &mo = one->MatrixElement();
      c.apply(mb);
      c.apply(mo);
      const int nfinal = mb.GetNumberOfFinalStates();
      std::vector<mirelta_test::Event> events = mirelta_test::RandomEvents(batch->Tree(), c.sqrts, 100, 31);
      for (const mirelta_test::Event &h : mirelta_test::HostileEvents(nfinal, 3)) events.push_back(h);
      const std::vector<double> flat = Flatten(events, nfinal), expected = mirelta_test::Evaluate(mo, events);
      EXPECT_TRUE(mo.GetMEType() == 0 || expected[0] > 0.) << "a value of 0 proves nothing";
      const long long n = events.size();
      for (long long size : {1LL, 3LL, 7LL, n}) {
         std::vector<double> out(n, -1.);
         for (long long first = 0; first < n; first += size)
            mb.GetMatrixElement2Batch(std::min(size, n - first), flat.data() + first * nfinal * 4, out.data() + first);
         int different = 0;
         for (long long i = 0; i < n; ++i) different += !SameBits(out[i], expected[i]);
         EXPECT_EQ(different, 0) << "batches of " << size;
      }
      // Afterwards the object holds the last event.
      EXPECT_TRUE(SameBits(mb.GetMatrixElement2(), expected.back()));
   }
}

TEST(ProcessLanes, TheSumIsItsSingleHelicityTermsInTheirOrder)
{
   for (const LaneCase &c : kCases) {
      SCOPED_TRACE(std::string(c.process) + ", " + c.setting);
      auto p = StringProcess(c.process, c.sqrts);
      ASSERT_TRUE(p);
      lcme::LCMEBase &me = p->MatrixElement();
      c.apply(me);
      std::vector<mirelta_test::Event> events = mirelta_test::RandomEvents(p->Tree(), c.sqrts, 20, 37);
      for (const mirelta_test::Event &h : mirelta_test::HostileEvents(me.GetNumberOfFinalStates(), 5))
         events.push_back(h);
      int different = 0;
      for (mirelta_test::Event &e : events) {
         me.SetMomentumFinal(e.data());
         std::vector<lcme::LCMEBase::HelicityTerm> terms;
         const double byTerms = me.GetHelicityTerms(terms);
         different += !SameBits(me.GetMatrixElement2(), byTerms);
      }
      EXPECT_EQ(different, 0);
   }
}

// The plan of one helicity configuration (ColourAmplitudes, Amplitude2) and
// the plan of all of them (ForEachConfiguration) evaluate each amplitude in
// the same order.
TEST(ProcessLanes, OneConfigurationHasTheBitsOfAllConfigurations)
{
   for (const char *text : {"e+ e- > mu- mu+", "e+ e- > mu- vm~ u d~", "e+ e- > u u~ d d~", "e+ e- > w+ w- z"}) {
      SCOPED_TRACE(text);
      lcme::model::ProcessDefinition def;
      std::string error;
      ASSERT_TRUE(lcme::model::ParseProcess(text, def, error)) << error;
      const std::vector<lcme::model::Subprocess> subs = lcme::model::Subprocesses(def, error);
      ASSERT_EQ(subs.size(), 1u) << error;
      lcme::model::Amplitudes a(subs[0], def.excluded, GENSMParameters());
      auto p = StringProcess(text, 500.);
      ASSERT_TRUE(p);
      for (const mirelta_test::Event &e : mirelta_test::RandomEvents(p->Tree(), 500., 5, 41)) {
         std::vector<hel::Momentum> q;
         TLorentzVector total;
         for (int j = 0; j + 2 < a.NumLegs(); ++j) {
            q.push_back({{e[j].E(), e[j].X(), e[j].Y(), e[j].Z()}});
            total += e[j];
         }
         const double eb = total.M() / 2., pb = std::sqrt((eb - kM_e) * (eb + kM_e));
         const hel::Momentum k[2] = {{{eb, 0., 0., pb}}, {{eb, 0., 0., -pb}}};
         std::vector<double> all;
         lcme::model::Workspace<Double_t> w;
         a.ForEachConfiguration(k, q.data(), w, [&](int, double x) { all.push_back(x); });
         ASSERT_EQ(int(all.size()), a.NumConfigurations());
         int different = 0;
         std::vector<int> index(a.NumLegs(), 0), h(a.NumLegs());
         for (int c = 0; c < a.NumConfigurations(); ++c) {
            // The configuration c, the last leg fastest.
            for (int leg = 0; leg < a.NumLegs(); ++leg) h[leg] = a.Helicities(leg)[index[leg]];
            EXPECT_EQ(a.ConfigurationOf(h.data()), c);
            different += !SameBits(a.Amplitude2(k, q.data(), h.data()), all[c]);
            for (int leg = a.NumLegs() - 1; leg >= 0 && ++index[leg] == int(a.Helicities(leg).size()); --leg)
               index[leg] = 0;
         }
         EXPECT_EQ(different, 0);
      }
   }
}
