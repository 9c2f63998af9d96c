#include "gen/integration/Integrator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "TMath.h"

namespace lcgen {

namespace {
// Keeps the n largest of the values, in descending order.
void KeepLargest(std::vector<double> &v, std::size_t n)
{
   const std::size_t k = std::min(n, v.size());
   std::partial_sort(v.begin(), v.begin() + k, v.end(), std::greater<double>());
   v.resize(k);
}
} // namespace

std::string IntegrationResult::Failure() const
{
   char text[160];
   if (overflow && nonFinite > 0)
      std::snprintf(text, sizeof text, "the weights overflow: %lld points had weights that are not finite numbers",
                    nonFinite);
   else if (overflow)
      std::snprintf(text, sizeof text, "the weights overflow: their sums are not finite numbers");
   else if (weighted == 0)
      std::snprintf(text, sizeof text, "no point had a weight: none passed the cuts, or the matrix element vanishes "
                                       "wherever they did (sigma 0 at %lld points)", points);
   else
      return "";
   return text;
}

std::string IntegrationResult::Doubts() const
{
   std::string d = Failure();
   char text[128];
   auto add = [&](bool doubt, const char *format, double v1, double v2 = 0., double v3 = 0.) {
      if (!doubt) return;
      std::snprintf(text, sizeof text, format, v1, v2, v3);
      d += (d.empty() ? "" : "; ") + std::string(text);
   };
   add(!chi2Consistent, "chi2/dof = %.3g over %.0f independent groups of points (a chance of %.2g)", chi2PerDof,
       dof + 1., chi2Probability);
   add(!fewLargeWeights, "one point carries %.3g %% of sigma and %.3g %% of its variance", 100. * largestShare,
       100. * largestVarianceShare);
   add(unstableGrid, "the grid had not settled (in its last iterations one point carried %.3g %% of the variance)",
       100. * adaptationVarianceShare);
   add(!weightsSettled, "the channel weights still moved by %.3g", weightChange);
   return d;
}

double IntegrationResult::WeightAboveShare(double share) const
{
   const double total = value * points;
   double above = 0.;
   for (std::size_t i = 0; i < largestWeights.size(); ++i) {
      above += largestWeights[i];
      if (above > share * total) return largestWeights[i];
   }
   // More of the integral lies above the smallest weight kept than the share.
   return largestWeights.empty() ? maxWeight : largestWeights.back();
}

struct Integrator::ChunkSums {
   double sum = 0., sum2 = 0., max = 0.;
   long long weighted = 0, nonFinite = 0; // points of non-zero weight, and of weights that are not finite
   std::vector<double> largest;  // while estimating: the chunk's largest weights
   std::vector<double> bins;     // while adapting: sum of w^2 per channel, dimension and bin
   std::vector<double> variance; // while adapting: sum of share x w^2 per channel
};

Integrator::Integrator(int dimension, std::uint64_t seed, int channels)
   : fDim(dimension), fSeed(seed), fChannels(std::max(channels, 1)),
     fEdges(std::size_t(fChannels) * dimension * (kBins + 1)), fFrozen(dimension, 0),
     fAlpha(fChannels, 1. / fChannels), fIndex(std::size_t(fChannels) * dimension * (kCells + 1))
{
   for (int c = 0; c < fChannels; ++c) {
      for (int d = 0; d < fDim; ++d)
         for (int i = 0; i <= kBins; ++i) fEdges[(std::size_t(c) * fDim + d) * (kBins + 1) + i] = double(i) / kBins;
      IndexBins(c);
   }
}

void Integrator::Freeze(int d)
{
   if (d >= 0 && d < fDim) fFrozen[d] = true;
}

std::seed_seq Integrator::Stream(std::uint64_t phase, std::uint64_t chunk, const Shard &shard) const
{
   // A seed sequence is made of 32-bit words: every 64-bit value goes in
   // whole, as two words, so that no two (seed, phase, chunk, shard) share a
   // sequence. The three-word form, of whole samples whose values all fit in
   // one word, keeps the streams of earlier samples.
   auto low = [](std::uint64_t v) { return std::uint32_t(v); };
   auto high = [](std::uint64_t v) { return std::uint32_t(v >> 32); };
   if (shard.Whole() && !high(fSeed) && !high(phase) && !high(chunk))
      return std::seed_seq{low(fSeed), low(phase), low(chunk)};
   const std::uint64_t k = shard.Whole() ? 0 : shard.k, m = shard.Whole() ? 0 : shard.m;
   return std::seed_seq{low(fSeed), high(fSeed), low(phase), high(phase), low(chunk),
                        high(chunk), low(k),     high(k),     low(m),      high(m)};
}

double Integrator::Map(int channel, const double *u, double *x, int *bins) const
{
   double jacobian = 1.;
   for (int d = 0; d < fDim; ++d) {
      double v = u[d] * kBins;
      int i = std::min(int(v), kBins - 1);
      const double *e = Edges(channel, d);
      double width = e[i + 1] - e[i];
      x[d] = e[i] + (v - i) * width;
      jacobian *= width * kBins;
      if (bins) bins[d] = i;
   }
   return jacobian;
}

int Integrator::PickChannel(double u) const
{
   double acc = 0.;
   for (int c = 0; c + 1 < fChannels; ++c)
      if (u < (acc += fAlpha[c])) return c;
   return fChannels - 1;
}

double Integrator::Draw(const double *u, int &channel, double *x, int *bins) const
{
   channel = fChannels > 1 ? PickChannel(u[0]) : 0;
   return Map(channel, u + (fChannels > 1 ? 1 : 0), x, bins);
}

double Integrator::Density(int channel, const double *x) const
{
   double density;
   Densities(channel, 1, x, fDim, &density);
   return density;
}

void Integrator::Densities(int channel, int n, const double *x, int stride, double *density) const
{
   // The Jacobians, dimension by dimension for all points, go to `density`
   // first; each point's product is taken in the order of the dimensions.
   std::fill(density, density + n, 1.);
   for (int d = 0; d < fDim; ++d) {
      if (fFrozen[d]) continue;
      const double *e = Edges(channel, d);
      const std::uint8_t *index = &fIndex[(std::size_t(channel) * fDim + d) * (kCells + 1)];
      for (int k = 0; k < n; ++k) {
         const double v = x[std::size_t(k) * stride + d];
         // The bins that cover v's cell of the index (mostly one, rarely
         // more than two), and among them v's bin: the last whose upper
         // edge is not above v. The first step is taken without a branch:
         // where a cell holds an edge, which side v is on is a coin toss
         // that a branch predictor loses.
         const int cell = std::clamp(int(v * kCells), 0, kCells - 1);
         const int last = index[cell + 1];
         int i = index[cell];
         i += int(i < last) & int(!(v < e[i + 1]));
         while (i < last && !(v < e[i + 1])) ++i;
         i = std::clamp(i, 0, kBins - 1);
         density[k] *= (e[i + 1] - e[i]) * kBins;
      }
   }
   for (int k = 0; k < n; ++k) density[k] = 1. / density[k];
}

void Integrator::IndexBins(int channel)
{
   for (int d = 0; d < fDim; ++d) {
      const double *e = Edges(channel, d);
      std::uint8_t *index = &fIndex[(std::size_t(channel) * fDim + d) * (kCells + 1)];
      // index[j]: the bin that holds the lower edge of cell j.
      for (int j = 0; j <= kCells; ++j) {
         const double at = double(j) / kCells;
         index[j] = std::uint8_t(std::clamp(int(std::upper_bound(e + 1, e + kBins, at) - e) - 1, 0, kBins - 1));
      }
   }
}

void Integrator::RunChunks(std::vector<ChunkIntegrand> &integrands, int threads, int iteration, const Shard &shard,
                           long long firstChunk, long long nchunks, int chunk, bool adapt,
                           std::vector<ChunkSums> &out) const
{
   out.assign(nchunks, ChunkSums());
   auto work = [&](int t) {
      std::vector<double> u(DrawDimension()), x(std::size_t(chunk) * fDim), jacobians(chunk), w(chunk);
      std::vector<double> shares(fChannels > 1 ? std::size_t(chunk) * fChannels : 0);
      std::vector<int> bins(std::size_t(chunk) * fDim), channels(chunk);
      for (long long c = t; c < nchunks; c += threads) {
         // A random stream of its own for every chunk of every iteration.
         std::seed_seq seq = Stream(iteration, firstChunk + c, shard);
         std::mt19937_64 rng(seq);
         std::uniform_real_distribution<double> uniform(0., 1.);
         ChunkSums &s = out[c];
         if (adapt) {
            s.bins.assign(std::size_t(fChannels) * fDim * kBins, 0.);
            s.variance.assign(fChannels, 0.);
         }
         for (int n = 0; n < chunk; ++n) {
            for (double &v : u) v = uniform(rng);
            jacobians[n] = Draw(u.data(), channels[n], &x[std::size_t(n) * fDim], &bins[std::size_t(n) * fDim]);
         }
         integrands[t]({chunk, x.data(), channels.data(), jacobians.data(), adapt}, w.data(), shares.data());
         for (int n = 0; n < chunk; ++n) {
            double fj = w[n];
            if (!std::isfinite(fj)) {
               fj = 0.;
               ++s.nonFinite;
            }
            s.weighted += fj != 0.;
            s.sum += fj;
            s.sum2 += fj * fj;
            s.max = std::max(s.max, fj);
            if (!adapt) {
               s.largest.push_back(fj);
               continue;
            }
            double *b = &s.bins[std::size_t(channels[n]) * fDim * kBins];
            for (int d = 0; d < fDim; ++d) b[d * kBins + bins[std::size_t(n) * fDim + d]] += fj * fj;
            for (int k = 0; k < fChannels && fChannels > 1; ++k)
               if (std::isfinite(shares[std::size_t(n) * fChannels + k]))
                  s.variance[k] += shares[std::size_t(n) * fChannels + k] * fj * fj;
         }
         KeepLargest(s.largest, kLargest);
      }
   };
   if (threads <= 1) {
      work(0);
      return;
   }
   std::vector<std::thread> pool;
   for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
   for (std::thread &th : pool) th.join();
}

// Moves the grid edges of one channel so that every bin carries the same
// share of the smoothed, damped importance (Lepage's refinement).
void Integrator::Refine(int channel, const std::vector<double> &binSums)
{
   const double alpha = 1.5;
   for (int d = 0; d < fDim; ++d) {
      if (fFrozen[d]) continue;
      const double *raw = &binSums[(std::size_t(channel) * fDim + d) * kBins];
      std::vector<double> smooth(kBins);
      smooth[0] = (raw[0] + raw[1]) / 2.;
      smooth[kBins - 1] = (raw[kBins - 2] + raw[kBins - 1]) / 2.;
      for (int i = 1; i < kBins - 1; ++i) smooth[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3.;
      double total = 0.;
      for (double v : smooth) total += v;
      if (!(total > 0.) || !std::isfinite(total)) continue; // nothing to go by, or squares that overflow
      std::vector<double> weight(kBins);
      double wsum = 0.;
      for (int i = 0; i < kBins; ++i) {
         double r = smooth[i] / total;
         weight[i] = r > 0. && r < 1. ? std::pow((r - 1.) / std::log(r), alpha) : (r >= 1. ? 1. : 0.);
         wsum += weight[i];
      }
      if (!(wsum > 0.)) continue;
      double *e = &fEdges[(std::size_t(channel) * fDim + d) * (kBins + 1)];
      std::vector<double> old(e, e + kBins + 1), next(kBins + 1);
      next[0] = 0.;
      next[kBins] = 1.;
      const double per = wsum / kBins;
      double acc = 0.;
      int i = 0;
      for (int k = 1; k < kBins; ++k) {
         double target = k * per;
         while (i < kBins && acc + weight[i] < target) acc += weight[i++];
         if (i >= kBins) {
            next[k] = 1.;
            continue;
         }
         double frac = weight[i] > 0. ? (target - acc) / weight[i] : 0.;
         next[k] = old[i] + frac * (old[i + 1] - old[i]);
      }
      std::copy(next.begin(), next.end(), e);
   }
}


double Integrator::AdaptWeights(const std::vector<double> &varianceSums, double points)
{
   // alpha_j grows with the square root of channel j's share of the
   // variance, W_j = <(g_j / g) w^2>; every channel keeps a floor, so that no
   // region that only it maps is lost.
   const double floor = 0.1 / fChannels;
   std::vector<double> next(fChannels);
   double total = 0.;
   for (int c = 0; c < fChannels; ++c) total += next[c] = fAlpha[c] * std::sqrt(std::max(varianceSums[c], 0.) / points);
   if (!(total > 0.) || !std::isfinite(total)) return 0.;
   double kept = 0.;
   for (double &a : next) kept += a = std::max(a / total, floor);
   double change = 0.;
   for (int c = 0; c < fChannels; ++c) {
      next[c] /= kept;
      change += std::fabs(next[c] - fAlpha[c]);
   }
   fAlpha = next;
   return change;
}

IntegrationResult Integrator::Integrate(std::vector<Integrand> &integrands, const IntegrationOptions &opt,
                                        const Progress &progress)
{
   std::vector<ChunkIntegrand> chunked;
   for (Integrand &f : integrands)
      chunked.push_back([this, &f](const ChunkPoints &c, double *w, double *) {
         for (int i = 0; i < c.n; ++i)
            w[i] = f(c.x + std::size_t(i) * fDim, c.adapting ? 0. : c.jacobians[i]) * c.jacobians[i];
      });
   return Integrate(chunked, opt, progress);
}

namespace {
// Running sums of weights.
struct Sums {
   double sum = 0., sum2 = 0.;
   double n = 0.;
   double Mean() const { return n > 0. ? sum / n : 0.; }
   double Error() const { return n > 0. ? std::sqrt(std::max(sum2 / n - Mean() * Mean(), 0.) / n) : 0.; }
};

// chi^2 of the group estimates about their combined mean, each with its
// own error; groups without spread carry no information and are left out.
double Chi2(const std::vector<Sums> &groups, double mean, int &dof)
{
   double chi2 = 0.;
   int used = 0;
   for (const Sums &g : groups) {
      const double e = g.Error();
      if (!(e > 0.)) continue;
      chi2 += (g.Mean() - mean) * (g.Mean() - mean) / (e * e);
      ++used;
   }
   dof = std::max(used - 1, 0);
   return dof > 0 ? chi2 : 0.;
}
} // namespace

IntegrationResult Integrator::Integrate(std::vector<ChunkIntegrand> &integrands, const IntegrationOptions &opt,
                                        const Progress &progress)
{
   auto start = std::chrono::steady_clock::now();
   const int threads = std::max(1, std::min(opt.threads, int(integrands.size())));
   std::vector<ChunkSums> sums;

   IntegrationResult r;
   Sums last, previous;
   int lateIterations = 0;
   for (int it = 0; it < opt.adaptIterations; ++it) {
      long long nchunks = std::max(1LL, opt.pointsPerAdaptation / opt.chunk);
      RunChunks(integrands, threads, it + 1, Shard(), 0, nchunks, opt.chunk, true, sums);
      std::vector<double> bins(std::size_t(fChannels) * fDim * kBins, 0.), variance(fChannels, 0.);
      Sums s;
      double itmax = 0.;
      for (const ChunkSums &c : sums) {
         itmax = std::max(itmax, c.max);
         r.nonFinite += c.nonFinite;
         s.sum += c.sum;
         s.sum2 += c.sum2;
         for (std::size_t k = 0; k < bins.size(); ++k) bins[k] += c.bins[k];
         for (int k = 0; k < fChannels; ++k) variance[k] += c.variance[k];
      }
      s.n = double(nchunks) * opt.chunk;
      if (progress) progress("adapting", (long long)s.n, s.Mean(), s.Error());
      previous = last;
      last = s;
      // In a settled grid no point dominates an iteration's variance.
      if (2 * it >= opt.adaptIterations && s.sum2 > 0.) {
         r.adaptationVarianceShare += itmax * itmax / s.sum2;
         ++lateIterations;
      }
      for (int c = 0; c < fChannels; ++c) {
         Refine(c, bins);
         IndexBins(c);
      }
      if (fChannels > 1) r.weightChange = AdaptWeights(variance, s.n);
   }
   // Consecutive iterations estimate the same integral: a difference of
   // more than five combined errors means the grid has not settled.
   auto disagree = [](const Sums &a, const Sums &b) {
      return a.n > 0. && b.n > 0. && std::fabs(a.Mean() - b.Mean()) > 5. * std::hypot(a.Error(), b.Error());
   };
   if (lateIterations) r.adaptationVarianceShare /= lateIterations;
   r.unstableGrid = disagree(last, previous) || r.adaptationVarianceShare > opt.maxPointVarianceShare;

   // Estimate with the frozen grid, batch by batch, until the target; the
   // chunks are also summed in groups, chunk k in group k mod the number of
   // groups: independent estimates whose consistency is a test of the
   // errors, with as many points each as the run allows.
   Sums total;
   std::vector<Sums> groups(std::max(opt.groups, 1));
   long long done = 0;
   const long long batchChunks = std::max(1LL, opt.pointsPerAdaptation / opt.chunk);
   for (;;) {
      // The last batch is cut to what the fixed count or the cap leaves, in
      // whole chunks.
      const long long limit = opt.fixedPoints > 0 ? opt.fixedPoints : opt.maxPoints;
      const long long nchunks = std::min(batchChunks, (limit - done * opt.chunk + opt.chunk - 1) / opt.chunk);
      if (nchunks <= 0) break;
      RunChunks(integrands, threads, 0, opt.shard, done, nchunks, opt.chunk, false, sums);
      for (long long c = 0; c < nchunks; ++c) {
         const ChunkSums &s = sums[c];
         total.sum += s.sum;
         total.sum2 += s.sum2;
         r.maxWeight = std::max(r.maxWeight, s.max);
         r.weighted += s.weighted;
         r.nonFinite += s.nonFinite;
         r.largestWeights.insert(r.largestWeights.end(), s.largest.begin(), s.largest.end());
         Sums &group = groups[(done + c) % groups.size()];
         group.sum += s.sum;
         group.sum2 += s.sum2;
         group.n += opt.chunk;
      }
      KeepLargest(r.largestWeights, 16 * kLargest);
      done += nchunks;
      total.n = double(done) * opt.chunk;
      r.points = (long long)total.n;
      r.value = total.Mean();
      r.error = total.Error();
      if (progress) progress("estimating", r.points, r.value, r.error);
      if (opt.fixedPoints > 0) {
         if (r.points >= opt.fixedPoints) break;
         continue;
      }
      r.precise = r.value != 0. && r.error <= opt.targetRelativeError * std::fabs(r.value);
      if ((r.precise && r.points >= opt.minPoints) || r.points >= opt.maxPoints) break;
   }
   r.unstableGrid = r.unstableGrid || disagree(last, total);
   const double chi2 = Chi2(groups, r.value, r.dof);
   r.chi2PerDof = r.dof > 0 ? chi2 / r.dof : 0.;
   // The exact upper tail of the chi^2 distribution of dof degrees of
   // freedom: the limit is the chance of a false alarm, whatever the groups.
   r.chi2Probability = r.dof > 0 ? TMath::Prob(chi2, r.dof) : 1.;
   r.largestShare = total.sum > 0. ? r.maxWeight / total.sum : 0.;
   r.largestVarianceShare = total.sum2 > 0. ? r.maxWeight * r.maxWeight / total.sum2 : 0.;
   r.overflow = r.nonFinite > 0 || !std::isfinite(total.sum2) || !std::isfinite(r.value) || !std::isfinite(r.error);
   r.chi2Consistent = r.chi2Probability >= opt.minChi2Probability;
   r.fewLargeWeights = r.largestShare <= opt.maxPointShare && r.largestVarianceShare <= opt.maxPointVarianceShare;
   r.weightsSettled = r.weightChange <= opt.maxWeightChange;
   r.consistent = r.Failure().empty() && r.chi2Consistent && r.fewLargeWeights && !r.unstableGrid && r.weightsSettled;
   r.converged = r.consistent && (opt.fixedPoints > 0 || r.precise);
   r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   return r;
}

} // namespace lcgen
