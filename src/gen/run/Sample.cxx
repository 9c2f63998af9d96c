/*
 * Runs one event sample from cross section to events on state kept in the object. The constructor
 * builds the integration grid from the first process copy; Estimate adapts it and stores the
 * result in fSigma, from which Describe derives the run record, the generator and its options.
 * Generate then only reads those. Before Describe there is no generator to call, and before
 * Estimate no sigma to scale by, so the order is fixed.
 */
#include "gen/run/Sample.h"

#include <algorithm>

#include "gen/setup/ParameterFiles.h"
#include "gen/support/Formatting.h"

namespace lcgen {

// Needs at least one copy. The grid is built from fCopies[0], not from the parameter, which the
// move has emptied; this relies on fCopies being declared before fGrid.
Sample::Sample(const Setup &setup, std::vector<std::unique_ptr<Process>> copies, std::uint64_t seed,
               const SampleSettings &settings)
   : fSetup(setup), fCopies(std::move(copies)), fSettings(settings), fGrid(MakeIntegrator(*fCopies[0], seed))
{
}

SigmaSettings Sample::Estimation() const
{
   SigmaSettings sigma = fSettings.sigma;
   // A weighted sample replays the estimating points, so their number is fixed by the events asked
   // for and the precision target no longer applies.
   if (fSettings.weighted) sigma.points = fSettings.events;
   return sigma;
}

const IntegrationResult &Sample::Estimate(const Integrator::Progress &progress)
{
   fSigma = IntegrateSigma(fCopies, fGrid, Estimation(), progress);
   return fSigma;
}

std::string Sample::NothingToGenerate() const
{
   std::string failure = fSigma.Failure();
   // Written as a negated "greater than 0" so that a NaN sigma or weight also counts as nothing to
   // generate. A failure reported by the integration takes precedence.
   if (failure.empty() && !(fSigma.value > 0. && fSigma.maxWeight > 0.))
      failure = "sigma is " + Measured(fSigma.value, fSigma.error) + " fb";
   return failure;
}

const RunInfo &Sample::Describe(const std::string &generator, const std::string &command, bool weightSigmas,
                                const WeightProgress &progress)
{
   const Process &process = Front();
   RunInfo &run = fRun;
   run.process = process.Name();
   run.channel = process.Channel();
   run.diagramNote = process.DiagramNote();
   run.cuts = process.Cuts();
   run.sqrts = process.Sqrts();
   run.beamEnergy = process.Sqrts() / 2.;
   run.polE = fSetup.polE;
   run.polP = fSetup.polP;
   run.sigma = fSigma.value / 1000.; // fb -> pb
   run.error = fSigma.error / 1000.;
   run.events = fSettings.events;
   run.weightNames = {"eLpR", "eRpL"};
   if (process.HasEqualBeamHelicities()) run.weightNames.insert(run.weightNames.end(), {"eLpL", "eRpR"});
   // Translates the names to combination indices in the same order, so fCombinations[i] belongs to
   // weightNames[i]. The list is appended to, and must be filled before the coupling weights are
   // built from it below.
   for (const std::string &name : run.weightNames)
      for (int c = 0; c < kNumBeamCombinations; ++c)
         if (name == BeamCombinationName(c)) fCombinations.push_back(c);
   fCouplingWeights = std::make_unique<CouplingWeights>(fSettings.eftWeights, process.CouplingDegree(),
                                                        fCombinations, fSetup.couplings);
   if (!fSettings.eftWeights.empty()) run.couplingWeightNames = fCouplingWeights->Names();
   run.variables = process.Tree().VariableNames();
   run.parameters = ParameterRecord(process.Parameters());
   run.alpha = process.Parameters().Alpha();
   run.alphaS = process.Parameters().AlphaS();
   if (process.PicksChannels()) run.pickedChannels = int(process.Resonances().size());
   if (process.Beams().Any()) run.variables.push_back("sqrt(s_hat)");
   run.beams = process.Beams().Describe();
   run.energySpread = std::max(fSetup.beams.energySpread[0], fSetup.beams.energySpread[1]);
   run.beamExcess = process.Beams().MaxBeamExcess();
   run.crossingAngleMrad = fSettings.crossingAngleMrad;
   run.generator = generator;
   run.command = command;

   std::vector<Process *> processes;
   for (auto &p : fCopies) processes.push_back(p.get());
   // The generator gets plain pointers; fCopies keeps ownership. Both it and the grid are declared
   // before fGenerator and so outlive it.
   fGenerator = std::make_unique<EventGenerator>(processes, fGrid);
   GenerationOptions &go = fGeneration;
   go.events = fSettings.events;
   // With a margin of 1.2 and a weight of 50 from the estimate, the accept-reject maximum is 60.
   go.maxWeight = fSettings.margin * fSigma.WeightAboveShare(fSettings.truncation);
   // Each unweighted event stands for an equal part of sigma: 200 fb is 0.2 pb, which over 10000
   // events gives 2e-5 pb.
   go.eventWeight = run.sigma / fSettings.events;
   go.weightScale = 1. / (1000. * double(fSigma.points)); // fb -> pb, and the mean over the points
   go.shard = fSettings.sigma.shard;
   go.threads = fSettings.sigma.threads;
   if (!fSettings.eftWeights.empty()) go.couplingWeights = fCouplingWeights.get();
   if (weightSigmas || fSettings.weighted) EstimateWeights(progress);
   return fRun;
}

// The cross section of every named weight on the points of sigma's
// estimate, and the largest event weight.
void Sample::EstimateWeights(const WeightProgress &progress)
{
   const long long points = fSigma.points;
   WeightIntegrals integrals(fCombinations, fRun.couplingWeightNames.size(), points);
   double largest = 0., sum = 0.;
   auto add = [&](const EventRecord &e) {
      integrals.Add(e);
      largest = std::max(largest, e.weight);
      sum += e.weight;
      return true;
   };
   auto report = [&](long long, long long n) {
      // The sum holds weights in pb already divided by all points, so it is scaled up by points /
      // n. With 0.05 pb after 1000 of 4000 points this reports 1000 * 0.05 * 4 = 200 fb. No points
      // done gives 0 instead of a division by zero.
      if (progress) progress(n, points, n > 0 ? 1000. * sum * double(points) / double(n) : 0.);
   };
   const GenerationResult r = fGenerator->Replay(fGeneration, points, add, report);
   for (std::size_t w = 0; w < integrals.Size(); ++w) {
      fRun.weightSigmas.push_back(integrals.Sigma(w));
      fRun.weightErrors.push_back(integrals.Error(w));
   }
   fRun.maxWeight = largest;
   fWeightSeconds = r.seconds;
   if (fSettings.weighted) {
      fRun.weighted = true;
      fRun.points = fSigma.points;
      // Replaces the requested number that Describe entered with the number the replay delivered.
      fRun.events = r.events;
   }
}

GenerationResult Sample::Generate(const EventGenerator::Sink &sink, const EventGenerator::Progress &progress)
{
   return fSettings.weighted ? fGenerator->Replay(fGeneration, fSigma.points, sink, progress)
                             : fGenerator->Generate(fGeneration, sink, progress);
}

} // namespace lcgen
