#ifndef MIRELTA_GEN_EVENTGENERATOR_H
#define MIRELTA_GEN_EVENTGENERATOR_H
//*************************************************************************
//* lcgen::EventGenerator
//*   Unweighted events by accept-reject on the adapted grid of the
//*   integrator: a point of weight w (dsigma x Jacobians, fb) is kept with
//*   probability w / wmax. The points come in chunks with random streams of
//*   their own, and the kept events are handed on in chunk order, so that
//*   the sample depends on the seed and the stream only, not on the number
//*   of threads.
//*
//*   A point whose weight w exceeds wmax gives w / wmax events on
//*   average, copies of one event (floor(w / wmax), and one more with the
//*   probability of the fraction), so that the sample is unbiased whatever
//*   wmax; how many points there were, the share of sigma above wmax they
//*   carried and the number of repeated events are reported. Only a point
//*   above kMaxCopies x wmax is truncated there, and its excess reported.
//*
//*   Replay() gives the points of the integrator's estimate again, each
//*   with its own weight: a weighted sample, and the integrals of the named
//*   weights (WeightIntegrals) on the points that estimated sigma.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <vector>

#include "gen/events/CouplingWeights.h"
#include "gen/events/EventRecord.h"
#include "gen/integration/Integrator.h"
#include "gen/setup/Processes.h"

namespace lcgen {

struct GenerationOptions {
   long long events = 0;     // how many unweighted events
   double maxWeight = 0.;    // wmax of the accept-reject [fb]
   double eventWeight = 0.;  // the weight every event carries [pb]
   Shard shard;              // the random streams of this shard
   int threads = 1;
   int chunk = 1000;         // points per chunk and random stream
   int chunksPerBatch = 64;  // chunks run between two hand-overs
   const CouplingWeights *couplingWeights = nullptr; // the coefficients each event carries, if any
   double weightScale = 0.;  // Replay: an event's weight [pb] per fb of its point's weight
};

// Counts over the points up to the last event kept.
struct GenerationTally {
   long long points = 0;     // points tried
   long long overweight = 0; // points with w > wmax
   long long repeated = 0;   // events that repeat the event of an overweight point
   double sum = 0.;          // sum of w over the points [fb]
   double excess = 0.;       // sum of (w - wmax) over the overweight points [fb]
   double truncated = 0.;    // sum of (w - kMaxCopies x wmax) over the points above that [fb]

   void Add(const GenerationTally &t);
};

struct GenerationResult {
   long long events = 0;
   GenerationTally tally;
   double seconds = 0.;

   double Efficiency() const { return tally.points ? double(events) / tally.points : 0.; }
   // The share of the sampled sigma above wmax, which the repeats carry.
   double OverweightShare() const { return tally.sum > 0. ? tally.excess / tally.sum : 0.; }
   // The share of the sampled sigma lost to truncation at kMaxCopies x wmax.
   double TruncatedShare() const { return tally.sum > 0. ? tally.truncated / tally.sum : 0.; }
};

// The cross sections of an event's named weights, its beam combinations
// and then its coupling coefficients, estimated as sigma is: the sum of
// each weight over the replayed points, and the error of that sum.
class WeightIntegrals {
public:
   WeightIntegrals(const std::vector<int> &combinations, std::size_t couplings, long long points);
   void Add(const EventRecord &e);
   std::size_t Size() const { return fSum.size(); }
   double Sigma(std::size_t w) const { return fSum[w]; }
   double Error(std::size_t w) const;

private:
   std::vector<int> fCombinations;
   std::vector<double> fSum, fSum2; // of the weights [pb] and of their squares
   double fPoints;
};

class EventGenerator {
public:
   // Takes an event; false stops the generation (the file takes no more).
   using Sink = std::function<bool(const EventRecord &)>;
   using Progress = std::function<void(long long events, long long points)>;

   // One process object per thread (not owned), all of the same set-up; the
   // grid is the one adapted for this set-up.
   EventGenerator(const std::vector<Process *> &processes, const Integrator &grid);

   // Generates options.events events, handing each to `sink` in order; fewer
   // only if the sink refused one or 10^8 points kept no event.
   GenerationResult Generate(const GenerationOptions &options, const Sink &sink, const Progress &progress = nullptr);

   // The weighted events of the integrator's estimate: its first `points`
   // points (whole chunks of options.chunk) as it drew them, each of weight
   // w > 0 an event of weight w x options.weightScale, in order; the points
   // of zero weight are counted, not handed on. With weightScale = 1 / (1000
   // points), the weights sum to the estimate of sigma [pb], and each named
   // weight to the estimate of its own cross section. options.events,
   // maxWeight and eventWeight are not used.
   GenerationResult Replay(const GenerationOptions &options, long long points, const Sink &sink,
                           const Progress &progress = nullptr);

   // The most events one point gives.
   static constexpr long long kMaxCopies = 1000;

private:
   struct Chunk;
   // The number of events of a point of weight w, from its accept-reject
   // number; adds what is truncated to t.
   static long long Copies(double w, double wmax, double accept, GenerationTally &t);
   void RunChunk(Process &process, const GenerationOptions &options, long long index, Chunk &out) const;
   void ReplayChunk(Process &process, const GenerationOptions &options, long long index, Chunk &out) const;
   // The event of the point whose momenta p, variables and helicity terms
   // ChannelWeight() gave, in the term at the fraction `pick` of the sum
   // and the colour flow at `colourPick` of that term's flows, with weight
   // `weight` [pb] and its beam and coupling weights.
   void Fill(Process &process, const GenerationOptions &options, const TLorentzVector *p,
             const std::vector<double> &variables, const std::vector<lcme::LCMEBase::HelicityTerm> &terms,
             double pick, const double *photonAngles, double colourPick, double weight, EventRecord &e) const;

   std::vector<Process *> fProcesses;
   const Integrator &fGrid;
};

} // namespace lcgen

#endif
