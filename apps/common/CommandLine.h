#ifndef MIRELTA_APPS_COMMANDLINE_H
#define MIRELTA_APPS_COMMANDLINE_H
//*************************************************************************
//* lcgen::CommandLine
//*   The command line both programs share: the options that set up a
//*   process (process, energy, polarisations, channels, cut, diagrams),
//*   the seed and the threads, with the checks every value gets before any
//*   work starts. A bad value is refused with a message that names the
//*   option and the value, and exit status 2; a command line made for a
//*   function call (kReport) hands the message to its caller instead.
//*************************************************************************

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <CLI/CLI.hpp>

#include "gen/setup/ParameterFiles.h"
#include "gen/setup/Processes.h"
#include "gen/support/Formatting.h"

namespace lcgen {

const int kExitUsage = 2;         // a bad option
const int kExitMissedTarget = 3;  // the run did not reach what it was asked for

// The values of the shared options.
struct ProcessOptions {
   std::vector<std::string> processes;
   bool allProcesses = false;              // -p all, or the default table
   double sqrts = -1.;                     // < 0: 500 GeV, 1 TeV for NNHH
   std::vector<double> pol = {-0.8, 0.3};
   std::vector<int> channels;
   double maxCos = -1.;                    // < 0: the process's default cut
   std::uint64_t seed = 12345;
   int threads = 1;
   bool verbose = false;
   bool complete = false;
   bool inclusive = false;
   bool isr = false;
   bool isrPt = false;                 // ISR photons at angles to their beams (events)
   std::string collider;               // --collider: a preset of spreads and crossing angle
   std::vector<double> energySpread;   // --energy-spread: relative Gaussian widths, of both beams or e-, e+
   std::vector<std::string> beamstrahlung; // --beamstrahlung: files or shipped configurations, of both or e-, e+
   std::string beamEventsFile;         // --beam-events: collisions of a beam-beam simulation
   double crossingAngle = -1.;         // --crossing-angle: half-angle [mrad]; < 0: not given
   std::array<double, 2> spread{};     // the widths of the e- and e+ beams (preset or given)
   std::array<BeamstrahlungSpectrum, 2> spectrum; // what --beamstrahlung names
   std::shared_ptr<const BeamEventFile> beamEvents; // what --beam-events holds
   double crossingAngleMrad = 0.;      // the half-angle used (preset or given)
   std::string parametersFile;         // --parameters: a file or a shipped set
   GENSMParameters parameters;         // what it holds (the default set without it)
   std::vector<std::string> couplings; // --coupling NAME=VALUE, as given
   CouplingPoint couplingPoint;        // what they set
   std::vector<std::string> cutTexts;  // --cut 'EXPR OP VALUE', as given
   std::vector<Cut> cuts;              // what they say

   // The set-up of one of the processes.
   Setup SetupFor(const std::string &process) const;
};

// Whole numbers on the command line are decimal, in every option of every
// program: digits, a '-' in front where the option takes negative values,
// and no leading zero but in "0" itself. "010", "0x10", "1e3", "+5" and
// "1_000" are refused, not read in another base or rounded; a value outside
// the option's range is refused, never clamped.
enum class Decimal { kOk, kNotDecimal, kOutOfRange };
template <typename T>
Decimal ParseDecimal(const std::string &s, T &value)
{
   static_assert(std::is_integral<T>::value, "decimal whole numbers only");
   const std::size_t digits = s.size() - (!s.empty() && s[0] == '-');
   const char *first = s.data() + (s.size() - digits);
   if (digits == 0 || (first[0] == '0' && digits > 1) || (first[0] == '0' && s[0] == '-') ||
       std::find_if_not(first, s.data() + s.size(), [](char c) { return c >= '0' && c <= '9'; }) != s.data() + s.size())
      return Decimal::kNotDecimal;
   if (std::is_unsigned<T>::value && s[0] == '-') return Decimal::kOutOfRange;
   const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
   return r.ec == std::errc() ? Decimal::kOk : Decimal::kOutOfRange;
}

// A check of a number option: the whole string must be a number of type T
// (a decimal whole number for integral T) for which ok(value) holds;
// otherwise the message names the value and the rule.
template <typename T>
CLI::Validator NumberCheck(std::function<bool(T)> ok, const std::string &rule)
{
   return CLI::Validator(
      [ok, rule](std::string &s) {
         T v{};
         if constexpr (std::is_integral<T>::value) {
            const Decimal d = ParseDecimal(s, v);
            if (d == Decimal::kNotDecimal) return "value " + s + " is not a whole number in decimal digits";
            if (d == Decimal::kOutOfRange) return "value " + s + " " + rule;
         } else if (!CLI::detail::lexical_cast(s, v)) {
            return "value " + s + " is not a number";
         }
         return ok(v) ? std::string() : "value " + s + " " + rule;
      },
      "");
}

// A finite number in (lo, hi] (openBelow) or [lo, hi].
CLI::Validator Within(double lo, double hi, bool openBelow, const std::string &rule);

class CommandLine {
public:
   // What a refusal, --help or --list-diagrams does: print and exit (a
   // program), or end the parse with a Stop that the caller catches (a
   // function that takes its options as command-line words).
   enum Ending { kExit, kReport };
   // The end of a command line before any work: the exit status and what
   // was to be printed (a refusal's message, the help, the diagrams).
   struct Stop {
      int status;
      std::string text;
   };

   // `manyProcesses`: -p takes a list (and "all"); otherwise exactly one.
   CommandLine(const std::string &program, const std::string &description, bool manyProcesses,
               Ending ending = kExit);

   CLI::App &App() { return fApp; }
   // The help footer and the shared options; returns the application for
   // the program's own options.
   CLI::App &Start(ProcessOptions &o, const std::string &footer)
   {
      fApp.footer(footer);
      AddProcessOptions(o);
      return fApp;
   }
   // Adds -p -e --pol -c --cos-cut -s -t --verbose --complete --inclusive
   // --isr --collider --energy-spread --beamstrahlung --beam-events
   // --crossing-angle --parameters.
   void AddProcessOptions(ProcessOptions &o);
   // Adds --precision (target relative error of sigma) and --max-points (the
   // cap of estimating points while running to it).
   void AddPrecisionOptions(double &precision, long long &maxPoints);
   // Parses; exits with 0 after --help and with kExitUsage on a bad option.
   void Parse(int argc, char **argv, ProcessOptions &o);

   // A usage error found after parsing: the message, and the exit (or the Stop).
   [[noreturn]] void Refuse(const std::string &message) const;
   void ReadCouplings(ProcessOptions &o) const; // --coupling into o.couplingPoint
   void ReadCuts(ProcessOptions &o) const;      // --cut into o.cuts
   // Every cut names a particle of the process's final state (a run of
   // the whole table takes each cut where it applies).
   void CheckCuts(const Process &p, const ProcessOptions &o) const;
   // Channels and cut against every chosen process.
   void CheckAgainstProcesses(const ProcessOptions &o) const;
   void CheckUndecayed(const std::vector<int> &channels, const ProcessTraits &t) const;
   // An output file that can be written (see lcgen::CheckOutputPath).
   void CheckOutputPath(const std::string &option, const std::string &path) const;
   // The largest sqrt(s_hat) the beams reach lies above the process's threshold.
   void CheckThreshold(const Process &p) const;
   // Warns on standard error when a beamstrahlung spectrum belongs to
   // another energy than the process's (by more than 2 %).
   void CheckSpectrumEnergy(const Process &p, const ProcessOptions &o) const;

   // Processes, channel numbers and exit statuses, for --help.
   static std::string ProcessHelp();

private:
   void WarnOfParameters(const std::string &path, const ParameterNotes &notes,
                         const std::vector<std::string> &processes, bool complete) const;

   // Prints `text` (on standard output for status 0) and exits, or throws the Stop.
   [[noreturn]] void End(int status, const std::string &text) const;

   std::string fProgram;
   bool fManyProcesses;
   Ending fEnding;
   CLI::App fApp;
   // The beams after parsing: the preset, the spectra, the file, the angle.
   void ReadBeams(ProcessOptions &o) const;
   // -p: a list of short names split, a process string checked.
   void ReadProcessStrings(ProcessOptions &o) const;
   // --list-diagrams: the diagrams of the process string of -p, and the exit.
   [[noreturn]] void PrintDiagrams(const ProcessOptions &o) const;
   // --list-processes: the hand-written processes of the registry, and the exit.
   [[noreturn]] static void PrintProcesses();
};

} // namespace lcgen

#endif
