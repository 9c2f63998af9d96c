#include "gen/unweighting/EventGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

namespace lcgen {

namespace {
// Phase tag of the generation's random streams, apart from the integrator's
// adaptation (1, 2, ...) and estimation (0).
const std::uint64_t kGenerationPhase = 1000;
// ... and of the angles of the ISR photons, a stream of their own, so that
// the points and events are those of collinear ISR.
const std::uint64_t kPhotonAnglePhase = 1001;
const long long kGiveUpPoints = 100000000;
// The integrator's estimate, whose points a weighted sample replays, and
// the replay's own stream of helicity picks and photon angles.
const std::uint64_t kEstimatePhase = 0;
const std::uint64_t kReplayPhase = 1002;
// The colour flows of the events of several flows, streams of their own in
// the generation and in the replay, so that the points and all else are
// those of a process of one flow.
const std::uint64_t kColourFlowPhase = 1003;
const std::uint64_t kReplayColourFlowPhase = 1004;

// The chunk's stream of a phase, if it is wanted.
std::optional<std::mt19937_64> OptionalStream(bool wanted, const Integrator &grid, std::uint64_t phase,
                                              long long index, const Shard &shard)
{
   std::optional<std::mt19937_64> rng;
   if (wanted) {
      std::seed_seq seq = grid.Stream(phase, std::uint64_t(index), shard);
      rng.emplace(seq);
   }
   return rng;
}
} // namespace

void GenerationTally::Add(const GenerationTally &t)
{
   points += t.points;
   overweight += t.overweight;
   repeated += t.repeated;
   sum += t.sum;
   excess += t.excess;
   truncated += t.truncated;
}

WeightIntegrals::WeightIntegrals(const std::vector<int> &combinations, std::size_t couplings, long long points)
   : fCombinations(combinations), fSum(combinations.size() + couplings), fSum2(fSum.size()), fPoints(double(points))
{
}

void WeightIntegrals::Add(const EventRecord &e)
{
   auto add = [this](std::size_t w, double value) {
      fSum[w] += value;
      fSum2[w] += value * value;
   };
   for (std::size_t c = 0; c < fCombinations.size(); ++c) add(c, e.beamWeights[fCombinations[c]]);
   for (std::size_t k = fCombinations.size(); k < fSum.size(); ++k) {
      const std::size_t w = k - fCombinations.size();
      add(k, w < e.couplingWeights.size() ? e.couplingWeights[w] : 0.);
   }
}

double WeightIntegrals::Error(std::size_t w) const
{
   // Each point's estimate is points x its weight, and the sum their mean.
   return fPoints > 0. ? std::sqrt(std::max(fPoints * fSum2[w] - fSum[w] * fSum[w], 0.) / fPoints) : 0.;
}

// The events one chunk keeps, each with the tally of the chunk's points up
// to and including it, and the tally of the whole chunk.
struct EventGenerator::Chunk {
   std::vector<EventRecord> events;
   std::vector<GenerationTally> upTo;
   GenerationTally all;

   // Emptied for the next chunk of points.
   void Clear()
   {
      events.clear();
      upTo.clear();
      all = GenerationTally();
   }
};

namespace {
// What the event of a point is made of: the variables of the tree, the
// momenta and the helicity terms of the matrix element.
struct PointParts {
   explicit PointParts(const Process &process)
      : variables(process.Tree().NumVariables()), p(std::max(6, process.NumParticles()))
   {
   }
   std::vector<double> variables;
   std::vector<TLorentzVector> p;
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
};
} // namespace

EventGenerator::EventGenerator(const std::vector<Process *> &processes, const Integrator &grid)
   : fProcesses(processes), fGrid(grid)
{
}

void EventGenerator::RunChunk(Process &process, const GenerationOptions &o, long long index, Chunk &out) const
{
   std::seed_seq seq = fGrid.Stream(kGenerationPhase, std::uint64_t(index), o.shard);
   std::mt19937_64 rng(seq);
   std::uniform_real_distribution<double> uniform(0., 1.);
   const bool angles = process.Beams().IsrPt();
   std::optional<std::mt19937_64> angleRng = OptionalStream(angles, fGrid, kPhotonAnglePhase, index, o.shard);
   std::optional<std::mt19937_64> colourRng =
      OptionalStream(process.NumColourFlows() > 1, fGrid, kColourFlowPhase, index, o.shard);
   double photonAngles[4];
   // The chunk's points and their accept-reject numbers, then their weights
   // in one batch; the events of the kept points are made one by one.
   const int n = o.chunk, dim = fGrid.Dimension();
   std::vector<double> u(fGrid.DrawDimension()), x(std::size_t(n) * dim), jacobians(n), accept(n), pick(n), w(n);
   std::vector<double> shares(std::size_t(n) * fGrid.Channels());
   std::vector<int> channels(n);
   for (int i = 0; i < n; ++i) {
      for (double &v : u) v = uniform(rng);
      jacobians[i] = fGrid.Draw(u.data(), channels[i], &x[std::size_t(i) * dim]);
      accept[i] = uniform(rng);
      pick[i] = uniform(rng);
   }
   process.ChunkWeights({n, x.data(), channels.data(), jacobians.data(), false}, fGrid, w.data(), shares.data());
   PointParts point(process);
   out.Clear();
   for (int i = 0; i < n; ++i) {
      if (!std::isfinite(w[i]) || w[i] < 0.) w[i] = 0.;
      GenerationTally &t = out.all;
      ++t.points;
      t.sum += w[i];
      if (w[i] > o.maxWeight) {
         ++t.overweight;
         t.excess += w[i] - o.maxWeight;
      }
      const long long copies = Copies(w[i], o.maxWeight, accept[i], t);
      if (copies == 0) continue;
      process.ChannelWeight(channels[i], &x[std::size_t(i) * dim], jacobians[i], fGrid, point.p.data(),
                            point.variables.data(), &point.terms);
      out.events.emplace_back();
      if (angles)
         for (double &a : photonAngles) a = uniform(*angleRng);
      const double colourPick = colourRng ? uniform(*colourRng) : 0.;
      Fill(process, o, point.p.data(), point.variables, point.terms, pick[i], angles ? photonAngles : nullptr,
           colourPick, o.eventWeight, out.events.back());
      out.upTo.push_back(t);
      for (long long k = 1; k < copies; ++k) {
         ++t.repeated;
         out.events.push_back(out.events.back());
         out.upTo.push_back(t);
      }
   }
}

long long EventGenerator::Copies(double w, double wmax, double accept, GenerationTally &t)
{
   // A point below wmax is kept with the probability w / wmax; one above it
   // gives r = w / wmax events on average: floor(r), and one more with the
   // probability r - floor(r). The sample stays unbiased at any wmax.
   if (!(w > wmax)) return w > accept * wmax ? 1 : 0;
   const double r = std::min(w / wmax, double(kMaxCopies));
   const long long copies = (long long)r + (accept < r - std::floor(r) ? 1 : 0);
   if (w > kMaxCopies * wmax) t.truncated += w - kMaxCopies * wmax;
   return copies;
}

void EventGenerator::Fill(Process &process, const GenerationOptions &o, const TLorentzVector *p,
                          const std::vector<double> &variables, const std::vector<lcme::LCMEBase::HelicityTerm> &terms,
                          double pick, const double *photonAngles, double colourPick, double weight,
                          EventRecord &e) const
{
   const lcme::LCMEBase::HelicityTerm &term = PickTerm(terms, pick);
   const ColourSinglets singlets = process.PickColourFlow(term.fHel, colourPick);
   FillRecord(process, p, term, e, photonAngles, &singlets);
   SetWeights(weight, terms, e);
   if (o.couplingWeights) o.couplingWeights->Compute(process, weight, terms, e.couplingWeights);
   e.variables = variables;
   if (process.Beams().Any()) e.variables.push_back(process.SqrtsHat());
}

void EventGenerator::ReplayChunk(Process &process, const GenerationOptions &o, long long index, Chunk &out) const
{
   // The points exactly as the estimate drew them: its stream, and only
   // the numbers of Draw() from it; the helicity term and the photons'
   // angles of each come from a stream of the replay's own.
   std::seed_seq seq = fGrid.Stream(kEstimatePhase, std::uint64_t(index), o.shard);
   std::seed_seq ownSeq = fGrid.Stream(kReplayPhase, std::uint64_t(index), o.shard);
   std::mt19937_64 rng(seq), own(ownSeq);
   std::uniform_real_distribution<double> uniform(0., 1.);
   const bool angles = process.Beams().IsrPt();
   std::optional<std::mt19937_64> colourRng =
      OptionalStream(process.NumColourFlows() > 1, fGrid, kReplayColourFlowPhase, index, o.shard);
   double photonAngles[4];
   std::vector<double> u(fGrid.DrawDimension()), x(fGrid.Dimension());
   PointParts point(process);
   out.Clear();
   for (int i = 0; i < o.chunk; ++i) {
      for (double &v : u) v = uniform(rng);
      int channel = 0;
      const double jacobian = fGrid.Draw(u.data(), channel, x.data());
      double w = process.ChannelWeight(channel, x.data(), jacobian, fGrid, point.p.data(), point.variables.data(),
                                    &point.terms);
      const double pick = uniform(own);
      if (angles)
         for (double &a : photonAngles) a = uniform(own);
      const double colourPick = colourRng ? uniform(*colourRng) : 0.;
      if (!std::isfinite(w) || w < 0.) w = 0.;
      ++out.all.points;
      out.all.sum += w;
      if (!(w > 0.)) continue;
      out.events.emplace_back();
      Fill(process, o, point.p.data(), point.variables, point.terms, pick, angles ? photonAngles : nullptr, colourPick,
           w * o.weightScale, out.events.back());
      out.upTo.push_back(out.all);
   }
}

namespace {
// work(t) for t = 0 ... threads - 1, each on a thread of its own (one: here).
template <typename Work>
void OnThreads(int threads, Work &work)
{
   if (threads == 1) {
      work(0);
      return;
   }
   std::vector<std::thread> pool;
   for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
   for (std::thread &th : pool) th.join();
}
} // namespace

GenerationResult EventGenerator::Replay(const GenerationOptions &o, long long points, const Sink &sink,
                                        const Progress &progress)
{
   auto start = std::chrono::steady_clock::now();
   GenerationResult r;
   const int threads = std::max(1, std::min(o.threads, int(fProcesses.size())));
   const long long total = points / o.chunk;
   std::vector<Chunk> chunks(std::max(o.chunksPerBatch, threads));
   bool taken = true;
   for (long long next = 0; next < total && taken; next += (long long)chunks.size()) {
      const int batch = int(std::min((long long)chunks.size(), total - next));
      auto work = [&](int t) {
         for (int c = t; c < batch; c += threads) ReplayChunk(*fProcesses[t], o, next + c, chunks[c]);
      };
      OnThreads(threads, work);
      for (int c = 0; c < batch && taken; ++c) {
         long long n = 0;
         while (n < (long long)chunks[c].events.size() && (taken = sink(chunks[c].events[n]))) ++n;
         r.events += n;
         if (taken) r.tally.Add(chunks[c].all);
         else if (n > 0) r.tally.Add(chunks[c].upTo[n - 1]);
      }
      if (progress) progress(r.events, r.tally.points);
   }
   r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   return r;
}

GenerationResult EventGenerator::Generate(const GenerationOptions &o, const Sink &sink, const Progress &progress)
{
   auto start = std::chrono::steady_clock::now();
   GenerationResult r;
   if (!(o.maxWeight > 0.)) return r;
   const int threads = std::max(1, std::min(o.threads, int(fProcesses.size())));
   const int batch = std::max(o.chunksPerBatch, threads);
   std::vector<Chunk> chunks(batch);
   long long next = 0;
   while (r.events < o.events) {
      auto work = [&](int t) {
         for (int c = t; c < batch; c += threads) RunChunk(*fProcesses[t], o, next + c, chunks[c]);
      };
      OnThreads(threads, work);
      bool taken = true;
      for (const Chunk &c : chunks) {
         const long long wanted = std::min(o.events - r.events, (long long)c.events.size());
         long long n = 0;
         while (n < wanted && (taken = sink(c.events[n]))) ++n;
         r.events += n;
         if (n == (long long)c.events.size())
            r.tally.Add(c.all);
         else if (n > 0)
            r.tally.Add(c.upTo[n - 1]);
         if (!taken || r.events == o.events) break;
      }
      if (!taken) break;
      next += batch;
      if (progress) progress(r.events, r.tally.points);
      // A sample that keeps nothing in 10^8 points is not going to finish.
      if (r.events == 0 && next * o.chunk >= kGiveUpPoints) break;
   }
   r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   return r;
}

} // namespace lcgen
