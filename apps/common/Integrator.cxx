/*
 * Both Integrate overloads end in one routine with two phases. Adaptation passes send chunks of
 * points through RunChunks, add up their squared weights per bin and let Refine move the grid
 * edges. Then the grid stays frozen while batches of chunks accumulate into a single estimate
 * until a stopping rule holds. After construction fEdges changes only in Refine, between RunChunks
 * calls, so the worker threads read it through Map without locking. A second Integrate call on the
 * same object starts from the grid the first one left.
 */
#include "Integrator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace xsec {

struct Integrator::ChunkSums {
   double sum = 0., sum2 = 0., max = 0.;
   std::vector<double> bins; // sum of (f J)^2 per dimension and bin, while adapting
};

// Starts every dimension with equal bins, for which Map returns x = u with Jacobian 1, up to
// rounding.
Integrator::Integrator(int dimension, std::uint64_t seed) : fDim(dimension), fSeed(seed), fEdges(dimension * (kBins + 1))
{
   for (int d = 0; d < fDim; ++d)
      for (int i = 0; i <= kBins; ++i) fEdges[d * (kBins + 1) + i] = double(i) / kBins;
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
   // {0, 0} and shard 1 of 1 both become zeros here, so the two spellings of the whole sample also
   // agree in the ten-word form.
   const std::uint64_t k = shard.Whole() ? 0 : shard.k, m = shard.Whole() ? 0 : shard.m;
   return std::seed_seq{low(fSeed), high(fSeed), low(phase), high(phase), low(chunk),
                        high(chunk), low(k),     high(k),     low(m),      high(m)};
}

// The integer part of u * kBins picks the bin and the fraction is the position inside it. With u =
// 0.37, v = 18.5 lands halfway across bin 18; if that bin is 0.01 wide, it contributes 0.01 * 50 =
// 0.5 to the Jacobian.
double Integrator::Map(const double *u, double *x, int *bins) const
{
   double jacobian = 1.;
   for (int d = 0; d < fDim; ++d) {
      double v = u[d] * kBins;
      // For u = 1 the index would be kBins, one past the last bin; the cap makes x the upper edge
      // instead.
      int i = std::min(int(v), kBins - 1);
      const double *e = &fEdges[d * (kBins + 1)];
      double width = e[i + 1] - e[i];
      x[d] = e[i] + (v - i) * width;
      jacobian *= width * kBins;
      if (bins) bins[d] = i;
   }
   return jacobian;
}

void Integrator::RunChunks(std::vector<ChunkIntegrand> &integrands, int threads, int iteration, const Shard &shard,
                           long long firstChunk, long long nchunks, int chunk, bool adapt,
                           std::vector<ChunkSums> &out) const
{
   out.assign(nchunks, ChunkSums());
   auto work = [&](int t) {
      std::vector<double> u(fDim), x(std::size_t(chunk) * fDim), jacobians(chunk), given(chunk, 0.), f(chunk);
      std::vector<int> bins(std::size_t(chunk) * fDim);
      // Chunks are dealt out by stride: with 3 threads and 8 chunks, thread 1 takes 1, 4 and 7.
      // Each chunk writes only its own out[c], so no lock is needed, and `integrands` must hold at
      // least `threads` entries.
      for (long long c = t; c < nchunks; c += threads) {
         // A random stream of its own for every chunk of every iteration.
         std::seed_seq seq = Stream(iteration, firstChunk + c, shard);
         std::mt19937_64 rng(seq);
         std::uniform_real_distribution<double> uniform(0., 1.);
         ChunkSums &s = out[c];
         if (adapt) s.bins.assign(fDim * kBins, 0.);
         for (int n = 0; n < chunk; ++n) {
            for (double &v : u) v = uniform(rng);
            jacobians[n] = Map(u.data(), &x[std::size_t(n) * fDim], &bins[std::size_t(n) * fDim]);
         }
         integrands[t](chunk, x.data(), adapt ? given.data() : jacobians.data(), f.data());
         for (int n = 0; n < chunk; ++n) {
            double fj = f[n] * jacobians[n];
            // One NaN or infinity would spoil every later sum. The point counts as zero but stays
            // in the number of points the mean is divided by.
            if (!std::isfinite(fj)) fj = 0.;
            s.sum += fj;
            s.sum2 += fj * fj;
            s.max = std::max(s.max, fj);
            if (adapt)
               for (int d = 0; d < fDim; ++d) s.bins[d * kBins + bins[std::size_t(n) * fDim + d]] += fj * fj;
         }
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

// Moves the grid edges so that every bin carries the same share of the
// smoothed, damped importance (Lepage's refinement).
void Integrator::Refine(const std::vector<double> &binSums)
{
   const double alpha = 1.5;
   for (int d = 0; d < fDim; ++d) {
      const double *raw = &binSums[d * kBins];
      std::vector<double> smooth(kBins);
      smooth[0] = (raw[0] + raw[1]) / 2.;
      smooth[kBins - 1] = (raw[kBins - 2] + raw[kBins - 1]) / 2.;
      for (int i = 1; i < kBins - 1; ++i) smooth[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3.;
      double total = 0.;
      for (double v : smooth) total += v;
      // A dimension without any signal keeps its present edges; the negated test also catches NaN.
      if (!(total > 0.)) continue;
      std::vector<double> weight(kBins);
      double wsum = 0.;
      for (int i = 0; i < kBins; ++i) {
         double r = smooth[i] / total;
         // The damping compresses the contrast between bins: shares of 0.5 and 0.02, a ratio of
         // 25, become about 0.61 and 0.125, a ratio near 5. Shares of 0 and 1 are handled apart
         // because the formula is undefined there.
         weight[i] = r > 0. && r < 1. ? std::pow((r - 1.) / std::log(r), alpha) : (r >= 1. ? 1. : 0.);
         wsum += weight[i];
      }
      if (!(wsum > 0.)) continue;
      double *e = &fEdges[d * (kBins + 1)];
      std::vector<double> old(e, e + kBins + 1), next(kBins + 1);
      next[0] = 0.;
      next[kBins] = 1.;
      const double per = wsum / kBins;
      double acc = 0.;
      int i = 0;
      // Targets only grow, so i and acc carry over and one pass over the old bins suffices. If per
      // = 2 and weight[0] = 4, the first new edge falls halfway through old bin 0 and the second
      // on its upper edge.
      for (int k = 1; k < kBins; ++k) {
         double target = k * per;
         while (i < kBins && acc + weight[i] < target) acc += weight[i++];
         // Rounding in acc can leave the last targets just beyond the total weight; such edges go
         // to the upper limit.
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

IntegrationResult Integrator::Integrate(std::vector<Integrand> &integrands, const IntegrationOptions &opt,
                                        const Progress &progress)
{
   std::vector<ChunkIntegrand> chunked;
   // The wrappers hold references to the caller's functions, which is enough because the call
   // below finishes before this one returns. Order is kept, so each integrand still belongs to one
   // thread.
   for (Integrand &f : integrands)
      chunked.push_back([this, &f](int n, const double *x, const double *jacobians, double *out) {
         for (int i = 0; i < n; ++i) out[i] = f(x + std::size_t(i) * fDim, jacobians[i]);
      });
   return Integrate(chunked, opt, progress);
}

IntegrationResult Integrator::Integrate(std::vector<ChunkIntegrand> &integrands, const IntegrationOptions &opt,
                                        const Progress &progress)
{
   auto start = std::chrono::steady_clock::now();
   // Threads are capped at the number of integrands. At least one integrand is required, since
   // worker 0 always runs.
   const int threads = std::max(1, std::min(opt.threads, int(integrands.size())));
   std::vector<ChunkSums> sums;

   IntegrationResult r;
   // A negative lastError means there is no earlier iteration to compare with, so a single
   // adaptation pass never sets unstableGrid.
   double lastMean = 0., lastError = -1.;
   for (int it = 0; it < opt.adaptIterations; ++it) {
      long long nchunks = std::max(1LL, opt.pointsPerAdaptation / opt.chunk);
      // Phases start at 1 because 0 belongs to the estimate. The default Shard gives all shards of
      // a seed the same adaptation points, hence the same grid.
      RunChunks(integrands, threads, it + 1, Shard(), 0, nchunks, opt.chunk, true, sums);
      std::vector<double> bins(fDim * kBins, 0.);
      double sum = 0., sum2 = 0.;
      for (const ChunkSums &s : sums) {
         sum += s.sum;
         sum2 += s.sum2;
         for (int k = 0; k < fDim * kBins; ++k) bins[k] += s.bins[k];
      }
      double n = double(nchunks) * opt.chunk, mean = sum / n;
      // Rounding can make the variance of a nearly constant integrand slightly negative, which the
      // square root must not see.
      double error = std::sqrt(std::max(sum2 / n - mean * mean, 0.) / n);
      if (progress) progress("adapting", (long long)n, mean, error);
      // Consecutive iterations estimate the same integral: a difference of
      // more than five combined errors means the grid has not settled.
      if (it == opt.adaptIterations - 1 && lastError >= 0.)
         r.unstableGrid = std::fabs(mean - lastMean) > 5. * std::hypot(error, lastError);
      lastMean = mean;
      lastError = error;
      Refine(bins);
   }

   // Estimate with the frozen grid, batch by batch, until the target.
   double sum = 0., sum2 = 0.;
   long long done = 0;
   const long long batchChunks = std::max(1LL, opt.pointsPerAdaptation / opt.chunk);
   for (;;) {
      // The last batch is cut to what the fixed count or the cap leaves, in
      // whole chunks.
      const long long limit = opt.fixedPoints > 0 ? opt.fixedPoints : opt.maxPoints;
      // Division rounds up: with a limit of 100500, chunks of 1000 and 100 already done, one more
      // chunk runs and the total is 101000.
      const long long nchunks = std::min(batchChunks, (limit - done * opt.chunk + opt.chunk - 1) / opt.chunk);
      if (nchunks <= 0) break;
      // Passing `done` as the first chunk continues the stream numbering, so no batch repeats the
      // points of another.
      RunChunks(integrands, threads, 0, opt.shard, done, nchunks, opt.chunk, false, sums);
      for (const ChunkSums &s : sums) {
         sum += s.sum;
         sum2 += s.sum2;
         r.maxWeight = std::max(r.maxWeight, s.max);
      }
      done += nchunks;
      double n = double(done) * opt.chunk, mean = sum / n;
      r.points = (long long)n;
      r.value = mean;
      r.error = std::sqrt(std::max(sum2 / n - mean * mean, 0.) / n);
      if (progress) progress("estimating", r.points, r.value, r.error);
      if (opt.fixedPoints > 0) {
         if (r.points >= opt.fixedPoints) break;
         continue;
      }
      // A zero mean is never taken as precise: if every point so far gave zero, the error is zero
      // too and would pass the test.
      bool precise = r.value != 0. && r.error <= opt.targetRelativeError * std::fabs(r.value);
      r.converged = precise;
      if ((precise && r.points >= opt.minPoints) || r.points >= opt.maxPoints) break;
   }
   r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   return r;
}

} // namespace xsec
