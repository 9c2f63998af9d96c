// Identical Z bosons. The matrix-element classes of ZZ, ZZH and ZZZ give the
// cross section of one assignment of the channels to the bosons (with the
// identical-particle factor 1/2 or 1/6); a point of the calculator's process
// stands for every distinct assignment, so that sigma is the physical one of
// the final state: with equal channels one assignment, with different ones
// 2 (ZZ, ZZH) or 6 and 3 (ZZZ). "all" in place of a channel picks it event
// by event, as --inclusive picks every channel; the inclusive sum, restricted
// to one final state, is that final state's sigma.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "gen/events/EventRecord.h"
#include "gen/integration/Integrator.h"
#include "gen/setup/Processes.h"
#include "genlib/GENLib.h"
#include "support/ProcessTests.h"

using mirelta_test::QuietProcess;

namespace {

const int kAll = lcgen::kAnyChannel;

lcgen::Setup SetupOf(const std::string &process, const std::vector<int> &channels)
{
   lcgen::Setup s;
   s.process = process;
   s.sqrts = 500.;
   s.channels = channels;
   return s;
}

// A uniform point of the process's unit hypercube, away from its edges.
std::vector<double> RandomPoint(const lcgen::Process &p, std::mt19937_64 &rng)
{
   std::uniform_real_distribution<double> u(0.01, 0.99);
   std::vector<double> x(p.Dimension());
   for (double &v : x) v = u(rng);
   return x;
}

// The process's weight at x over the matrix element's dsigma times the
// tree's Jacobian at the same momenta: the factor the process puts on the
// class's cross section there (with the pick weights BRsum/BR of picked
// channels); 0 where the weight is 0.
double FactorAt(lcgen::Process &p, const std::vector<double> &x)
{
   std::vector<TLorentzVector> momenta(std::max(8, p.NumParticles())), again(momenta.size());
   const double w = p.Weight(x.data(), momenta.data());
   if (!(w > 0.)) return 0.;
   const double me = p.MatrixElement().GetMatrixElement2(); // at the momenta Weight set
   const double jacobian = p.Tree().Generate(p.Sqrts(), x.data(), again.data());
   return w / (me * jacobian);
}

// The branching ratio of Z channel `mode`.
double BranchingRatio(int mode)
{
   static GENPDTZBoson z;
   return z.GetMode(mode)->GetGamma() / z.GetWidth();
}

} // namespace

// The factor of every fixed choice of channels, worked out by hand: the
// distinct assignments of the channels to the identical bosons, an undecayed
// Z (channel 0) counting as a channel of its own. Bosons that differ (W- and
// W+, t and tbar's W) and single ones take none.
TEST(IdenticalBosons, FixedChannelsCarryTheirDistinctAssignments)
{
   struct Case {
      const char *process;
      std::vector<int> channels;
      double assignments;
   };
   const Case cases[] = {
      {"ZZ", {5, 11}, 2.},      {"ZZ", {11, 5}, 2.},     {"ZZ", {5, 5}, 1.},      {"ZZ", {5, 0}, 2.},
      {"ZZ", {0, 0}, 1.},       {"ZZH", {5, 11}, 2.},    {"ZZH", {11, 11}, 1.},   {"ZZH", {5, 0}, 2.},
      {"ZZH", {0, 0}, 1.},      {"ZZZ", {4, 5, 11}, 6.}, {"ZZZ", {5, 5, 11}, 3.}, {"ZZZ", {5, 11, 5}, 3.},
      {"ZZZ", {11, 5, 5}, 3.},  {"ZZZ", {5, 5, 5}, 1.},  {"ZZZ", {5, 11, 0}, 6.}, {"ZZZ", {5, 5, 0}, 3.},
      {"ZZZ", {5, 0, 0}, 3.},   {"ZZZ", {0, 0, 0}, 1.},  {"WW", {2, 4}, 1.},       {"WW", {2, 2}, 1.},
      {"TT", {4, 2}, 1.},       {"ZH", {5}, 1.},         {"ZHH", {5}, 1.},        {"EEZ", {5}, 1.}};
   std::mt19937_64 rng(7);
   for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.process) + " -c " + lcgen::Join(c.channels));
      const std::unique_ptr<lcgen::Process> p = QuietProcess(SetupOf(c.process, c.channels));
      int points = 0;
      for (int n = 0; n < 400 && points < 20; ++n) {
         const double factor = FactorAt(*p, RandomPoint(*p, rng));
         if (factor == 0.) continue;
         ++points;
         EXPECT_NEAR(factor, c.assignments, 1e-12 * c.assignments);
      }
      EXPECT_EQ(points, 20) << "points with a weight";
   }
}

// With "all" for some bosons, a point that picks channels for them carries
// the pick weight 1/BR of each and the assignments of the whole final state
// over those of the picked channels among themselves (which the picks reach
// in every order): with the fixed channels, every final state is counted
// once with its physical sigma.
TEST(IdenticalBosons, PickedChannelsCountEveryFinalStateOnce)
{
   struct Case {
      const char *process;
      std::vector<int> channels;
      // The assignments a point stands for, by the channels it picked.
      double (*assignments)(const std::vector<int> &picked);
   };
   const Case cases[] = {
      // mu mu + X: X = mu mu once, any other X in either Z.
      {"ZZ", {5, kAll}, [](const std::vector<int> &m) { return m[1] == 5 ? 1. : 2.; }},
      {"ZZ", {kAll, 5}, [](const std::vector<int> &m) { return m[0] == 5 ? 1. : 2.; }},
      // X + an undecayed Z: always two assignments.
      {"ZZ", {kAll, 0}, [](const std::vector<int> &) { return 2.; }},
      {"ZZH", {11, kAll}, [](const std::vector<int> &m) { return m[1] == 11 ? 1. : 2.; }},
      // mu mu + X + Y: (X, Y) reached in both orders where X != Y.
      {"ZZZ", {5, kAll, kAll}, [](const std::vector<int> &m) {
          const int x = m[1], y = m[2];
          if (x == 5 && y == 5) return 1.;   // mu mu mu mu mu mu: 1 / 1
          if (x == 5 || y == 5) return 1.5;  // mu mu mu mu Y: 3 / 2
          return 3.;                         // mu mu X X: 3 / 1; mu mu X Y: 6 / 2
       }},
      {"ZZZ", {5, 11, kAll}, [](const std::vector<int> &m) { return m[2] == 5 || m[2] == 11 ? 3. : 6.; }},
      {"WW", {2, kAll}, [](const std::vector<int> &) { return 1.; }}};
   std::mt19937_64 rng(8);
   for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.process) + " -c " + lcgen::Join(c.channels));
      const std::unique_ptr<lcgen::Process> p = QuietProcess(SetupOf(c.process, c.channels));
      std::set<std::vector<int>> seen;
      for (int n = 0; n < 3000; ++n) {
         const double factor = FactorAt(*p, RandomPoint(*p, rng));
         if (factor == 0.) continue;
         const std::vector<int> m = p->PickedChannels();
         ASSERT_EQ(m.size(), p->Resonances().size());
         double picks = 1.;
         for (size_t b = 0; b < c.channels.size() && b < m.size(); ++b)
            if (c.channels[b] == kAll)
               picks /= p->Resonances()[b].pdg == 23 ? BranchingRatio(m[b]) : 1.;
            else
               EXPECT_EQ(m[b], c.channels[b]) << "a fixed boson keeps its channel";
         if (p->Resonances()[0].pdg == 23) {
            EXPECT_NEAR(factor, c.assignments(m) * picks, 1e-10 * factor);
         }
         seen.insert(m);
      }
      EXPECT_GE(seen.size(), 5u) << "the picked channels vary";
   }
}

// The events of a sample with one boson's channel picked name every
// boson's channel, the fixed one always the same, and hold its particles.
TEST(IdenticalBosons, EventsNameThePickedAndTheFixedChannels)
{
   const std::unique_ptr<lcgen::Process> p = QuietProcess(SetupOf("ZZZ", {kAll, 5, kAll}));
   EXPECT_EQ(p->Channel(), "Z1 -> all, Z2 -> mu- mu+, Z3 -> all");
   EXPECT_TRUE(p->PicksChannels());
   EXPECT_EQ(p->Dimension(), QuietProcess(SetupOf("ZZZ", {4, 5, 11}))->Dimension() + 2);
   std::mt19937_64 rng(9);
   std::set<int> first, third;
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
   TLorentzVector momenta[8];
   int events = 0;
   for (int n = 0; n < 4000; ++n) {
      const std::vector<double> x = RandomPoint(*p, rng);
      if (!(p->Weight(x.data(), momenta, nullptr, &terms) > 0.)) continue;
      lcgen::EventRecord r;
      lcgen::FillRecord(*p, momenta, terms[0], r);
      ++events;
      ASSERT_EQ(r.channels.size(), 3u);
      EXPECT_EQ(r.channels[1], 5);
      first.insert(r.channels[0]);
      third.insert(r.channels[2]);
      const long muons = std::count_if(r.particles.begin(), r.particles.end(), [](const lcgen::RecordParticle &q) {
         return q.status == 1 && std::abs(q.pdg) == 13;
      });
      const int expected = 2 + 2 * (r.channels[0] == 5) + 2 * (r.channels[2] == 5);
      EXPECT_EQ(muons, expected) << "the muons of the fixed Z and of the picked ones";
   }
   EXPECT_GT(events, 100);
   EXPECT_GE(first.size(), 8u);
   EXPECT_GE(third.size(), 8u);
   // Without a picked channel the events name none.
   EXPECT_TRUE(QuietProcess(SetupOf("ZZ", {5, 11}))->PickedChannels().empty());
}

// "all" for every boson is --inclusive: the same channel names, the same
// dimension and the same weights, to the bit.
TEST(IdenticalBosons, AllForEveryBosonIsInclusive)
{
   for (const char *name : {"ZH", "ZZ", "WW", "ZZH", "ZZZ", "TT"}) {
      SCOPED_TRACE(name);
      lcgen::Setup inclusive = SetupOf(name, {});
      inclusive.inclusive = true;
      const std::size_t bosons = std::string(lcgen::FindTraits(name)->bosons).size();
      const std::unique_ptr<lcgen::Process> a = QuietProcess(SetupOf(name, std::vector<int>(bosons, kAll))),
                                           b = QuietProcess(inclusive);
      EXPECT_EQ(a->Channel(), b->Channel());
      ASSERT_EQ(a->Dimension(), b->Dimension());
      std::mt19937_64 rng(10);
      TLorentzVector pa[8], pb[8];
      for (int n = 0; n < 300; ++n) {
         const std::vector<double> x = RandomPoint(*a, rng);
         const double wa = a->Weight(x.data(), pa), wb = b->Weight(x.data(), pb);
         ASSERT_EQ(std::memcmp(&wa, &wb, sizeof wa), 0) << wa << " vs " << wb;
      }
   }
}

namespace {

// sigma of a set-up from a fixed number of points of an adapted grid; with
// `finalState`, the inclusive set-up's sigma of the estimating points whose
// picked channels are those of finalState in any order (the grid adapted to
// every channel, as a sample's is).
lcgen::IntegrationResult Sigma(const lcgen::Setup &s, std::uint64_t seed, std::vector<int> finalState = {})
{
   const std::unique_ptr<lcgen::Process> p = QuietProcess(s);
   lcgen::Integrator grid = lcgen::MakeIntegrator(*p, seed);
   const lcgen::Integrator::ChunkIntegrand all = lcgen::MakeIntegrand(*p, grid);
   std::sort(finalState.begin(), finalState.end());
   GENPDTZBoson z; // the process's decay table, to read the picks off the points
   const int first = p->Tree().Dimension(), dim = p->Dimension();
   auto only = [&](const lcgen::ChunkPoints &points, double *w, double *shares) {
      all(points, w, shares);
      if (finalState.empty() || points.adapting) return;
      for (int i = 0; i < points.n; ++i) {
         std::vector<int> picked;
         for (std::size_t b = 0; b < finalState.size(); ++b) {
            double weight = 0.;
            int mode = -1;
            z.PickMode(points.x[std::size_t(i) * dim + first + b], weight, mode);
            picked.push_back(mode + 1);
         }
         std::sort(picked.begin(), picked.end());
         if (picked != finalState) w[i] = 0.;
      }
   };
   std::vector<lcgen::Integrator::ChunkIntegrand> f = {only};
   lcgen::IntegrationOptions io;
   io.adaptIterations = 6;
   io.pointsPerAdaptation = 20000;
   io.fixedPoints = 100000;
   return grid.Integrate(f, io);
}

} // namespace

// The physical sigma of a final state two ways: the fixed channels with
// their assignments, and the inclusive sum over every ordered choice of
// channels restricted to that final state. They agree within their errors,
// for different and equal channels (and the latter is not twice the
// former's share: the factor is no constant).
TEST(IdenticalBosons, FixedChannelsAgreeWithTheInclusiveSumOfTheirFinalState)
{
   struct Case {
      const char *process;
      std::vector<int> channels;
   };
   for (const Case &c : {Case{"ZZ", {9, 11}}, Case{"ZZ", {11, 11}}, Case{"ZZH", {8, 11}}, Case{"ZZZ", {9, 10, 11}},
                         Case{"ZZZ", {11, 9, 11}}}) {
      SCOPED_TRACE(std::string(c.process) + " -c " + lcgen::Join(c.channels));
      lcgen::Setup inclusive = SetupOf(c.process, {});
      inclusive.inclusive = true;
      const lcgen::IntegrationResult fixed = Sigma(SetupOf(c.process, c.channels), 21),
                                    restricted = Sigma(inclusive, 22, c.channels);
      EXPECT_NEAR(fixed.value, restricted.value, 4. * std::hypot(fixed.error, restricted.error))
         << fixed.value << " +- " << fixed.error << " vs " << restricted.value << " +- " << restricted.error;
      std::printf("%s -c %s: fixed %.5g +- %.2g fb, inclusive restricted %.5g +- %.2g fb\n", c.process,
                  lcgen::Join(c.channels).c_str(), fixed.value, fixed.error, restricted.value, restricted.error);
   }
}
