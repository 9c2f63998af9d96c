#ifndef MIRELTA_TEST_EVENTS_H
#define MIRELTA_TEST_EVENTS_H
// Random phase-space points of the library's processes, generated with the
// decay trees of the cross-section calculator.

#include <array>
#include <random>
#include <vector>

#include "DecayTree.h"
#include "Processes.h"
#include "TLorentzVector.h"

namespace mirelta_test {

using Event = std::array<TLorentzVector, 6>;

// n events inside phase space (and inside the process's cuts) of the
// calculator's set-up for `process` at sqrt(s).
inline std::vector<Event> RandomEvents(const xsec::DecayTree &tree, double sqrts, int n, unsigned seed)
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
