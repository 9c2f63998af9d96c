// A process string with labels as the programs integrate it: every phase-
// space channel belongs to one subprocess and makes its final state, so
// that the multichannel weight of a point is that of the subprocess alone
// over its channels' share of the channel weights: at uniform grids and
// channel weights 1/N (N channels in all, n of the subprocess's), the
// label's weight is N/n times the subprocess's, at the same momenta and
// with the subprocess's flavours. The weights of a chunk of points from
// every channel are those of the points one by one, to the bit.

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen/integration/Integrator.h"
#include "gen/setup/Processes.h"
#include "support/ProcessTests.h"

using mirelta_test::QuietProcess;

namespace {

std::unique_ptr<lcgen::Process> StringProcess(const std::string &process)
{
   lcgen::Setup s;
   s.process = process;
   s.sqrts = 250.;
   return QuietProcess(s);
}

struct LabelCase {
   const char *label;
   std::vector<const char *> subprocesses; // in the label's order
};

const LabelCase kCases[] = {
   {"e+ e- > vl vl~", {"e+ e- > ve ve~", "e+ e- > vm vm~", "e+ e- > vt vt~"}},
   {"e+ e- > z h, z > l+ l-", {"e+ e- > z h, z > e+ e-", "e+ e- > z h, z > mu+ mu-"}},
};

// The PDG codes of the process's slots at its last point.
std::vector<int> Flavours(const lcgen::Process &p)
{
   std::vector<int> helicity(p.NumParticles()), pdg(p.NumParticles());
   const std::vector<Int_t> vHel(1 + p.NumParticles(), -1);
   p.SlotStates(vHel.data(), helicity.data(), pdg.data());
   return pdg;
}

class Labels : public testing::TestWithParam<LabelCase> {};

} // namespace

TEST_P(Labels, EachChannelMakesItsSubprocessWithItsShareOfTheWeights)
{
   const LabelCase &c = GetParam();
   std::unique_ptr<lcgen::Process> label = StringProcess(c.label);
   ASSERT_TRUE(label) << c.label;
   ASSERT_EQ(label->NumSubprocesses(), int(c.subprocesses.size()));
   const lcgen::Integrator grids = lcgen::MakeIntegrator(*label, 7);
   const int nch = label->NumPhaseSpaceChannels();
   std::mt19937_64 rng(11);
   std::uniform_real_distribution<double> uniform(0.01, 0.99);
   int first = 0; // the label's first channel of subprocess i
   for (std::size_t i = 0; i < c.subprocesses.size(); ++i) {
      std::unique_ptr<lcgen::Process> sub = StringProcess(c.subprocesses[i]);
      ASSERT_TRUE(sub) << c.subprocesses[i];
      ASSERT_EQ(label->Dimension(), sub->Dimension());
      const int n = sub->NumPhaseSpaceChannels();
      const lcgen::Integrator own = lcgen::MakeIntegrator(*sub, 7);
      for (int k = 0; k < n; ++k) {
         ASSERT_EQ(label->SubprocessOf(first + k), int(i)) << c.label << " channel " << first + k;
         for (int point = 0; point < 20; ++point) {
            std::vector<double> x(label->Dimension());
            for (double &v : x) v = uniform(rng);
            std::vector<TLorentzVector> p(8), q(8);
            const double w = label->ChannelWeight(first + k, x.data(), 1., grids, p.data());
            const double expected = sub->ChannelWeight(k, x.data(), 1., own, q.data()) * nch / n;
            EXPECT_NEAR(w, expected, 1e-12 * std::fabs(expected)) << c.subprocesses[i] << " channel " << k;
            if (!(w > 0.)) continue;
            EXPECT_EQ(Flavours(*label), Flavours(*sub)) << c.subprocesses[i];
            for (int s = 0; s < sub->NumParticles(); ++s) EXPECT_EQ(p[s], q[s]) << c.subprocesses[i];
         }
      }
      first += n;
   }
   EXPECT_EQ(first, nch) << "every channel belongs to a subprocess";
}

TEST_P(Labels, AChunkOfEveryChannelHasTheWeightsOfItsPointsOneByOne)
{
   const LabelCase &c = GetParam();
   std::unique_ptr<lcgen::Process> label = StringProcess(c.label);
   ASSERT_TRUE(label) << c.label;
   const lcgen::Integrator grids = lcgen::MakeIntegrator(*label, 7);
   const int n = 200, dim = label->Dimension(), nch = grids.Channels();
   std::mt19937_64 rng(13);
   std::uniform_real_distribution<double> uniform(0.01, 0.99);
   std::vector<double> x(std::size_t(n) * dim), jacobians(n, 1.), w(n), shares(std::size_t(n) * nch);
   std::vector<int> channels(n);
   for (int i = 0; i < n; ++i) channels[i] = int(rng() % nch); // the subprocesses interleaved
   for (double &v : x) v = uniform(rng);
   label->ChunkWeights({n, x.data(), channels.data(), jacobians.data(), false}, grids, w.data(), shares.data());
   int positive = 0;
   for (int i = 0; i < n; ++i) {
      std::vector<TLorentzVector> p(8);
      EXPECT_EQ(w[i], label->ChannelWeight(channels[i], &x[std::size_t(i) * dim], 1., grids, p.data()))
         << c.label << " point " << i << " of channel " << channels[i];
      positive += w[i] > 0.;
   }
   EXPECT_GT(positive, n / 2);
}

INSTANTIATE_TEST_SUITE_P(Strings, Labels, testing::ValuesIn(kCases));
