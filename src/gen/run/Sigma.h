#ifndef MIRELTA_GEN_SIGMA_H
#define MIRELTA_GEN_SIGMA_H
//*************************************************************************
//* lcgen::IntegrateSigma
//*   The cross section of one set-up, as mirelta-xsec integrates a row and
//*   mirelta-gen estimates sigma before it generates: one process object
//*   per thread, the integrator of the first with the run's seed, the
//*   grids adapted and sigma estimated to a target precision (or on a
//*   fixed number of points). The same set-up, settings and seed give the
//*   same bits, whoever calls.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gen/integration/Integrator.h"
#include "gen/setup/Processes.h"

namespace lcgen {

// How sigma is estimated.
struct SigmaSettings {
   int threads = 1;
   double precision = 0.005;      // target relative error
   long long maxPoints = 5000000; // estimating points at most while running to it
   long long points = 0;          // > 0: exactly this many estimating points (whole chunks), no target
   Shard shard;                   // the estimating points' random streams
};

// One process object of `setup` per thread, their announcements shown only
// when `verbose`.
std::vector<std::unique_ptr<Process>> MakeCopies(const Setup &setup, int threads, bool verbose);

// Sees the estimating points of one chunk on thread `thread`: their weights
// w and the tree's variables (NumVariables() per point).
using PointObserver =
   std::function<void(int thread, const ChunkPoints &points, const double *w, const std::vector<double> &variables)>;

// Adapts `grid` with one copy per thread and estimates sigma [fb] on it;
// `observe`, if given, sees every estimating chunk.
IntegrationResult IntegrateSigma(std::vector<std::unique_ptr<Process>> &copies, Integrator &grid,
                                 const SigmaSettings &settings, const Integrator::Progress &progress = nullptr,
                                 const PointObserver &observe = nullptr);

// Why a result did not converge: short of the target precision at the cap
// of points (unless the points were fixed), and its diagnostics' doubts.
std::string WhyNotConverged(const IntegrationResult &result, const SigmaSettings &settings);

} // namespace lcgen

#endif
