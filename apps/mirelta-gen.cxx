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

#include <sys/statvfs.h>

#include "CommandLine.h"
#include "gen/events/CouplingWeights.h"
#include "gen/unweighting/EventGenerator.h"
#include "gen/files/EventWriters.h"
#include "gen/setup/GeneralProcess.h"
#include "gen/integration/Integrator.h"
#include "gen/files/OutputFiles.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/setup/Processes.h"
#include "ProgressLine.h"
#include "gen/support/Silence.h"
#include "TROOT.h"

namespace {

const int kExitWriteFailed = 1;
const int kExitNothingToGenerate = 4;
// One run writes at most this many events (more go in shards).
const long long kMaxEvents = 1000000000;
// The points of a weighted sample come in whole chunks of the integrator.
const long long kWeightedChunk = 1000;

struct Options : lcgen::ProcessOptions {
   long long events = 10000;
   std::string output;
   double margin = 1.2;           // wmax = margin x the largest weight of the estimate...
   double truncation = 1e-3;      // ... above which its points carry at most this share of sigma
   double precision = 0.005;      // target relative error of sigma
   long long maxPoints = 5000000; // estimating points at most
   lcgen::Shard shard;             // --shard K/M
   bool check = false;            // --check: the options only, no work
   bool weighted = false;         // --weighted: the points of sigma's estimate, each with its weight
   std::vector<std::string> eftWeightsText; // --eft-weights as given: comma-separated names
   std::vector<std::string> eftWeights; // the couplings of the coefficient weights
};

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

// Why -o `name` is not an event file of ours ("" if it is one).
std::string NotAnEventFile(const std::string &name)
{
   if (!lcgen::EventFileFormat(name).empty()) return "";
   const std::size_t root = name.rfind(".root"), dot = root == std::string::npos ? root : name.rfind('.', root - 1);
   if (root != std::string::npos && root + 5 == name.size() && dot != std::string::npos)
      return "value " + name + ": " + name.substr(dot) +
             " is the name of another program's format (EDM4hep, podio, ...), not of the plain ROOT tree written "
             "here; name it .root";
   return "value " + name + " does not end in .lhe, .lhe.gz, .root or .hepmc[.gz]";
}

// "K/M" with 1 <= K <= M, both decimal 64-bit numbers.
bool ParseShard(const std::string &s, lcgen::Shard &shard)
{
   const std::size_t slash = s.find('/');
   if (slash == std::string::npos) return false;
   std::uint64_t k = 0, m = 0;
   if (lcgen::ParseDecimal(s.substr(0, slash), k) != lcgen::Decimal::kOk ||
       lcgen::ParseDecimal(s.substr(slash + 1), m) != lcgen::Decimal::kOk || k < 1 || k > m)
      return false;
   shard = {k, m};
   return true;
}

// --eft-weights: the names between the commas, none of them empty (the
// option parser's splitting would drop an empty one).
void SplitEftWeights(const lcgen::CommandLine &cl, Options &o)
{
   for (const std::string &text : o.eftWeightsText) {
      for (std::size_t begin = 0;;) {
         const std::size_t end = std::min(text.find(',', begin), text.size());
         if (end == begin)
            cl.Refuse("--eft-weights " + lcgen::ShellWord(text) + ": an empty coupling name" +
                      (text.empty() ? "" : " (two commas in a row, or one at an end)"));
         o.eftWeights.push_back(text.substr(begin, end - begin));
         if (end == text.size()) break;
         begin = end + 1;
      }
   }
}

// --eft-weights: couplings the process has, each once.
void CheckEftWeights(const lcgen::CommandLine &cl, const Options &o)
{
   const lcgen::ProcessTraits *t = lcgen::FindTraits(o.processes[0]);
   std::string list;
   for (const std::string &n : o.eftWeights) list += (list.empty() ? "" : ",") + n;
   for (size_t i = 0; i < o.eftWeights.size(); ++i) {
      const std::string &n = o.eftWeights[i];
      const lcgen::CouplingSet set = lcgen::CouplingSetOf(n);
      if (set == lcgen::CouplingSet::kNone)
         cl.Refuse("--eft-weights " + list + ": unknown coupling " + n + " (the couplings are " +
                   lcgen::CouplingNameList(lcgen::CouplingSet::kHiggsVertex) + " and " +
                   lcgen::CouplingNameList(lcgen::CouplingSet::kTripleGauge) + ")");
      if (set != t->couplings)
         cl.Refuse("--eft-weights " + list + ": process " + o.processes[0] + " has no coupling " + n +
                   (t->couplings == lcgen::CouplingSet::kNone
                       ? " (it has no anomalous couplings)"
                       : " (its couplings are " + lcgen::CouplingNameList(t->couplings) + ")"));
      if (std::find(o.eftWeights.begin(), o.eftWeights.begin() + i, n) != o.eftWeights.begin() + i)
         cl.Refuse("--eft-weights " + list + ": coupling " + n + " given twice");
   }
}

Options Parse(int argc, char **argv, lcgen::CommandLine &cl)
{
   using lcgen::NumberCheck;
   Options o;
   CLI::App &app = cl.Start(o, HelpFooter());
   app.add_option(
      "-N,--events", o.events,
      "unweighted events to generate, 1 to 10^9 (default 10000); with --weighted, the points of sigma's estimate")
      ->check(NumberCheck<long long>([](long long n) { return n >= 1 && n <= kMaxEvents; },
                                     "is not an event count from 1 to 1000000000 (make more in shards)"));
   app.add_option("-o,--output", o.output, "event file: .lhe, .lhe.gz, .root, .hepmc or .hepmc.gz")
      ->required()
      ->check(CLI::Validator(
         [](std::string &s) { return NotAnEventFile(s); },
         ""));
   app.add_option("--margin", o.margin, "safety margin on the largest weight, 1 <= F <= 100 (default 1.2)")
      ->check(lcgen::Within(1., 100., false, "is not a margin from 1 to 100"));
   app.add_option("--truncation", o.truncation,
                  "the largest weight is taken where the estimating points above it carry this share of sigma, "
                  "0 <= F <= 0.01; 0: the very largest (default 1e-3); a point above the maximum gives "
                  "weight/maximum events on average, copies of one, so that no weight is truncated")
      ->check(lcgen::Within(0., 0.01, false, "is not a share from 0 to 0.01"));
   cl.AddPrecisionOptions(o.precision, o.maxPoints);
   std::string shard;
   app.add_option("--shard", shard, "make shard K of M (K/M, 1 <= K <= M)")
      ->check(CLI::Validator(
         [](std::string &s) {
            lcgen::Shard shard;
            return ParseShard(s, shard) ? std::string()
                                        : "value " + s + " is not a shard K/M with 1 <= K <= M < 2^64 in decimal digits";
         },
         ""));
   app.add_flag("--isr-pt", o.isrPt,
                "ISR photons at angles to their beams, from the leading-log distribution 1/(1 - beta cos theta), "
                "the hard system recoiling: what --isr gives (kept for the command lines that name it)");
   bool isrCollinear = false;
   app.add_flag("--isr-collinear", isrCollinear,
                "ISR photons along their beams, the hard system moving along z (sigma and the hard events are those "
                "of --isr)");
   app.add_option("--eft-weights", o.eftWeightsText,
                  "NAME,NAME,...: every event carries, for each beam combination, the coefficients of its weight "
                  "as a polynomial in these couplings (the names of --coupling, measured from the Standard Model; "
                  "quadratic, quartic in NNHH): weights eft_<beams>_sm, eft_<beams>_<i>, eft_<beams>_<i>_<j>, ... "
                  "for each monomial; see the README");
   app.add_flag("--weighted", o.weighted,
                "weighted events: every point of sigma's estimate (-N of them, a multiple of 1000; no target "
                "precision) with its own weight, but those of zero weight; the weights sum to sigma (Les Houches: "
                "IDWTUP = 4, their mean is sigma)");
   app.add_flag("--check", o.check, "check every option and the output path, then exit (0: all is well)");
   cl.Parse(argc, argv, o);
   if (!shard.empty()) ParseShard(shard, o.shard);
   if (o.weighted && o.events % kWeightedChunk != 0)
      cl.Refuse("--events " + std::to_string(o.events) +
                ": the points of a weighted sample come in whole chunks: give a multiple of 1000");
   if (o.weighted && !o.shard.Whole())
      cl.Refuse("--weighted: shards are merged as unweighted samples; make a weighted sample in one run");
   cl.CheckAgainstProcesses(o);
   if (o.isrPt && !o.isr) cl.Refuse("--isr-pt: turns the photons of --isr; add --isr");
   if (isrCollinear && !o.isr) cl.Refuse("--isr-collinear: keeps the photons of --isr along the beams; add --isr");
   if (isrCollinear && o.isrPt)
      cl.Refuse("--isr-collinear: the photons cannot be collinear and at angles; leave out --isr-pt");
   o.isrPt = o.isr && !isrCollinear;
   SplitEftWeights(cl, o);
   CheckEftWeights(cl, o);
   cl.CheckOutputPath("--output", o.output);
   if (lcgen::EventFileFormat(o.output).compare(0, 3, "lhe") == 0) {
      // The Pythia settings beside the file name it in a line of their own.
      if (o.output.find_first_of(" \t\n\v\f\r!#") != std::string::npos)
         cl.Refuse("--output " + lcgen::Printable(o.output) +
                   ": a Les Houches file's name cannot hold white space, '!' or '#' (its Pythia settings name it)");
      cl.CheckOutputPath("--output", o.output + ".cmnd");
   }
   return o;
}

lcgen::IntegrationResult Integrate(std::vector<std::unique_ptr<lcgen::Process>> &copies, lcgen::Integrator &grid,
                                  const Options &o, lcgen::ProgressLine &line)
{
   std::vector<lcgen::Integrator::ChunkIntegrand> integrands;
   for (auto &p : copies) integrands.push_back(lcgen::MakeIntegrand(*p, grid));
   lcgen::IntegrationOptions io;
   io.threads = o.threads;
   io.targetRelativeError = o.precision;
   io.maxPoints = o.maxPoints;
   io.minPoints = std::min(io.minPoints, o.maxPoints);
   io.shard = o.shard;
   if (o.weighted) io.fixedPoints = o.events;
   auto progress = [&line](const char *phase, long long n, double v, double e) {
      line.Report(phase, "mirelta-gen: %s, %lld points, sigma = %.6g +- %.3g fb", phase, n, v, e);
   };
   return grid.Integrate(integrands, io, progress);
}

// The bytes an event takes at the least in each format, by the number of
// final-state particles and beams of its record (three quarters of what ZH,
// WW and ZZZ samples take, whose records also hold their bosons).
double LeastBytes(const std::string &format, int particles)
{
   if (format == "lhe") return 170. + 94. * particles;
   if (format == "hepmc") return 30. + 147. * particles;
   return 25. * particles; // compressed: lhe.gz, root
}

// Refuses a sample that cannot fit on the output's file system.
void CheckRoom(const lcgen::CommandLine &cl, const Options &o, const lcgen::Process &process)
{
   const std::string dir = lcgen::DirectoryOf(o.output);
   struct statvfs fs;
   if (statvfs(dir.c_str(), &fs) != 0) return;
   const double free = double(fs.f_bavail) * double(fs.f_frsize);
   const double need = double(o.events) * LeastBytes(lcgen::EventFileFormat(o.output), process.NumParticles() + 2);
   if (need <= free) return;
   char message[256];
   std::snprintf(message, sizeof message, ": %lld events need at least %.3g GB in %s, which has %.3g GB free", o.events,
                 need / 1e9, dir.c_str(), free / 1e9);
   cl.Refuse("--events " + std::to_string(o.events) + message);
}

// The cross section of every named weight of `run` on the points of
// sigma's estimate, into run.weightSigmas and weightErrors, and the largest
// event weight into run.maxWeight; the replay's result.
lcgen::GenerationResult EstimateWeights(lcgen::EventGenerator &generator, const lcgen::GenerationOptions &go,
                                       long long points, const std::vector<int> &combinations, lcgen::RunInfo &run,
                                       lcgen::ProgressLine &line)
{
   lcgen::WeightIntegrals integrals(combinations, run.couplingWeightNames.size(), points);
   double largest = 0., sum = 0.;
   auto add = [&](const lcgen::EventRecord &e) {
      integrals.Add(e);
      largest = std::max(largest, e.weight);
      sum += e.weight;
      return true;
   };
   auto progress = [&](long long, long long n) {
      line.Report("weights", "mirelta-gen: cross sections of the weights, %lld/%lld points, sigma = %.6g fb", n,
                  points, n > 0 ? 1000. * sum * double(points) / double(n) : 0.);
   };
   const lcgen::GenerationResult r = generator.Replay(go, points, add, progress);
   for (std::size_t w = 0; w < integrals.Size(); ++w) {
      run.weightSigmas.push_back(integrals.Sigma(w));
      run.weightErrors.push_back(integrals.Error(w));
   }
   run.maxWeight = largest;
   return r;
}

} // namespace

int main(int argc, char **argv)
{
   lcgen::TreatFileSizeLimitAsFullDisk();
   lcgen::CommandLine cl("mirelta-gen", "unweighted events of e+e- processes", false);
   const Options opt = Parse(argc, argv, cl);
   if (opt.threads > 1) ROOT::EnableThreadSafety();
   lcgen::ProgressLine line;

   const lcgen::Setup setup = opt.SetupFor(opt.processes[0]);
   std::vector<std::unique_ptr<lcgen::Process>> copies;
   {
      lcgen::Silence out(std::cout, opt.verbose), err(std::cerr, opt.verbose);
      for (int t = 0; t < opt.threads; ++t) copies.push_back(lcgen::MakeProcess(setup));
   }
   const lcgen::Process &process = *copies[0];
   cl.CheckThreshold(process);
   cl.CheckCuts(process, opt);
   cl.CheckSpectrumEnergy(process, opt);
   CheckRoom(cl, opt, process);
   if (opt.check) return 0;

   lcgen::Silence quiet(std::cout, opt.verbose); // line-shape reports of the propagator options
   lcgen::Integrator grid = lcgen::MakeIntegrator(process, opt.seed);
   const lcgen::IntegrationResult sigma = Integrate(copies, grid, opt, line);
   line.Finish();
   std::string failure = sigma.Failure();
   if (failure.empty() && !(sigma.value > 0. && sigma.maxWeight > 0.))
      failure = "sigma is " + lcgen::Measured(sigma.value, sigma.error) + " fb";
   if (!failure.empty()) {
      std::fprintf(stderr, "mirelta-gen: no events of %s to generate: %s\n", process.Name().c_str(), failure.c_str());
      return kExitNothingToGenerate;
   }

   lcgen::RunInfo run;
   run.process = process.Name();
   run.channel = process.Channel();
   run.diagramNote = process.DiagramNote();
   run.cuts = process.Cuts();
   run.sqrts = process.Sqrts();
   run.beamEnergy = process.Sqrts() / 2.;
   run.polE = setup.polE;
   run.polP = setup.polP;
   run.sigma = sigma.value / 1000.; // fb -> pb
   run.error = sigma.error / 1000.;
   run.events = opt.events;
   run.weightNames = {"eLpR", "eRpL"};
   if (process.HasEqualBeamHelicities()) run.weightNames.insert(run.weightNames.end(), {"eLpL", "eRpR"});
   std::vector<int> combinations;
   for (const std::string &name : run.weightNames)
      for (int c = 0; c < lcgen::kNumBeamCombinations; ++c)
         if (name == lcgen::BeamCombinationName(c)) combinations.push_back(c);
   const lcgen::CouplingWeights couplingWeights(opt.eftWeights, process.CouplingDegree(), combinations, setup.couplings);
   if (!opt.eftWeights.empty()) run.couplingWeightNames = couplingWeights.Names();
   run.variables = process.Tree().VariableNames();
   run.parameters = lcgen::ParameterRecord(process.Parameters());
   run.alpha = process.Parameters().Alpha();
   run.alphaS = process.Parameters().AlphaS();
   if (process.PicksChannels()) run.pickedChannels = int(process.Resonances().size());
   if (process.Beams().Any()) run.variables.push_back("sqrt(s_hat)");
   run.beams = process.Beams().Describe();
   run.energySpread = std::max(setup.beams.energySpread[0], setup.beams.energySpread[1]);
   run.beamExcess = process.Beams().MaxBeamExcess();
   run.crossingAngleMrad = opt.crossingAngleMrad;
   run.generator = "mirelta-gen";
   run.command = lcgen::CommandOf(argc, argv);

   std::vector<lcgen::Process *> processes;
   for (auto &p : copies) processes.push_back(p.get());
   lcgen::EventGenerator generator(processes, grid);
   lcgen::GenerationOptions go;
   go.events = opt.events;
   go.maxWeight = opt.margin * sigma.WeightAboveShare(opt.truncation);
   go.eventWeight = run.sigma / opt.events;
   go.weightScale = 1. / (1000. * double(sigma.points)); // fb -> pb, and the mean over the points
   go.shard = opt.shard;
   go.threads = opt.threads;
   if (!opt.eftWeights.empty()) go.couplingWeights = &couplingWeights;
   const std::string format = lcgen::EventFileFormat(opt.output);
   double weightSeconds = 0.; // estimating the cross sections of the weights
   if (opt.weighted || format == "root" || format.compare(0, 5, "hepmc") == 0) {
      const lcgen::GenerationResult replay = EstimateWeights(generator, go, sigma.points, combinations, run, line);
      line.Finish();
      weightSeconds = replay.seconds;
      if (opt.weighted) {
         run.weighted = true;
         run.points = sigma.points;
         run.events = replay.events;
      }
   }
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
   const lcgen::GenerationResult gen =
      opt.weighted ? generator.Replay(go, sigma.points, write, progress) : generator.Generate(go, write, progress);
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
   if (!run.diagramNote.empty()) std::printf("  diagrams       %s\n", run.diagramNote.c_str());
   std::printf("  cuts           %s\n", process.Cuts().c_str());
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
   std::printf("  overweight     %s, carrying %.4f %% of sigma above the maximum (%s repeating their points)\n",
               lcgen::Count(gen.tally.overweight, "point").c_str(), 100. * gen.OverweightShare(),
               lcgen::Count(gen.tally.repeated, "event").c_str());
   if (gen.tally.truncated > 0.)
      std::printf("  truncated      %.4f %% of sigma, above %lld x the maximum\n", 100. * gen.TruncatedShare(),
                  lcgen::EventGenerator::kMaxCopies);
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
