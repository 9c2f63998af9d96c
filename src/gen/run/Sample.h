#ifndef MIRELTA_GEN_SAMPLE_H
#define MIRELTA_GEN_SAMPLE_H
//*************************************************************************
//* lcgen::Sample
//*   A sample of events as mirelta-gen makes it: sigma estimated on the
//*   adapted grid (IntegrateSigma), then unweighted events by
//*   accept-reject against the margin times the weight above which the
//*   estimating points carry the truncation's share of sigma, or, weighted,
//*   the estimating points again, each with its own weight. Every event
//*   carries its weights for fully polarised beams (eLpR, eRpL, and eLpL,
//*   eRpR where the process has equal beam helicities) and the coefficient
//*   weights of the couplings asked for. The steps come in their order:
//*   Estimate, Describe, Generate.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gen/events/CouplingWeights.h"
#include "gen/files/EventWriters.h"
#include "gen/run/Sigma.h"
#include "gen/unweighting/EventGenerator.h"

namespace lcgen {

struct SampleSettings {
   SigmaSettings sigma;
   long long events = 10000;          // unweighted events; weighted: the points of sigma's estimate
   double margin = 1.2;               // wmax = margin x the largest weight of the estimate...
   double truncation = 1e-3;          // ... above which its points carry at most this share of sigma
   bool weighted = false;             // the points of sigma's estimate, each with its weight
   std::vector<std::string> eftWeights; // the couplings of the coefficient weights
   double crossingAngleMrad = 0.;     // the half-angle at which the beams cross
};

class Sample {
public:
   // Sees the replay that estimates the weights' cross sections: points
   // done, of all, and the running estimate of sigma [fb].
   using WeightProgress = std::function<void(long long done, long long points, double sigma)>;

   // `copies`: one object of `setup` per thread; `seed`: the integrator's.
   Sample(const Setup &setup, std::vector<std::unique_ptr<Process>> copies, std::uint64_t seed,
          const SampleSettings &settings);
   // The generator holds the grid: a sample stays where it was made.
   Sample(const Sample &) = delete;
   Sample &operator=(const Sample &) = delete;

   const Process &Front() const { return *fCopies[0]; }
   const Setup &GetSetup() const { return fSetup; }
   const SampleSettings &Settings() const { return fSettings; }

   // Adapts the grid and estimates sigma [fb].
   const IntegrationResult &Estimate(const Integrator::Progress &progress = nullptr);
   const IntegrationResult &Sigma() const { return fSigma; }
   // How sigma is estimated: the settings', on the sample's points if weighted.
   SigmaSettings Estimation() const;
   // Why there are no events to make after Estimate: no sigma, or none
   // above 0 ("" when there are).
   std::string NothingToGenerate() const;

   // What the event file says about the run, after Estimate; with
   // `weightSigmas` (always for weighted samples) the cross sections of the
   // named weights are estimated on sigma's points first.
   const RunInfo &Describe(const std::string &generator, const std::string &command, bool weightSigmas,
                           const WeightProgress &progress = nullptr);
   const RunInfo &Run() const { return fRun; }
   // The beam combinations (BeamCombination) of the run's weightNames.
   const std::vector<int> &Combinations() const { return fCombinations; }
   // The seconds that estimating the weights' cross sections took.
   double WeightSeconds() const { return fWeightSeconds; }
   // The accept-reject's settings (wmax among them), after Describe.
   const GenerationOptions &Generation() const { return fGeneration; }

   // The events, handed to `sink` in order, after Describe.
   GenerationResult Generate(const EventGenerator::Sink &sink, const EventGenerator::Progress &progress = nullptr);

private:
   Setup fSetup;
   std::vector<std::unique_ptr<Process>> fCopies;
   SampleSettings fSettings;
   Integrator fGrid;
   IntegrationResult fSigma;
   RunInfo fRun;
   std::vector<int> fCombinations; // the beam combinations of the named weights
   std::unique_ptr<CouplingWeights> fCouplingWeights;
   std::unique_ptr<EventGenerator> fGenerator;
   GenerationOptions fGeneration;
   double fWeightSeconds = 0.;

   void EstimateWeights(const WeightProgress &progress);
};

} // namespace lcgen

#endif
