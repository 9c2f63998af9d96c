// The integrator's judgement of convergence raises no false alarms: the
// estimates of its groups of points are compared by the exact upper tail of
// their chi^2, so that a run whose errors are right is flagged with a chance
// of 1e-4 at most, by construction. Checked on runs of smooth processes at
// distinct seeds, where the earlier limit, chi^2/dof within four standard
// deviations over ten groups (a tail of 0.2 %), raised about one alarm in
// five hundred runs. And an estimate without weights, or with weights that
// overflow, is no result.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gen/integration/Integrator.h"
#include "gen/setup/Processes.h"
#include "support/ProcessTests.h"
#include "TROOT.h"

namespace {

// One run of a set-up, with the program's limits of the diagnostics.
struct Outcome {
   std::uint64_t seed;
   double chi2Probability;
   bool chi2Consistent, consistent;
   std::string doubts;
};

// Runs of `setup` at the seeds first, first + 1, ..., `runs` of them, on two
// threads: a short adaptation and one chunk of 1000 points per group, fewer
// points per group than any run to a target precision has.
std::vector<Outcome> Runs(const lcgen::Setup &setup, std::uint64_t first, int runs)
{
   const int threads = 2;
   std::vector<std::unique_ptr<lcgen::Process>> copies;
   for (int t = 0; t < threads; ++t) copies.push_back(mirelta_test::QuietProcess(setup));
   lcgen::IntegrationOptions o;
   o.adaptIterations = 3;
   o.pointsPerAdaptation = 5000;
   o.fixedPoints = std::int64_t(o.groups) * o.chunk;
   std::vector<Outcome> out(runs);
   std::vector<std::thread> pool;
   for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
         for (int k = t; k < runs; k += threads) {
            lcgen::Integrator grids = lcgen::MakeIntegrator(*copies[t], first + k);
            std::vector<lcgen::Integrator::ChunkIntegrand> f = {lcgen::MakeIntegrand(*copies[t], grids)};
            const lcgen::IntegrationResult r = grids.Integrate(f, o);
            out[k] = {first + k, r.chi2Probability, r.chi2Consistent, r.consistent, r.Doubts()};
         }
      });
   for (std::thread &th : pool) th.join();
   return out;
}

} // namespace

// Two thousand runs, e+e- -> mu+ mu- at 500 GeV and e+e- -> ZH -> mu mu H
// at 250 GeV, each at seeds of its own: no diagnostic raises an alarm. And
// the tail probabilities mean what they say: about 1 % of the runs fall
// below 0.01 and 0.1 % below 0.001 (bounds 3.6 standard deviations of the
// binomial counts wide, and a Poisson tail of 5e-5 for the second).
TEST(Convergence, SmoothProcessesRaiseNoFalseAlarmInTwoThousandRuns)
{
   ROOT::EnableThreadSafety();
   lcgen::Setup ff, zh;
   ff.process = "FF";
   zh.sqrts = 250.;
   std::vector<Outcome> runs = Runs(ff, 1, 1000);
   for (const Outcome &r : Runs(zh, 1001, 1000)) runs.push_back(r);
   int alarms = 0, below2 = 0, below3 = 0;
   for (const Outcome &r : runs) {
      EXPECT_TRUE(r.consistent) << "seed " << r.seed << ": " << r.doubts;
      alarms += !r.chi2Consistent;
      below2 += r.chi2Probability < 1e-2;
      below3 += r.chi2Probability < 1e-3;
   }
   EXPECT_EQ(alarms, 0);
   EXPECT_GE(below2, 4);
   EXPECT_LE(below2, 36);
   EXPECT_LE(below3, 9);
   std::printf("%zu runs: %d chi2 alarms; tail probability below 0.01 in %d, below 0.001 in %d\n", runs.size(), alarms,
               below2, below3);
}

// An estimate without a weight, or with weights that overflow, is no result
// at any number of points: it is never consistent, and says why. (Weights
// of 1e200 are finite, their squares are not: the grid, which adapts to the
// squares, is left as it was.)
TEST(Convergence, NoWeightOrAnOverflowIsNoResult)
{
   struct Case {
      double (*f)(const double *x);
      const char *failure;
   };
   const Case cases[] = {
      {[](const double *) { return 0.; }, "no point had a weight: none passed the cuts"},
      {[](const double *x) { return x[0] < 0.99 ? 1. : HUGE_VAL; }, "the weights overflow: "},
      {[](const double *x) { return x[0] < 0.99 ? 1. : std::nan(""); }, "the weights overflow: "},
      {[](const double *) { return 1e200; }, "the weights overflow: their sums are not finite numbers"},
      {[](const double *x) { return 1. + x[0] * x[1]; }, ""},
   };
   lcgen::IntegrationOptions o;
   o.adaptIterations = 2;
   o.pointsPerAdaptation = 5000;
   o.fixedPoints = 20000;
   for (const Case &c : cases) {
      lcgen::Integrator grids(2, 5);
      std::vector<lcgen::Integrator::Integrand> f = {[&c](const double *x, double) { return c.f(x); }};
      const lcgen::IntegrationResult r = grids.Integrate(f, o);
      EXPECT_EQ(r.Failure().rfind(c.failure, 0), 0u) << c.failure << ": " << r.Failure();
      EXPECT_EQ(r.Failure().empty(), *c.failure == '\0') << r.Failure();
      EXPECT_EQ(r.consistent, *c.failure == '\0') << c.failure << ": " << r.Doubts();
      EXPECT_EQ(r.Doubts().rfind(r.Failure(), 0), 0u) << "the failure comes first: " << r.Doubts();
   }
}
