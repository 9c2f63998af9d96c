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

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "gen/files/OutputFiles.h"
#include "ProgramOptions.h"
#include "ProgressLine.h"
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
   const lcgen::GenerationCall run = lcgen::RunSample(cl, opt, lcgen::CommandOf(argc, argv), &line);
   if (opt.check) return 0;
   if (run.status == kExitWriteFailed || run.status == kExitNothingToGenerate) {
      std::fprintf(stderr, "mirelta-gen: %s\n", run.message.c_str());
      return run.status;
   }

   const lcgen::CrossSectionCall &xs = run.sigma;
   const lcgen::IntegrationResult &sigma = xs.result;
   const bool missed = !sigma.converged;
   if (!sigma.consistent) std::fprintf(stderr, "mirelta-gen: sigma is not to be trusted: %s\n", xs.doubts.c_str());
   std::printf("mirelta-gen: %s (%s) at sqrt(s) = %g GeV, P(e-) = %+.2f, P(e+) = %+.2f, beam effects: %s\n",
               xs.process.c_str(), xs.channel.c_str(), xs.sqrts, opt.pol[0], opt.pol[1], xs.beams.c_str());
   if (!xs.diagramNote.empty()) std::printf("  diagrams       %s\n", xs.diagramNote.c_str());
   std::printf("  cuts           %s\n", xs.cuts.c_str());
   if (!opt.shard.Whole())
      std::printf("  shard          %llu of %llu\n", (unsigned long long)opt.shard.k, (unsigned long long)opt.shard.m);
   std::printf("  sigma          %s fb (%.2g %%, %s)%s\n", lcgen::Measured(sigma.value, sigma.error).c_str(),
               100. * sigma.error / sigma.value, lcgen::Count(sigma.points, "point").c_str(),
               missed ? sigma.precise ? "  * doubtful by the diagnostics" : "  * missed the target precision" : "");
   std::printf("  events         %lld%s in %s\n", run.events, opt.weighted ? " weighted" : "", opt.output.c_str());
   if (opt.weighted) {
      std::printf("  points         %lld, %lld of them of zero weight (left out)\n", run.pointsTried,
                  run.pointsTried - run.events);
      std::printf("  time           %.1f s integration, %.1f s the weights' cross sections, %.1f s writing\n",
                  sigma.seconds, run.weightSeconds, run.generationSeconds);
      return missed ? lcgen::kExitMissedTarget : 0;
   }
   std::printf("  efficiency     %.4f (%lld points tried)\n", run.efficiency, run.pointsTried);
   std::printf("  max. weight    %.6g fb (%.2f x the weight above which %lld estimating points carry %g of sigma)\n",
               run.maxWeight, opt.margin, sigma.points, opt.truncation);
   std::printf("  overweight     %s, carrying %.4f %% of sigma above the maximum (%s repeating their points)\n",
               lcgen::Count(run.overweight, "point").c_str(), 100. * run.overweightShare,
               lcgen::Count(run.repeated, "event").c_str());
   if (run.truncatedShare > 0.)
      std::printf("  truncated      %.4f %% of sigma, above %lld x the maximum\n", 100. * run.truncatedShare,
                  lcgen::EventGenerator::kMaxCopies);
   if (run.weightSeconds > 0.)
      std::printf("  time           %.1f s integration, %.1f s the weights' cross sections, %.1f s generation\n",
                  sigma.seconds, run.weightSeconds, run.generationSeconds);
   else
      std::printf("  time           %.1f s integration, %.1f s generation\n", sigma.seconds, run.generationSeconds);
   if (!lcgen::StandardOutputWritten()) {
      std::fprintf(stderr, "mirelta-gen: writing the summary to standard output failed (disk full?); %s is complete\n",
                   opt.output.c_str());
      return kExitWriteFailed;
   }
   return missed ? lcgen::kExitMissedTarget : 0;
}
