/*
 * Prepares the process copies and runs the integrator over them, one integrand per copy. Settings
 * are translated to the integrator's options here, and an optional observer is wrapped around each
 * integrand. A separate function turns a finished result into the text saying why it fell short.
 */
#include "gen/run/Sigma.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "gen/support/Formatting.h"
#include "gen/support/Silence.h"

namespace lcgen {

std::vector<std::unique_ptr<Process>> MakeCopies(const Setup &setup, int threads, bool verbose)
{
   // Both objects live until the function returns, so they cover the construction of every copy.
   Silence out(std::cout, verbose), err(std::cerr, verbose);
   std::vector<std::unique_ptr<Process>> copies;
   for (int t = 0; t < threads; ++t) copies.push_back(MakeProcess(setup));
   return copies;
}

namespace {
// The integrand of one copy, with the observer of its estimating chunks.
Integrator::ChunkIntegrand ObservedIntegrand(Process &process, const Integrator &grid, int thread,
                                             const PointObserver &observe)
{
   if (!observe) return MakeIntegrand(process, grid);
   // The integrand writes to this buffer through a plain pointer. Shared ownership keeps it alive
   // at one address when the returned function is copied, and each thread's integrand has its own.
   auto variables = std::make_shared<std::vector<double>>();
   auto weights = MakeIntegrand(process, grid, variables.get());
   return [weights, variables, thread, observe](const ChunkPoints &points, double *w, double *shares) {
      weights(points, w, shares);
      // Runs after the weights call, which fills w and the variables. Chunks that adapt the grid
      // are not part of the estimate and are passed over.
      if (!points.adapting) observe(thread, points, w, *variables);
   };
}
} // namespace

IntegrationResult IntegrateSigma(std::vector<std::unique_ptr<Process>> &copies, Integrator &grid,
                                 const SigmaSettings &settings, const Integrator::Progress &progress,
                                 const PointObserver &observe)
{
   std::vector<Integrator::ChunkIntegrand> integrands;
   for (std::size_t t = 0; t < copies.size(); ++t)
      integrands.push_back(ObservedIntegrand(*copies[t], grid, int(t), observe));
   IntegrationOptions io;
   io.threads = settings.threads;
   io.targetRelativeError = settings.precision;
   io.fixedPoints = settings.points;
   io.maxPoints = settings.maxPoints;
   // Lowers the default minimum when the cap is smaller, so that the minimum never exceeds the
   // cap.
   io.minPoints = std::min(io.minPoints, settings.maxPoints);
   io.shard = settings.shard;
   return grid.Integrate(integrands, io, progress);
}

std::string WhyNotConverged(const IntegrationResult &result, const SigmaSettings &settings)
{
   std::string why = result.Doubts();
   // With a fixed number of points there was no target to miss, so only the doubts are returned,
   // possibly an empty text. Otherwise the missed target comes first: a precision of 0.005 reads
   // as 0.5 %, with doubts after "; ".
   if (settings.points == 0 && !result.precise) {
      char text[128];
      std::snprintf(text, sizeof text, "short of the target precision of %g %% at the cap of %s",
                    100. * settings.precision, Count(settings.maxPoints, "point").c_str());
      why = text + (why.empty() ? "" : "; " + why);
   }
   return why;
}

} // namespace lcgen
