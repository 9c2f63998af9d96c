#ifndef MIRELTA_APPS_PROGRAMOPTIONS_H
#define MIRELTA_APPS_PROGRAMOPTIONS_H
//*************************************************************************
//* lcgen::CrossSectionOptions, lcgen::SampleOptions
//*   The options of mirelta-xsec and of mirelta-gen, read and checked as
//*   each program reads them, and mirelta-gen's run on them; the Python
//*   package reads its keyword arguments through the same functions, from
//*   command-line words, and runs the same steps (Calls.h).
//*************************************************************************

#include <cstdint>
#include <string>
#include <vector>

#include "Calls.h"
#include "CommandLine.h"
#include "gen/run/Sample.h"

namespace lcgen {

class ProgressLine;

// mirelta-xsec's.
struct CrossSectionOptions : ProcessOptions {
   long long points = 0;          // 0: until the target precision
   long long maxPoints = 5000000; // the cap of a run to the target precision
   double precision = 0.005;
   std::string output;            // ROOT file with histograms (and a PNG beside it)
   std::string format = "table";
   bool timing = true;

   // How sigma is estimated.
   SigmaSettings Sigma() const;
};

// Reads and checks mirelta-xsec's command line, its --help ending with `footer`.
CrossSectionOptions ReadCrossSectionOptions(CommandLine &cl, int argc, char **argv, const std::string &footer);

// The picture of the histograms beside their ROOT file: x.root -> x.png.
std::string PictureOf(const std::string &file);

// mirelta-gen's.
struct SampleOptions : ProcessOptions {
   long long events = 10000;
   std::string output;
   double margin = 1.2;           // wmax = margin x the largest weight of the estimate...
   double truncation = 1e-3;      // ... above which its points carry at most this share of sigma
   double precision = 0.005;      // target relative error of sigma
   long long maxPoints = 5000000; // estimating points at most
   Shard shard;                   // --shard K/M
   bool check = false;            // --check: the options only, no work
   bool weighted = false;         // --weighted: the points of sigma's estimate, each with its weight
   std::vector<std::string> eftWeightsText; // --eft-weights as given: comma-separated names
   std::vector<std::string> eftWeights; // the couplings of the coefficient weights

   SampleSettings Settings() const;
};

// One run writes at most this many events (more go in shards).
const long long kMaxEvents = 1000000000;

// Reads and checks mirelta-gen's command line, its --help ending with
// `footer`; without `needsOutput`, -o may be left out (the events then go
// to the caller alone).
SampleOptions ReadSampleOptions(CommandLine &cl, int argc, char **argv, const std::string &footer,
                                bool needsOutput = true);

// Refuses a sample that cannot fit on the output's file system.
void CheckRoom(const CommandLine &cl, const SampleOptions &o, const Process &process);

// mirelta-gen's run of `o`: the checks that need the process (refusals go
// through `cl`), nothing more with --check; then sigma, and the events to
// the file of -o, recording `command`, or without one into the call. The
// phases show on `line` if given.
GenerationCall RunSample(const CommandLine &cl, const SampleOptions &o, const std::string &command,
                         ProgressLine *line = nullptr);

} // namespace lcgen

#endif
