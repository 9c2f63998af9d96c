#ifndef MIRELTA_XSEC_INTEGRATOR_H
#define MIRELTA_XSEC_INTEGRATOR_H
//*************************************************************************
//* lcgen::Integrator
//*   Adaptive multichannel Monte Carlo integration over the unit hypercube.
//*   Every channel has a separable grid that concentrates its points where
//*   its share of the integrand is large (the VEGAS algorithm); a point is
//*   drawn from channel j with probability alpha_j, and the channel weights
//*   alpha adapt so that the variance falls (Kleiss and Pittau). The
//*   integrand, which maps the point to phase space with the channel's own
//*   mapping, returns its weight f / sum_j alpha_j g_j with the densities
//*   g_j of all channels at that phase-space point (see ChunkIntegrand).
//*
//*   The points come in chunks of fixed size, each with its own random
//*   stream derived from the seed, and the chunk results are combined in
//*   chunk order: the result depends on the seed only, not on the number of
//*   threads that share the work.
//*
//*   A result counts as converged only when its diagnostics agree: the
//*   target precision is reached (unless the number of points is fixed),
//*   some point has a weight and none overflowed, the estimates of
//*   independent groups of points are consistent within their errors (the
//*   exact tail probability of their chi^2 is not too small), no single
//*   point carries more than a set share of the integral or of the sum of
//*   squared weights (a point that dominates the latter makes the error
//*   itself a guess: the mark of a peak that the mapping misses and finds
//*   only by chance), and the grids and channel weights had settled when
//*   the estimate began.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lcgen {

struct IntegrationResult {
   double value = 0.;            // the integral
   double error = 0.;            // its statistical error
   long long points = 0;         // points of the final (estimating) phase
   double seconds = 0.;          // wall-clock time
   double maxWeight = 0.;        // the largest weight of the estimating points
   std::vector<double> largestWeights; // the largest of them, in descending order

   // The weight above which the estimating points carry at most the share
   // `share` of the integral (the largest weight for 0).
   double WeightAboveShare(double share) const;

   // The diagnostics.
   bool precise = false;         // the target precision was reached (false with fixed points)
   long long weighted = 0;       // estimating points of non-zero weight
   long long nonFinite = 0;      // points whose weight was not a finite number (taken as 0): an overflow
   double chi2PerDof = 0.;       // of the estimates of the groups of chunks
   int dof = 0;                  // ... and its degrees of freedom
   double chi2Probability = 1.;  // the chance of a chi^2 at least as large, for consistent groups
   double largestShare = 0.;     // the largest single point's share of the integral...
   double largestVarianceShare = 0.; // ... and of the sum of squared weights, on which the error rests
   double adaptationVarianceShare = 0.; // the largest point's share of the squared weights, mean of the last
                                        // half of the adaptation iterations
   bool unstableGrid = false;    // the last two adaptation iterations disagree, or disagree with the
                                 // estimate, or single points dominate their variance
   double weightChange = 0.;     // sum of |alpha_new - alpha_old| at the last adaptation
   bool overflow = false;        // some weight, the sums or the error not a finite number
   bool chi2Consistent = false;  // the chi^2 tail probability within its limit
   bool fewLargeWeights = false; // the largest shares within their limits
   bool weightsSettled = false;  // the weight change within its limit
   bool consistent = false;      // all of these, and the grid settled
   bool converged = false;       // consistent, and precise unless the points were fixed

   // What speaks against the result, in a few words each ("" if nothing).
   std::string Doubts() const;
   // Why the estimate is no number at all: no point had a weight (none
   // passed the cuts, or the matrix element vanishes wherever they did), or
   // the weights overflowed; "" otherwise. The first of the doubts.
   std::string Failure() const;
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
   int adaptIterations = 15;            // iterations that refine the grids and channel weights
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
   // The limits of the diagnostics.
   int groups = 50;                     // the estimating chunks go to this many groups, chunk k to group
                                        // k mod groups: independent estimates, compared by their chi^2
   double minChi2Probability = 1e-4;    // the groups disagree where a chi^2 as large is less likely than
                                        // this: the chance of a false alarm in a run
   double maxPointShare = 0.01;         // share of the integral one point may carry
   double maxPointVarianceShare = 0.1;  // share of the sum of squared weights one point may carry
   double maxWeightChange = 0.25;       // sum of |alpha changes| at the last adaptation
};

// The points of one chunk, as an integrand receives them.
struct ChunkPoints {
   int n;                  // number of points
   const double *x;        // the points, one after the other (Dimension() values each)
   const int *channels;    // the channel that drew each point
   const double *jacobians;// the drawing channel's grid Jacobian dx/du at each point
   bool adapting;          // the grids are being adapted (the point is not part of the estimate)
};

class Integrator {
public:
   // One integrand per thread; each is called only from its own thread. The
   // second argument is the grid's Jacobian at x while estimating and 0 while
   // adapting: f(x) times it is the weight of the point in the estimate.
   // (One channel only.)
   using Integrand = std::function<double(const double *x, double jacobian)>;
   // A chunk of points at once: fills w[i], the weight of point i,
   // f(p_i) / sum_j alpha_j g_j(p_i), where g_j is the density of channel j
   // at the phase-space point p_i (its grid's Density() at the x_j of p_i
   // over its mapping's Jacobian dp/dx_j), and, with more than one channel,
   // shares[i * Channels() + j] = g_j(p_i) / sum_k alpha_k g_k(p_i).
   using ChunkIntegrand = std::function<void(const ChunkPoints &points, double *w, double *shares)>;
   // Called after every chunk batch with the running estimate.
   using Progress = std::function<void(const char *phase, long long points, double value, double error)>;

   Integrator(int dimension, std::uint64_t seed, int channels = 1);
   // Dimension d is not adapted in any channel (an azimuth, on which the
   // integrand does not depend).
   void Freeze(int d);
   IntegrationResult Integrate(std::vector<Integrand> &integrands, const IntegrationOptions &options,
                               const Progress &progress = nullptr);
   IntegrationResult Integrate(std::vector<ChunkIntegrand> &integrands, const IntegrationOptions &options,
                               const Progress &progress = nullptr);

   int Dimension() const { return fDim; }
   int Channels() const { return fChannels; }
   double Alpha(int channel) const { return fAlpha[channel]; }
   // The channel that draws a point, from a uniform u.
   int PickChannel(double u) const;
   // A point: the channel from u[0] (only if there is more than one), the
   // point x of its grid from the rest of u (Dimension() values); returns
   // the grid's Jacobian at x. If `bins` is given, the bin of each
   // dimension goes there.
   double Draw(const double *u, int &channel, double *x, int *bins = nullptr) const;
   // Random numbers Draw() takes.
   int DrawDimension() const { return fDim + (fChannels > 1 ? 1 : 0); }
   // The point x of channel `channel`'s grid for the uniform numbers u (both
   // of Dimension() values); returns the grid's Jacobian at x.
   double Map(int channel, const double *u, double *x, int *bins = nullptr) const;
   // The density of channel `channel`'s grid at x: 1 / its Jacobian there.
   double Density(int channel, const double *x) const;
   // Density(channel, x) of n points at once, point k at x + k * stride,
   // into density[k], with the same bits.
   void Densities(int channel, int n, const double *x, int stride, double *density) const;
   // The random stream of one chunk of points: a seed sequence from the seed,
   // a phase tag (adaptation iteration, or 0 for estimation), the chunk and
   // the shard.
   std::seed_seq Stream(std::uint64_t phase, std::uint64_t chunk, const Shard &shard) const;

private:
   struct ChunkSums;
   void RunChunks(std::vector<ChunkIntegrand> &integrands, int threads, int iteration, const Shard &shard,
                  long long firstChunk, long long nchunks, int chunk, bool adapt, std::vector<ChunkSums> &out) const;
   void Refine(int channel, const std::vector<double> &binSums);
   // Builds the index by which Density() finds a bin.
   void IndexBins(int channel);
   // New channel weights from the sums of shares x w^2; returns the change.
   double AdaptWeights(const std::vector<double> &varianceSums, double points);
   const double *Edges(int channel, int d) const { return &fEdges[(std::size_t(channel) * fDim + d) * (kBins + 1)]; }

   int fDim;
   std::uint64_t fSeed;
   int fChannels;
   static constexpr int kBins = 50;
   std::vector<double> fEdges;  // fChannels x fDim x (kBins + 1) grid edges
   std::vector<char> fFrozen;   // per dimension (bytes: read for every point and channel)
   std::vector<double> fAlpha;  // channel weights
   static constexpr std::size_t kLargest = 64; // the largest weights kept per chunk
   // Cells of the bin index, twenty times as many as bins, so that a cell
   // seldom holds an edge; and fChannels x fDim x (kCells + 1) bytes: the
   // bin at each cell's lower edge.
   static constexpr int kCells = 1024;
   static_assert(kBins <= 256, "a bin number fits in a byte");
   std::vector<std::uint8_t> fIndex;
};

} // namespace lcgen

#endif
