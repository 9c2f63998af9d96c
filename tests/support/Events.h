#ifndef MIRELTA_TEST_EVENTS_H
#define MIRELTA_TEST_EVENTS_H
// Random phase-space points of the library's processes, generated with the
// decay trees of the cross-section calculator.

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gen/phasespace/DecayTree.h"
#include "gen/setup/Processes.h"
#include "TLorentzVector.h"

namespace mirelta_test {

using Event = std::array<TLorentzVector, 6>;

// n events inside phase space (and inside the process's cuts) of the
// calculator's set-up for `process` at sqrt(s).
inline std::vector<Event> RandomEvents(const lcgen::DecayTree &tree, double sqrts, int n, unsigned seed)
{
   std::mt19937_64 rng(seed);
   std::uniform_real_distribution<double> u(0.02, 0.98);
   std::vector<double> x(tree.Dimension());
   std::vector<Event> events;
   while (static_cast<int>(events.size()) < n) {
      for (double &v : x) v = u(rng);
      Event e;
      if (tree.Generate(sqrts, x.data(), e.data()) > 0.) events.push_back(e);
   }
   return events;
}

// Degenerate and hostile final states with n particles.
inline std::vector<Event> HostileEvents(int n, unsigned seed)
{
   const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
   std::vector<Event> out;
   auto uniform = [&](double v) {
      Event e;
      for (int i = 0; i < n; ++i) e[i] = TLorentzVector(v, v, v, v);
      return e;
   };
   out.push_back(uniform(0.));
   out.push_back(uniform(nan));
   out.push_back(uniform(inf));
   out.push_back(uniform(-inf));
   out.push_back(uniform(1e300));
   out.push_back(uniform(-1e300));
   out.push_back(uniform(1e-300));
   Event neg;
   for (int i = 0; i < n; ++i) neg[i] = TLorentzVector(1, 2, 3, -50. - i);
   out.push_back(neg);
   Event collinear;
   for (int i = 0; i < n; ++i) collinear[i] = TLorentzVector(0, 0, 40. + i, 40. + i);
   out.push_back(collinear);
   Event rest; // every particle at rest: pairs at threshold
   for (int i = 0; i < n; ++i) rest[i] = TLorentzVector(0, 0, 0, 50.);
   out.push_back(rest);
   Event back; // back-to-back massless pairs
   for (int i = 0; i < n; ++i) back[i] = TLorentzVector(0, 0, i % 2 ? -60. : 60., 60.);
   out.push_back(back);
   std::mt19937_64 rng(seed);
   std::uniform_real_distribution<double> u(-500., 500.);
   for (int k = 0; k < 40; ++k) {
      Event e;
      for (int i = 0; i < n; ++i) e[i] = TLorentzVector(u(rng), u(rng), u(rng), u(rng));
      out.push_back(e);
   }
   return out;
}

// The event turned by `angle` about the beam axis.
inline Event RotatedAboutBeam(Event e, double angle)
{
   for (TLorentzVector &p : e) p.RotateZ(angle);
   return e;
}

// A relative comparison that also accepts two exact zeros.
inline ::testing::AssertionResult RelativelyClose(double a, double b, double rel)
{
   double scale = std::max(std::fabs(a), std::fabs(b));
   if (std::fabs(a - b) <= rel * scale) return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << a << " vs " << b << " (relative " << std::fabs(a - b) / scale << ")";
}

} // namespace mirelta_test

#endif
