//*************************************************************************
//* mirelta-gen: unweighted events of the library's e+e- processes
//*
//* Adapts the integration grid of a process as mirelta-xsec does and
//* estimates sigma on it, then generates exactly N unweighted events by
//* accept-reject against the largest weight of the estimate times a safety
//* margin, and streams them to an event file: Les Houches (.lhe, .lhe.gz),
//* a ROOT tree (.root) or HepMC3 (.hepmc, .hepmc.gz). Every event carries,
//* besides its weight, its weights for fully polarised beams (eLpR, eRpL,
//* and eLpL, eRpR where the process has equal beam helicities), so that the
//* sample reweights to any beam polarisation. With --weighted it writes
//* instead the points of sigma's estimate, each with its own weight.
//*
//* Every option, the output path among them, is checked before any work
//* starts. The summary goes to standard output, progress to standard error
//* (one changing line on a terminal; in a log a line per phase and at most
//* one every ten seconds).
//*
//* Exit status: 0 success; 1 the file could not be written; 2 a usage
//* error; 3 sigma missed its target precision at the point cap (the events
//* are written all the same); 4 there is nothing to generate (no point had
//* a weight, the weights overflowed, or no point was kept). SIGINT, SIGTERM
//* and SIGHUP end a run by that signal, with its temporary file removed.
//*************************************************************************

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "gen/unweighting/EventGenerator.h"
#include "gen/files/EventWriters.h"
#include "gen/integration/Integrator.h"
#include "gen/run/Sample.h"
#include "gen/files/OutputFiles.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/setup/Processes.h"
#include "ProgramOptions.h"
#include "ProgressLine.h"
#include "gen/support/Silence.h"
#include "TROOT.h"

namespace {

const int kExitWriteFailed = 1;
const int kExitNothingToGenerate = 4;
using Options = lcgen::SampleOptions;

std::string HelpFooter()
{
   return lcgen::CommandLine::ProcessHelp() +
          "\nOutput formats, by the extension of -o: .lhe and .lhe.gz (Les Houches Event File 3),\n"
          ".root (TTree \"events\" of plain branches, and \"run\" with sigma), .hepmc (HepMC3 ASCII),\n"
          ".hepmc.gz (the same, compressed).\n"
          "Beside a Les Houches file goes <file>.cmnd, the Pythia 8 settings that shower it as\n"
          "generated: pythia.readFile(\"<file>.cmnd\").\n"
          "\nShards: --shard K/M makes shard K of M with random streams of its own; every shard\n"
          "adapts the same grid, estimates sigma independently and writes its own file\n"
          "(mirelta-shards runs the shards on a Dask cluster and combines them).\n"
          "\nWhole numbers (-N, -s, -t, -c, --max-points, --shard) are decimal: digits only, no\n"
          "leading zero but in 0 itself, no 0x, no exponent. A value outside its range is refused.\n"
          "\nExit status: 0 success, 1 the file could not be written, 2 usage error (nothing was\n"
          "done), 3 sigma did not converge (short of its target precision at the cap of\n"
          "--max-points, or doubtful by the diagnostics of mirelta-xsec), 4 nothing to\n"
          "generate (sigma is 0: no point had a weight, or none was kept; or the weights\n"
          "overflowed). SIGINT, SIGTERM and SIGHUP end the run with its temporary file removed.\n";
}

} // namespace

int main(int argc, char **argv)
{
   lcgen::TreatFileSizeLimitAsFullDisk();
   lcgen::CommandLine cl("mirelta-gen", "unweighted events of e+e- processes", false);
   const Options opt = lcgen::ReadSampleOptions(cl, argc, argv, HelpFooter());
   if (opt.threads > 1) ROOT::EnableThreadSafety();
   lcgen::ProgressLine line;

   const lcgen::Setup setup = opt.SetupFor(opt.processes[0]);
   lcgen::Sample sample(setup, lcgen::MakeCopies(setup, opt.threads, opt.verbose), opt.seed, opt.Settings());
   const lcgen::Process &process = sample.Front();
   cl.CheckThreshold(process);
   cl.CheckSpectrumEnergy(process, opt);
   lcgen::CheckRoom(cl, opt, process);
   if (opt.check) return 0;

   lcgen::Silence quiet(std::cout, opt.verbose); // line-shape reports of the propagator options
   const lcgen::IntegrationResult &sigma = sample.Estimate([&line](const char *phase, long long n, double v, double e) {
      line.Report(phase, "mirelta-gen: %s, %lld points, sigma = %.6g +- %.3g fb", phase, n, v, e);
   });
   line.Finish();
   if (const std::string failure = sample.NothingToGenerate(); !failure.empty()) {
      std::fprintf(stderr, "mirelta-gen: no events of %s to generate: %s\n", process.Name().c_str(), failure.c_str());
      return kExitNothingToGenerate;
   }

   const std::string format = lcgen::EventFileFormat(opt.output);
   auto weightProgress = [&line](long long n, long long points, double sigma) {
      line.Report("weights", "mirelta-gen: cross sections of the weights, %lld/%lld points, sigma = %.6g fb", n,
                  points, sigma);
   };
   const lcgen::RunInfo &run = sample.Describe("mirelta-gen", lcgen::CommandOf(argc, argv),
                                               format == "root" || format.compare(0, 5, "hepmc") == 0, weightProgress);
   line.Finish();
   const double weightSeconds = sample.WeightSeconds();
   const lcgen::GenerationOptions &go = sample.Generation();
   std::string error;
   std::unique_ptr<lcgen::EventWriter> writer = lcgen::OpenEventFile(opt.output, run, error);
   if (!writer) {
      std::fprintf(stderr, "mirelta-gen: %s\n", error.c_str());
      return kExitWriteFailed;
   }
   const auto start = std::chrono::steady_clock::now();
   auto progress = [&](long long events, long long) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double rate = s > 0. ? events / s : 0.;
      line.Report("generating", "mirelta-gen: %lld/%lld events, %.0f events/s, %.0f s left", events, run.events, rate,
                  rate > 0. ? (run.events - events) / rate : 0.);
   };
   auto write = [&](const lcgen::EventRecord &e) { return writer->Write(e); };
   const lcgen::GenerationResult gen = sample.Generate(write, progress);
   line.Finish();
   if (gen.events == 0 && gen.tally.points > 0) {
      std::fprintf(stderr, "mirelta-gen: %lld points kept no event; nothing written\n", gen.tally.points);
      return kExitNothingToGenerate;
   }
   if (!writer->Finish(error) || gen.events != run.events) {
      if (error.empty()) error = "writing " + opt.output + " stopped after " + std::to_string(gen.events) + " events";
      std::fprintf(stderr, "mirelta-gen: %s\n", error.c_str());
      return kExitWriteFailed;
   }

   const bool missed = !sigma.converged;
   if (!sigma.consistent) std::fprintf(stderr, "mirelta-gen: sigma is not to be trusted: %s\n", sigma.Doubts().c_str());
   std::printf("mirelta-gen: %s (%s) at sqrt(s) = %g GeV, P(e-) = %+.2f, P(e+) = %+.2f, beam effects: %s\n",
               process.Name().c_str(), process.Channel().c_str(), process.Sqrts(), setup.polE, setup.polP,
               process.Beams().Describe().c_str());
   if (!opt.shard.Whole())
      std::printf("  shard          %llu of %llu\n", (unsigned long long)opt.shard.k, (unsigned long long)opt.shard.m);
   std::printf("  sigma          %s fb (%.2g %%, %s)%s\n", lcgen::Measured(sigma.value, sigma.error).c_str(),
               100. * sigma.error / sigma.value, lcgen::Count(sigma.points, "point").c_str(),
               missed ? sigma.precise ? "  * doubtful by the diagnostics" : "  * missed the target precision" : "");
   std::printf("  events         %lld%s in %s\n", gen.events, opt.weighted ? " weighted" : "", opt.output.c_str());
   if (opt.weighted) {
      std::printf("  points         %lld, %lld of them of zero weight (left out)\n", gen.tally.points,
                  gen.tally.points - gen.events);
      std::printf("  time           %.1f s integration, %.1f s the weights' cross sections, %.1f s writing\n",
                  sigma.seconds, weightSeconds, gen.seconds);
      return missed ? lcgen::kExitMissedTarget : 0;
   }
   std::printf("  efficiency     %.4f (%lld points tried)\n", gen.Efficiency(), gen.tally.points);
   std::printf("  max. weight    %.6g fb (%.2f x the weight above which %lld estimating points carry %g of sigma)\n",
               go.maxWeight, opt.margin, sigma.points, opt.truncation);
   std::printf("  overweight     %s, carrying %.4f %% of sigma above the maximum (kept with unit weight)\n",
               lcgen::Count(gen.tally.overweight, "point").c_str(), 100. * gen.OverweightShare());
   if (weightSeconds > 0.)
      std::printf("  time           %.1f s integration, %.1f s the weights' cross sections, %.1f s generation\n",
                  sigma.seconds, weightSeconds, gen.seconds);
   else
      std::printf("  time           %.1f s integration, %.1f s generation\n", sigma.seconds, gen.seconds);
   if (!lcgen::StandardOutputWritten()) {
      std::fprintf(stderr, "mirelta-gen: writing the summary to standard output failed (disk full?); %s is complete\n",
                   opt.output.c_str());
      return kExitWriteFailed;
   }
   return missed ? lcgen::kExitMissedTarget : 0;
}
