#ifndef MIRELTA_APPS_COMMANDLINE_H
#define MIRELTA_APPS_COMMANDLINE_H
//*************************************************************************
//* xsec::CommandLine
//*   The command line both programs share: the options that set up a
//*   process (process, energy, polarisations, channels, cut, diagrams),
//*   the seed and the threads, with the checks every value gets before any
//*   work starts. A bad value is refused with a message that names the
//*   option and the value, and exit status 2.
//*************************************************************************

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <CLI/CLI.hpp>

#include "Processes.h"

namespace xsec {

const int kExitUsage = 2;         // a bad option
const int kExitMissedTarget = 3;  // the run did not reach what it was asked for

// The values of the shared options.
struct ProcessOptions {
   std::vector<std::string> processes;
   double sqrts = -1.;                     // < 0: 500 GeV, 1 TeV for NNHH
   std::vector<double> pol = {-0.8, 0.3};
   std::vector<int> channels;
   double maxCos = -1.;                    // < 0: the process's default cut
   unsigned long seed = 12345;
   int threads = 1;
   bool verbose = false;
   bool complete = false;
   bool inclusive = false;
   bool isr = false;
   double energySpread = 0.;           // relative Gaussian width of each beam's energy
   std::string beamstrahlung;          // a file or a shipped configuration
   BeamstrahlungSpectrum spectrum;     // what --beamstrahlung names

   // The set-up of one of the processes.
   Setup SetupFor(const std::string &process) const;
};

// A check of a number option: the whole string must be a number of type T
// for which ok(value) holds; otherwise the message names the value and the
// rule.
template <typename T>
CLI::Validator NumberCheck(std::function<bool(T)> ok, const std::string &rule)
{
   return CLI::Validator(
      [ok, rule](std::string &s) {
         T v{};
         if (!CLI::detail::lexical_cast(s, v))
            return "value " + s + (std::is_integral<T>::value ? " is not a whole number" : " is not a number");
         return ok(v) ? std::string() : "value " + s + " " + rule;
      },
      "");
}

// A finite number in (lo, hi] (openBelow) or [lo, hi].
CLI::Validator Within(double lo, double hi, bool openBelow, const std::string &rule);

class CommandLine {
public:
   // `manyProcesses`: -p takes a list (and "all"); otherwise exactly one.
   CommandLine(const std::string &program, const std::string &description, bool manyProcesses);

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
   // --isr --energy-spread --beamstrahlung.
   void AddProcessOptions(ProcessOptions &o);
   // Adds --precision (target relative error of sigma) and --max-points (the
   // cap of estimating points while running to it).
   void AddPrecisionOptions(double &precision, long long &maxPoints);
   // Parses; exits with 0 after --help and with kExitUsage on a bad option.
   void Parse(int argc, char **argv, ProcessOptions &o);

   // A usage error found after parsing: the message, and the exit.
   [[noreturn]] void Refuse(const std::string &message) const;
   // Channels and cut against every chosen process.
   void CheckAgainstProcesses(const ProcessOptions &o) const;
   // An output file that can be written: its directory exists and is
   // writable, and an existing file is writable.
   void CheckOutputPath(const std::string &option, const std::string &path) const;
   // The energy of the set-up lies above the process's threshold.
   void CheckThreshold(const Process &p) const;

   // Processes, channel numbers and exit statuses, for --help.
   static std::string ProcessHelp();

private:
   std::string fProgram;
   bool fManyProcesses;
   CLI::App fApp;
};

std::string Join(const std::vector<int> &v);

} // namespace xsec

#endif
