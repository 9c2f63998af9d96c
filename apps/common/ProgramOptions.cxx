/*
 * Reads the command lines of a cross-section program and an event-sample program into option
 * structs, and hands the numerical part on as settings. Both readers declare their options on the
 * shared CommandLine, parse, and then make the checks that involve several options, the chosen
 * processes or the output path. Bad input ends in a message through Refuse or a validator, before
 * any computation starts. CheckRoom is a separate later step, because it needs the finished
 * Process to estimate the size of the event file.
 */
#include "ProgramOptions.h"

#include <algorithm>
#include <cstdio>

#include <sys/statvfs.h>

#include "gen/events/CouplingWeights.h"
#include "gen/files/EventWriters.h"
#include "gen/files/OutputFiles.h"
#include "gen/setup/GeneralProcess.h"

namespace lcgen {

SigmaSettings CrossSectionOptions::Sigma() const
{
   SigmaSettings s;
   s.threads = threads;
   s.precision = precision;
   s.maxPoints = maxPoints;
   s.points = points;
   return s;
}

std::string PictureOf(const std::string &file)
{
   // The length must exceed 5, so a name that is just ".root" keeps it: "zh.root" gives "zh.png",
   // "zh" gives "zh.png" and ".root" gives ".root.png".
   const bool root = file.size() > 5 && file.compare(file.size() - 5, 5, ".root") == 0;
   return (root ? file.substr(0, file.size() - 5) : file) + ".png";
}

// The options are bound to the fields of `o` by reference, so `o` holds the user's values only
// after Parse. The checks against the processes and the paths therefore have to follow it.
CrossSectionOptions ReadCrossSectionOptions(CommandLine &cl, int argc, char **argv, const std::string &footer)
{
   CrossSectionOptions o;
   CLI::App &app = cl.Start(o, footer);
   app.add_option("-n,--points", o.points, "estimating points, rounded up to whole chunks of 1000 (default: until "
                                           "the target precision)")
      ->check(NumberCheck<long long>([](long long n) { return n >= 1; }, "is not a point count of 1 or more"));
   cl.AddPrecisionOptions(o.precision, o.maxPoints);
   app.add_option("-o,--output", o.output, "ROOT file with histograms of the phase-space variables, and its PNG");
   app.add_option("--format", o.format, "output format: table, csv or json (default table)")
      ->check(CLI::IsMember({"table", "csv", "json"}));
   app.add_flag("--no-time", [&o](std::int64_t) { o.timing = false; }, "leave the time out (for comparing runs)");
   cl.Parse(argc, argv, o);
   cl.CheckAgainstProcesses(o);
   // The picture is a second file written beside the ROOT file, so its path is checked as well.
   if (!o.output.empty()) {
      cl.CheckOutputPath("--output", o.output);
      cl.CheckOutputPath("--output", PictureOf(o.output));
   }
   return o;
}

namespace {

// The points of a weighted sample come in whole chunks of the integrator.
const long long kWeightedChunk = 1000;

// Why -o `name` is not an event file of ours ("" if it is one).
std::string NotAnEventFile(const std::string &name)
{
   if (!EventFileFormat(name).empty()) return "";
   // Finds the extension in front of a final ".root", for the message: in "a.edm4hep.root" root is
   // 9 and dot is 1, so ".edm4hep.root" is named. This is reached only for names that
   // EventFileFormat does not know.
   const std::size_t root = name.rfind(".root"), dot = root == std::string::npos ? root : name.rfind('.', root - 1);
   if (root != std::string::npos && root + 5 == name.size() && dot != std::string::npos)
      return "value " + name + ": " + name.substr(dot) +
             " is the name of another program's format (EDM4hep, podio, ...), not of the plain ROOT tree written "
             "here; name it .root";
   return "value " + name + " does not end in .lhe, .lhe.gz, .root or .hepmc[.gz]";
}

// "K/M" with 1 <= K <= M, both decimal 64-bit numbers.
bool ParseShard(const std::string &s, Shard &shard)
{
   // "2/5" gives k = 2 and m = 5, while "0/5" and "6/5" fail the range test. M = 0 needs no test
   // of its own, as 1 <= K <= M excludes it. `shard` is left untouched on failure.
   const std::size_t slash = s.find('/');
   if (slash == std::string::npos) return false;
   std::uint64_t k = 0, m = 0;
   if (ParseDecimal(s.substr(0, slash), k) != Decimal::kOk || ParseDecimal(s.substr(slash + 1), m) != Decimal::kOk ||
       k < 1 || k > m)
      return false;
   shard = {k, m};
   return true;
}

// --eft-weights: the names between the commas, none of them empty (the
// option parser's splitting would drop an empty one).
void SplitEftWeights(const CommandLine &cl, SampleOptions &o)
{
   for (const std::string &text : o.eftWeightsText) {
      for (std::size_t begin = 0;;) {
         // The last name has no comma after it, so npos is cut down to the text's size. For "a,b"
         // end is 1 and then 3, where the loop stops. For "a," the second round has begin = end =
         // 2 and is refused, as is an empty text at once.
         const std::size_t end = std::min(text.find(',', begin), text.size());
         if (end == begin)
            cl.Refuse("--eft-weights " + ShellWord(text) + ": an empty coupling name" +
                      (text.empty() ? "" : " (two commas in a row, or one at an end)"));
         o.eftWeights.push_back(text.substr(begin, end - begin));
         if (end == text.size()) break;
         begin = end + 1;
      }
   }
}

// --eft-weights: couplings the process has, each once.
void CheckEftWeights(const CommandLine &cl, const SampleOptions &o)
{
   // The first process decides, so the list of processes must not be empty, even without any
   // couplings. `t` may be used only after process strings have been refused below.
   const ProcessTraits *t = FindTraits(o.processes[0]);
   std::string list;
   for (const std::string &n : o.eftWeights) list += (list.empty() ? "" : ",") + n;
   for (size_t i = 0; i < o.eftWeights.size(); ++i) {
      const std::string &n = o.eftWeights[i];
      // The order of the tests gives the most fitting message: a misspelt name is reported as
      // unknown before the process is blamed for not having it. Past the first test `set` is not
      // kNone, so a process without couplings fails the comparison with t->couplings.
      const CouplingSet set = CouplingSetOf(n);
      if (set == CouplingSet::kNone)
         cl.Refuse("--eft-weights " + list + ": unknown coupling " + n + " (the couplings are " +
                   CouplingNameList(CouplingSet::kHiggsVertex) + " and " +
                   CouplingNameList(CouplingSet::kTripleGauge) + ")");
      if (IsProcessString(o.processes[0]))
         cl.Refuse("--eft-weights " + list + ": a process string takes --coupling, not yet --eft-weights (the "
                   "coefficient weights are those of the named processes)");
      if (set != t->couplings)
         cl.Refuse("--eft-weights " + list + ": process " + o.processes[0] + " has no coupling " + n +
                   (t->couplings == CouplingSet::kNone
                       ? " (it has no anomalous couplings)"
                       : " (its couplings are " + CouplingNameList(t->couplings) + ")"));
      // Searches only the names before position i, so a name does not match itself and the second
      // occurrence is the one reported.
      if (std::find(o.eftWeights.begin(), o.eftWeights.begin() + i, n) != o.eftWeights.begin() + i)
         cl.Refuse("--eft-weights " + list + ": coupling " + n + " given twice");
   }
}

// The bytes an event takes at the least in each format, by the number of
// final-state particles and beams of its record (three quarters of what ZH,
// WW and ZZZ samples take, whose records also hold their bosons).
double LeastBytes(const std::string &format, int particles)
{
   // `particles` includes the two beams. Four final particles make 6: 734 bytes an event for lhe,
   // 912 for hepmc and 150 for the others.
   if (format == "lhe") return 170. + 94. * particles;
   if (format == "hepmc") return 30. + 147. * particles;
   return 25. * particles; // compressed: lhe.gz, root
}

} // namespace

SampleSettings SampleOptions::Settings() const
{
   // sigma.points is not set here: the number given with -N goes into s.events, for weighted
   // samples too.
   SampleSettings s;
   s.sigma.threads = threads;
   s.sigma.precision = precision;
   s.sigma.maxPoints = maxPoints;
   s.sigma.shard = shard;
   s.events = events;
   s.margin = margin;
   s.truncation = truncation;
   s.weighted = weighted;
   s.eftWeights = eftWeights;
   s.crossingAngleMrad = crossingAngleMrad;
   return s;
}

// Conditions on a single value sit in the validators. Those that link two options come after
// Parse, since the options may be given in any order.
SampleOptions ReadSampleOptions(CommandLine &cl, int argc, char **argv, const std::string &footer, bool needsOutput)
{
   SampleOptions o;
   CLI::App &app = cl.Start(o, footer);
   app.add_option(
      "-N,--events", o.events,
      "unweighted events to generate, 1 to 10^9 (default 10000); with --weighted, the points of sigma's estimate")
      ->check(NumberCheck<long long>([](long long n) { return n >= 1 && n <= kMaxEvents; },
                                     "is not an event count from 1 to 1000000000 (make more in shards)"));
   // Where needsOutput is false the option may be left out, and the path checks at the end are
   // then skipped.
   app.add_option("-o,--output", o.output, "event file: .lhe, .lhe.gz, .root, .hepmc or .hepmc.gz")
      ->required(needsOutput)
      ->check(CLI::Validator(
         [](std::string &s) { return NotAnEventFile(s); },
         ""));
   app.add_option("--margin", o.margin, "safety margin on the largest weight, 1 <= F <= 100 (default 1.2)")
      ->check(Within(1., 100., false, "is not a margin from 1 to 100"));
   app.add_option("--truncation", o.truncation,
                  "the largest weight is taken where the estimating points above it carry this share of sigma, "
                  "0 <= F <= 0.01; 0: the very largest (default 1e-3); a point above the maximum gives "
                  "weight/maximum events on average, copies of one, so that no weight is truncated")
      ->check(Within(0., 0.01, false, "is not a share from 0 to 0.01"));
   cl.AddPrecisionOptions(o.precision, o.maxPoints);
   std::string shard;
   // The validator only tests the text, and its inner Shard is thrown away. The text is parsed
   // again after Parse to fill o.shard, where the result needs no test because the validator has
   // already accepted it.
   app.add_option("--shard", shard, "make shard K of M (K/M, 1 <= K <= M)")
      ->check(CLI::Validator(
         [](std::string &s) {
            Shard shard;
            return ParseShard(s, shard) ? std::string()
                                        : "value " + s + " is not a shard K/M with 1 <= K <= M < 2^64 in decimal digits";
         },
         ""));
   app.add_flag("--isr-pt", o.isrPt,
                "ISR photons at angles to their beams, from the leading-log distribution 1/(1 - beta cos theta), "
                "the hard system recoiling: what --isr gives (kept for the command lines that name it)");
   // Kept in a local variable, because it is merged into o.isrPt below and not passed on by
   // itself.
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
   // 3000 points make three whole chunks, while 2500 leave a remainder of 500 and are refused.
   if (o.weighted && o.events % kWeightedChunk != 0)
      cl.Refuse("--events " + std::to_string(o.events) +
                ": the points of a weighted sample come in whole chunks: give a multiple of 1000");
   // Shard 1/1 counts as whole and is accepted together with --weighted.
   if (o.weighted && !o.shard.Whole())
      cl.Refuse("--weighted: shards are merged as unweighted samples; make a weighted sample in one run");
   cl.CheckAgainstProcesses(o);
   if (o.isrPt && !o.isr) cl.Refuse("--isr-pt: turns the photons of --isr; add --isr");
   if (isrCollinear && !o.isr) cl.Refuse("--isr-collinear: keeps the photons of --isr along the beams; add --isr");
   if (isrCollinear && o.isrPt)
      cl.Refuse("--isr-collinear: the photons cannot be collinear and at angles; leave out --isr-pt");
   // Replaces what the user typed by what applies: --isr alone gives true, --isr with
   // --isr-collinear gives false, and without --isr it is false. The refusals above must come
   // first, as they need to know whether --isr-pt was really given.
   o.isrPt = o.isr && !isrCollinear;
   SplitEftWeights(cl, o);
   CheckEftWeights(cl, o);
   if (o.output.empty()) return o;
   cl.CheckOutputPath("--output", o.output);
   // Comparing three characters covers both the plain and the compressed Les Houches format.
   if (EventFileFormat(o.output).compare(0, 3, "lhe") == 0) {
      // The Pythia settings beside the file name it in a line of their own.
      if (o.output.find_first_of(" \t\n\v\f\r!#") != std::string::npos)
         cl.Refuse("--output " + Printable(o.output) +
                   ": a Les Houches file's name cannot hold white space, '!' or '#' (its Pythia settings name it)");
      cl.CheckOutputPath("--output", o.output + ".cmnd");
   }
   return o;
}

void CheckRoom(const CommandLine &cl, const SampleOptions &o, const Process &process)
{
   if (o.output.empty()) return;
   const std::string dir = DirectoryOf(o.output);
   struct statvfs fs;
   // If the file system cannot be queried, the check is skipped and the run goes ahead.
   if (statvfs(dir.c_str(), &fs) != 0) return;
   // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are made double
   // before multiplying, so the product cannot overflow an integer.
   const double free = double(fs.f_bavail) * double(fs.f_frsize);
   // The size is a lower estimate, so passing does not promise that the file will fit. A million
   // lhe events with four final particles need about 0.73 GB. The 2 added here stands for the
   // beams.
   const double need = double(o.events) * LeastBytes(EventFileFormat(o.output), process.NumParticles() + 2);
   if (need <= free) return;
   char message[256];
   // snprintf cuts the message to the buffer if the directory name is long.
   std::snprintf(message, sizeof message, ": %lld events need at least %.3g GB in %s, which has %.3g GB free", o.events,
                 need / 1e9, dir.c_str(), free / 1e9);
   cl.Refuse("--events " + std::to_string(o.events) + message);
}

} // namespace lcgen
