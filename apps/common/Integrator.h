#ifndef MIRELTA_XSEC_INTEGRATOR_H
#define MIRELTA_XSEC_INTEGRATOR_H
//*************************************************************************
//* xsec::Integrator
//*   Adaptive Monte Carlo integration over the unit hypercube (the VEGAS
//*   algorithm: a separable grid that concentrates points where the
//*   integrand is large). The points come in chunks of fixed size, each with
//*   its own random stream derived from the seed, and the chunk results are
//*   combined in chunk order: the result depends on the seed only, not on the
//*   number of threads that share the work.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace xsec {

struct IntegrationResult {
   double value = 0.;            // the integral
   double error = 0.;            // its statistical error
   long long points = 0;         // points of the final (estimating) phase
   double seconds = 0.;          // wall-clock time
   bool converged = false;       // the target precision was reached (always false with fixed points)
   bool unstableGrid = false;    // the last two grid iterations disagree beyond their errors
   double maxWeight = 0.;        // the largest weight f J of the estimating points
};

// Shard K of M of a sample: its points come from random streams of its
// own, distinct for every (K, M), so that shards of any runs with the same
// seed share no point unless they are the same shard. The whole sample is
// {0, 0}, and shard 1 of 1 is the whole sample.
struct Shard {
   std::uint64_t k = 0, m = 0;
   bool Whole() const { return m <= 1; }
};

struct IntegrationOptions {
   int adaptIterations = 5;             // iterations that refine the grid
   long long pointsPerAdaptation = 50000;
   double targetRelativeError = 0.005;  // the estimating phase stops here...
   long long minPoints = 100000;        // ...but not before this many points
   long long maxPoints = 5000000;       // ...and at the latest here
   long long fixedPoints = 0;           // if > 0: this many estimating points, rounded up to whole chunks
   int chunk = 1000;                    // points per chunk (and per random stream); a batch of
                                        // pointsPerAdaptation points has enough chunks for 50 threads
   int threads = 1;
   Shard shard;                         // the estimating points' streams; shards give independent
                                        // estimates on the same adapted grid
};

class Integrator {
public:
   // One integrand per thread; each is called only from its own thread. The
   // second argument is the grid's Jacobian at x while estimating and 0 while
   // adapting: f(x) times it is the weight of the point in the estimate.
   using Integrand = std::function<double(const double *x, double jacobian)>;
   // The same for a chunk of n points at once: x holds the points one after
   // the other (Dimension() values each), jacobians the grid's Jacobians (all
   // 0 while adapting), and f receives f(x) of every point.
   using ChunkIntegrand = std::function<void(int n, const double *x, const double *jacobians, double *f)>;
   // Called after every chunk batch with the running estimate.
   using Progress = std::function<void(const char *phase, long long points, double value, double error)>;

   Integrator(int dimension, std::uint64_t seed);
   IntegrationResult Integrate(std::vector<Integrand> &integrands, const IntegrationOptions &options,
                               const Progress &progress = nullptr);
   IntegrationResult Integrate(std::vector<ChunkIntegrand> &integrands, const IntegrationOptions &options,
                               const Progress &progress = nullptr);

   int Dimension() const { return fDim; }
   // The point x of the grid for the uniform numbers u (both of Dimension()
   // values); returns the grid's Jacobian at x. If `bins` is given, the bin of
   // each dimension goes there.
   double Map(const double *u, double *x, int *bins = nullptr) const;
   // The random stream of one chunk of points: a seed sequence from the seed,
   // a phase tag (adaptation iteration, or 0 for estimation), the chunk and
   // the shard.
   std::seed_seq Stream(std::uint64_t phase, std::uint64_t chunk, const Shard &shard) const;

private:
   struct ChunkSums;
   void RunChunks(std::vector<ChunkIntegrand> &integrands, int threads, int iteration, const Shard &shard,
                  long long firstChunk, long long nchunks, int chunk, bool adapt, std::vector<ChunkSums> &out) const;
   void Refine(const std::vector<double> &binSums);

   int fDim;
   std::uint64_t fSeed;
   static constexpr int kBins = 50;
   std::vector<double> fEdges; // fDim x (kBins + 1) grid edges
};

} // namespace xsec

#endif
