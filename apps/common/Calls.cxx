/*
 * Runs a cross section or an event generation inside the calling process and returns the outcome
 * as a struct. The words are laid out as an argv and read by a CommandLine in its reporting mode,
 * which throws instead of exiting; Guarded turns that, and standard exceptions, into a status and
 * a message. Generation goes through RunSample, which estimates sigma first, then describes the
 * weights, then sends the events either to a file writer or to a Collector that fills the result.
 */
#include "Calls.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>

#include "ProgramOptions.h"
#include "ProgressLine.h"
#include "gen/files/EventWriters.h"
#include "gen/files/OutputFiles.h"
#include "gen/run/Sample.h"
#include "gen/run/Sigma.h"
#include "gen/support/Silence.h"
#include "TROOT.h"

namespace lcgen {

namespace {

const char *kXsec = "mirelta-xsec", *kGen = "mirelta-gen";
const int kExitWriteFailed = 1, kExitNothingToGenerate = 4;

// The words as a program's argv, its name first.
class Arguments {
public:
   // The pointers are taken only after the program name is inserted, since the insertion moves the
   // strings. They point into fWords, so the words must not change afterwards and the object has
   // to outlive the parsing. The closing null pointer is what an argv ends with.
   Arguments(const std::string &program, const std::vector<std::string> &words) : fWords(words)
   {
      fWords.insert(fWords.begin(), program);
      for (std::string &w : fWords) fPointers.push_back(w.data());
      fPointers.push_back(nullptr);
   }
   int Count() const { return int(fWords.size()); }
   char **Values() { return fPointers.data(); }

private:
   std::vector<std::string> fWords;
   std::vector<char *> fPointers;
};

// Runs `body`, turning a command line's end into status 2 and any other
// failure (memory, say) into status 1 with its message.
template <typename Call, typename Body>
void Guarded(Call &call, Body body)
{
   // A request for help arrives as a Stop with status 0. It still becomes a usage error here,
   // because a call has no output to print it to.
   try {
      body();
   } catch (const CommandLine::Stop &stop) {
      call.status = kExitUsage;
      call.message = stop.status == 0 ? "--help and --list-diagrams print; they belong to the programs" : stop.text;
   } catch (const std::exception &e) {
      call.status = kExitWriteFailed;
      call.message = e.what();
   }
}

// The call's account of sigma of process `p`.
void FillCrossSection(const Process &p, const IntegrationResult &r, const SigmaSettings &settings,
                      CrossSectionCall &call)
{
   call.process = p.Name();
   call.channel = p.Channel();
   call.cuts = p.Cuts();
   call.diagramNote = p.DiagramNote();
   call.beams = p.Beams().Describe();
   call.sqrts = p.Sqrts();
   call.result = r;
   call.doubts = r.Doubts();
   call.notConverged = r.converged ? "" : WhyNotConverged(r, settings);
   // A missed target does not discard the result: the estimate is filled in above and only the
   // status tells of it.
   if (!r.converged) call.status = kExitMissedTarget;
}

// Keeps the events of a sample in the call: the final-state particles (the
// last of the record, in slot order) and the named weights.
class Collector {
public:
   // The names are appended in the order in which operator() pushes the values: nominal, beam
   // combinations, couplings. Changing one order without the other would mislabel the weights.
   Collector(const Sample &sample, GenerationCall &call) : fCall(call), fCombinations(sample.Combinations())
   {
      call.particles = sample.Front().NumParticles();
      call.weightNames = {"nominal"};
      const RunInfo &run = sample.Run();
      call.weightNames.insert(call.weightNames.end(), run.weightNames.begin(), run.weightNames.end());
      call.weightNames.insert(call.weightNames.end(), run.couplingWeightNames.begin(), run.couplingWeightNames.end());
   }
   bool operator()(const EventRecord &e)
   {
      // A record of 8 particles with 4 in the final state is read from index 4 to 7. The record
      // must hold at least that many, as the unsigned subtraction would wrap around.
      for (std::size_t i = e.particles.size() - fCall.particles; i < e.particles.size(); ++i) {
         fCall.momenta.insert(fCall.momenta.end(), e.particles[i].p.begin(), e.particles[i].p.end());
         fCall.pdg.push_back(e.particles[i].pdg);
      }
      fCall.weights.push_back(e.weight);
      for (int c : fCombinations) fCall.weights.push_back(e.beamWeights[c]);
      fCall.weights.insert(fCall.weights.end(), e.couplingWeights.begin(), e.couplingWeights.end());
      return true;
   }

private:
   GenerationCall &fCall;
   std::vector<int> fCombinations;
};

} // namespace

CrossSectionCall CallCrossSection(const std::vector<std::string> &words)
{
   CrossSectionCall call;
   Guarded(call, [&] {
      Arguments args(kXsec, words);
      CommandLine cl(kXsec, "polarised cross sections of e+e- processes", true, CommandLine::kReport);
      const CrossSectionOptions o = ReadCrossSectionOptions(cl, args.Count(), args.Values(), "");
      // This command line accepts lists of processes, while the call has room for one result.
      if (o.processes.size() != 1) cl.Refuse("--process: one process, not " + std::to_string(o.processes.size()));
      if (!o.output.empty()) cl.Refuse("--output " + o.output + ": the histograms are mirelta-xsec's");
      // Needed before the copies of the process are made and run on several threads.
      if (o.threads > 1) ROOT::EnableThreadSafety();
      const Setup setup = o.SetupFor(o.processes[0]);
      std::vector<std::unique_ptr<Process>> copies = MakeCopies(setup, o.threads, o.verbose);
      cl.CheckThreshold(*copies[0]);
      cl.CheckCuts(*copies[0], o);
      cl.CheckSpectrumEnergy(*copies[0], o);
      Silence out(std::cout, o.verbose); // line-shape reports of the propagator options
      Integrator grid = MakeIntegrator(*copies[0], o.seed);
      FillCrossSection(*copies[0], IntegrateSigma(copies, grid, o.Sigma()), o.Sigma(), call);
   });
   return call;
}

// Expects options that are already parsed, and a progress line that may be null. Refusals leave
// through cl, so they do not come back in the returned status; failures of the run itself do.
GenerationCall RunSample(const CommandLine &cl, const SampleOptions &o, const std::string &command, ProgressLine *line)
{
   GenerationCall call;
   const Setup setup = o.SetupFor(o.processes[0]);
   Sample sample(setup, MakeCopies(setup, o.threads, o.verbose), o.seed, o.Settings());
   const Process &process = sample.Front();
   cl.CheckThreshold(process);
   cl.CheckCuts(process, o);
   cl.CheckSpectrumEnergy(process, o);
   CheckRoom(cl, o, process);
   // A check stops here with status 0 and an otherwise empty call, before any integration.
   if (o.check) return call;

   auto finish = [line] {
      if (line) line->Finish();
   };
   Silence quiet(std::cout, o.verbose); // line-shape reports of the propagator options
   auto sigmaProgress = [line](const char *phase, long long n, double v, double e) {
      if (line) line->Report(phase, "mirelta-gen: %s, %lld points, sigma = %.6g +- %.3g fb", phase, n, v, e);
   };
   FillCrossSection(process, sample.Estimate(sigmaProgress), sample.Estimation(), call.sigma);
   finish();
   if (const std::string failure = sample.NothingToGenerate(); !failure.empty()) {
      call.status = kExitNothingToGenerate;
      call.message = "no events of " + process.Name() + " to generate: " + failure;
      return call;
   }
   const std::string format = EventFileFormat(o.output);
   auto weightProgress = [line](long long n, long long points, double sigma) {
      if (line)
         line->Report("weights", "mirelta-gen: cross sections of the weights, %lld/%lld points, sigma = %.6g fb", n,
                      points, sigma);
   };
   const RunInfo &run =
      sample.Describe(kGen, command, format == "root" || format.compare(0, 5, "hepmc") == 0, weightProgress);
   finish();
   std::unique_ptr<EventWriter> writer;
   std::string error;
   // The writer stays null when no output is named, and that null later sends the events to the
   // Collector.
   if (!o.output.empty() && !(writer = OpenEventFile(o.output, run, error))) {
      call.status = kExitWriteFailed;
      call.message = error;
      return call;
   }
   const auto start = std::chrono::steady_clock::now();
   auto progress = [&](long long events, long long) {
      // The guards cover the first report, when no time or no event may have been counted. 2000 of
      // 10000 events after 4 s give 500 events/s and 16 s left.
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double rate = s > 0. ? events / s : 0.;
      if (line)
         line->Report("generating", "mirelta-gen: %lld/%lld events, %.0f events/s, %.0f s left", events, run.events,
                      rate, rate > 0. ? (run.events - events) / rate : 0.);
   };
   // Built even when a file is written, because its constructor fills the particle count and the
   // weight names of the call.
   Collector collect(sample, call);
   const GenerationResult gen =
      writer ? sample.Generate([&](const EventRecord &e) { return writer->Write(e); }, progress)
             : sample.Generate(std::ref(collect), progress);
   finish();
   call.output = o.output;
   call.events = gen.events;
   call.pointsTried = gen.tally.points;
   call.efficiency = gen.Efficiency();
   call.overweight = gen.tally.overweight;
   call.overweightShare = gen.OverweightShare();
   call.repeated = gen.tally.repeated;
   call.truncatedShare = gen.TruncatedShare();
   call.maxWeight = sample.Generation().maxWeight;
   call.weighted = o.weighted;
   call.weightSeconds = sample.WeightSeconds();
   call.generationSeconds = gen.seconds;
   // Tested before the writer's result, so Finish is not called for a run that kept no event.
   if (gen.events == 0 && gen.tally.points > 0) {
      call.status = kExitNothingToGenerate;
      call.message = std::to_string(gen.tally.points) + " points kept no event; nothing written";
   } else if (writer && (!writer->Finish(error) || gen.events != run.events)) {
      call.status = kExitWriteFailed;
      call.message =
         error.empty() ? "writing " + o.output + " stopped after " + std::to_string(gen.events) + " events" : error;
   } else {
      // Events made from an estimate that missed its target are still delivered, with that
      // estimate's status.
      call.status = call.sigma.status;
   }
   return call;
}

GenerationCall CallGenerate(const std::vector<std::string> &words)
{
   GenerationCall call;
   Guarded(call, [&] {
      Arguments args(kGen, words);
      CommandLine cl(kGen, "unweighted events of e+e- processes", false, CommandLine::kReport);
      const SampleOptions o = ReadSampleOptions(cl, args.Count(), args.Values(), "", false);
      if (o.threads > 1) ROOT::EnableThreadSafety();
      // The call is replaced as a whole once RunSample returns; if it throws, only the status and
      // message set by Guarded are filled.
      call = RunSample(cl, o, CommandOf(args.Count(), args.Values()));
   });
   return call;
}

} // namespace lcgen
