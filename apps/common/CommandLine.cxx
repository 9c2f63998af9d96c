/*
 * Declares the options shared by the programs, parses them into a ProcessOptions and refuses
 * combinations that make no sense. AddProcessOptions binds the options to fields, Parse fills them
 * and then works out couplings, cuts, processes and beams in an order where later steps use
 * earlier ones, and SetupFor turns the result into the setup of one process. The Check methods
 * compare the options with process traits or with a built process. Refusals and help end in End,
 * which exits the program or throws Stop, so code after a Refuse can rely on the condition having
 * been met.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "gen/setup/GeneralProcess.h"
#include "gen/files/OutputFiles.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/files/TextFiles.h"
#include "LCME/LCMERegistry.h"

namespace lcgen {

namespace {
// Joins without blanks, the way lists are typed on the command line.
std::string Listed(const std::vector<std::string> &v)
{
   std::string s;
   for (const std::string &x : v) s += (s.empty() ? "" : ",") + x;
   return s;
}

// "A", "A and B", "A, B and C".
std::string Enumerated(const std::vector<std::string> &items)
{
   std::string s;
   for (std::size_t i = 0; i < items.size(); ++i)
      s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
   return s;
}

// What `value` gives the registry's processes (empty: nothing), with the
// processes it gives each, in the order of the registry.
using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
// Groups stand in the order in which their value first appears in the registry, which a sorted map
// would lose. The search is linear, which is enough for a short table read for help texts and
// messages.
Groups GroupedBy(const std::function<std::string(const lcme::ProcessEntry &)> &value)
{
   Groups groups;
   for (const lcme::ProcessEntry &e : lcme::Processes()) {
      const std::string v = value(e);
      if (v.empty()) continue;
      auto g = std::find_if(groups.begin(), groups.end(), [&](const auto &x) { return x.first == v; });
      // The iterator returned by insert is taken because the insertion may move the groups and
      // leave g dangling.
      if (g == groups.end()) g = groups.insert(groups.end(), {v, {}});
      g->second.push_back(e.name);
   }
   return groups;
}

// "v1 in A and B, v2 in C" (`in` " for ": "1000 for NNHH").
std::string ByValue(const std::function<std::string(const lcme::ProcessEntry &)> &value, const char *in = " in ")
{
   std::string s;
   for (const auto &[v, names] : GroupedBy(value)) s += (s.empty() ? "" : ", ") + v + in + Enumerated(names);
   return s;
}

// The processes that `value` gives something, as "(only A and B have)" or
// "(only A has)", `what` after the verb.
std::string OnlyThose(const std::function<std::string(const lcme::ProcessEntry &)> &value, const std::string &what)
{
   // Names are gathered group by group, so processes sharing a value stand together even when the
   // registry has others between them. With A and B found and "one" as what, the text is "(only A
   // and B have one)".
   std::vector<std::string> names;
   for (const auto &group : GroupedBy(value)) names.insert(names.end(), group.second.begin(), group.second.end());
   return "(only " + Enumerated(names) + (names.size() == 1 ? " has" : " have") + (what.empty() ? "" : " " + what) +
          ")";
}

// Registry texts may be null; as an empty string they are skipped by GroupedBy.
std::string Text(const char *s) { return s ? s : ""; }

// The default energies, "(default 500, 1000 for NNHH)".
std::string DefaultEnergies()
{
   // Processes at 500 give an empty text and drop out, so only the exceptions are listed after the
   // common default.
   const std::string others = ByValue(
      [](const lcme::ProcessEntry &e) {
         std::ostringstream os;
         if (e.sqrts != 500.) os << e.sqrts;
         return os.str();
      },
      " for ");
   return "(default 500" + (others.empty() ? "" : ", " + others) + ")";
}
} // namespace

Setup ProcessOptions::SetupFor(const std::string &process) const
{
   Setup s;
   s.process = process;
   // An energy that was not given is not positive, and each process then falls back on its own
   // default. In a run of several processes the setups can therefore differ in energy.
   s.sqrts = sqrts > 0 ? sqrts : DefaultSqrts(process);
   s.polE = pol[0];
   s.polP = pol[1];
   s.channels = channels;
   s.maxCosLepton = maxCos;
   s.complete = complete;
   s.inclusive = inclusive;
   s.beams.isr = isr;
   s.beams.isrPt = isrPt;
   s.beams.energySpread = spread;
   s.beams.beamstrahlung = !beamstrahlung.empty();
   s.beams.spectrum = spectrum;
   s.beams.beamEvents = beamEvents;
   // From milliradians to radians: 15 becomes 0.015.
   s.beams.crossingAngle = crossingAngleMrad / 1000.;
   s.parameters = parameters;
   // A row of the default table keeps the cuts it needs.
   for (const TableRow &row : TableRows())
      if (allProcesses && row.process == process) s.cuts = row.cuts;
   // The user's cuts are added to those of the table row and do not replace them.
   s.cuts.insert(s.cuts.end(), cuts.begin(), cuts.end());
   // In the whole table each process takes the couplings it has.
   const ProcessTraits *t = FindTraits(process);
   // A process string takes every coupling given, while a named process takes only those of its
   // own set. With the whole table and a1=0.1, a process with the triple-gauge set keeps its
   // couplings untouched. A process without traits gets none.
   for (const auto &[name, value] : couplingPoint)
      if (t && (IsProcessString(process) || CouplingSetOf(name) == t->couplings)) s.couplings[name] = value;
   return s;
}

// Both ends are included unless openBelow leaves out the lower one. NaN and infinities are refused
// in any case, so HUGE_VAL as the upper end means any finite number: Within(0, HUGE_VAL, true)
// takes 500 but neither 0 nor inf.
CLI::Validator Within(double lo, double hi, bool openBelow, const std::string &rule)
{
   return NumberCheck<double>([=](double v) { return std::isfinite(v) && (openBelow ? v > lo : v >= lo) && v <= hi; },
                              rule);
}

namespace {
// hardware_concurrency may return 0 when the number is unknown; counting that as one core still
// allows 4 threads. With 8 it allows 32.
int MaxThreads()
{
   return 4 * int(std::max(1u, std::thread::hardware_concurrency()));
}
} // namespace

// manyProcesses decides whether -p takes a list and what its absence means, and ending decides
// whether a stop exits the program or throws. Options are not declared here; AddProcessOptions has
// to run before Parse.
CommandLine::CommandLine(const std::string &program, const std::string &description, bool manyProcesses,
                         Ending ending)
   : fProgram(program), fManyProcesses(manyProcesses), fEnding(ending), fApp(program + ": " + description, program)
{
}

namespace {
// What channel 0 does in a process, for --help.
std::string Undecayed(const ProcessTraits &t)
{
   // The bosons string has one letter per boson, so its length is the number of channel numbers
   // the process takes.
   const size_t n = std::string(t.bosons).size();
   if (t.undecayed == ProcessTraits::kAll) return "; 0,0 leaves both undecayed";
   if (t.undecayed != ProcessTraits::kTrailing) return "";
   return n == 1 ? "; 0 leaves it undecayed" : "; 0 leaves the last ones undecayed (e.g. 5,0)";
}
} // namespace

std::string CommandLine::ProcessHelp()
{
   std::ostringstream os;
   os << "\nProcesses (-p) and the channel numbers (-c) each takes, in order:\n";
   for (const std::string &n : ProcessNames()) {
      const ProcessTraits *t = FindTraits(n);
      std::string bosons;
      for (const char *b = t->bosons; *b; ++b) bosons += std::string(bosons.empty() ? "" : ", ") + *b;
      // The padding assumes names of at most six characters; a longer one would wrap the unsigned
      // difference and ask for an enormous string. The note on undecayed bosons is left out when
      // the traits bring their own channel text.
      os << "  " << n << std::string(6 - n.size(), ' ')
         << (t->channels ? t->channels
             : bosons == "f" ? "the fermion f by its Z channel"
             : bosons.empty() ? "no channels"
                              : "channels of " + bosons)
         << (t->hasAngularCut ? "; --cos-cut applies" : "") << (t->hasComplete ? "; --complete applies" : "")
         << (t->couplings == CouplingSet::kHiggsVertex ? "; --coupling a1, a2, a3 applies"
             : t->couplings == CouplingSet::kTripleGauge ? "; --coupling of the W-W-V vertices applies"
                                                          : "")
         << (t->channels ? "" : Undecayed(*t)) << "\n";
   }
   // One more blank for single digits keeps the numbers right-aligned.
   const auto number = [](int m) { return std::string(m < 10 ? "   " : "  ") + std::to_string(m) + "  "; };
   os << "\nZ decay channels:\n";
   for (int m = 1; m <= NumChannels('Z'); ++m) os << number(m) << ChannelName('Z', m) << "\n";
   // A W channel number means the same decay, charge-conjugated, for either W.
   os << "\nW decay channels (the same number for the W- and the W+):\n";
   // A first pass finds the longest W- decay name so that the W+ column lines up. With a longest
   // name of 10, a name of 6 is followed by 8 blanks.
   std::size_t width = 0;
   for (int m = 1; m <= NumChannels('W'); ++m) width = std::max(width, ChannelName('W', m).size());
   for (int m = 1; m <= NumChannels('W'); ++m) {
      const std::string minus = ChannelName('W', m);
      os << number(m) << minus << std::string(width + 4 - minus.size(), ' ') << ChannelName('W', m, true) << "\n";
   }
   return os.str();
}

// The options keep references to the fields of o, and a callback captures o itself, so o must
// outlive the parsing and be the same object that is handed to Parse.
void CommandLine::AddProcessOptions(ProcessOptions &o)
{
   std::vector<std::string> names = ProcessNames();
   // A value with '>' is a process string, kept whole (its decays have commas).
   auto namesOrString = [](const std::vector<std::string> &known, bool list) {
      // The known names are captured by value because the local list is gone when the check runs.
      // In CLI11 an empty string returned from a validator means the value is accepted.
      return CLI::Validator(
         [known, list](std::string &s) {
            // Only the form is recognised here. The string is checked in ReadProcessStrings, once
            // the parameters and cuts it needs have been read.
            if (IsProcessString(s)) return std::string();
            std::stringstream items(s);
            // Without a list the separator is a null character, so the text is compared as one
            // item and "ZH,WW" is refused where one process is expected.
            for (std::string item; std::getline(items, item, list ? ',' : '\0');)
               if (std::find(known.begin(), known.end(), item) == known.end())
                  return item + " not in {" + Listed(known) + "} nor a process string such as \"e+ e- > mu+ mu-\"";
            return std::string();
         },
         "");
   };
   if (fManyProcesses) {
      // Added as an accepted word for this form only; Parse later replaces it by the rows of the
      // table.
      names.push_back("all");
      fApp.add_option("-p,--process", o.processes,
                      "processes, comma-separated, or all (default: all), or one process string such as "
                      "\"e+ e- > z h, z > mu+ mu-\"")
         ->check(namesOrString(names, true));
   } else {
      fApp.add_option("-p,--process", o.processes,
                      "the process (default ZH), or a process string such as \"e+ e- > z h, z > mu+ mu-\"")
         ->expected(1)
         ->check(namesOrString(names, false));
   }
   // Before the other options' checks: the listing needs nothing but -p.
   fApp.add_flag_callback("--list-processes", PrintProcesses,
                          "print the hand-written processes, one line each: name, default energy [GeV], class and "
                          "final state in the default channels; and stop");
   // The callback runs during parsing, before the steps that follow it in Parse. It therefore sees
   // -p as typed and the parameters as o was constructed with, not those of --parameters.
   fApp.add_flag_callback("--list-diagrams", [this, &o] { PrintDiagrams(o); },
                          "print the Feynman diagrams of the process string of -p, one line each, for every "
                          "subprocess, then \"N diagrams\", and stop");
   fApp.add_option("-e,--sqrts", o.sqrts, "centre-of-mass energy [GeV] " + DefaultEnergies())
      ->check(Within(0., HUGE_VAL, true, "is not a finite energy above 0"));
   fApp.add_option("--pol", o.pol, "beam polarisations P(e-),P(e+), each in [-1, 1] (default -0.8,0.3)")
      ->delimiter(',')
      ->expected(2)
      ->check(Within(-1., 1., false, "is not a polarisation in [-1, 1]"));
   // The word all is rewritten to the text of kAnyChannel so that it converts to a number like the
   // rest. That number itself is refused when typed, so the special value can only come from the
   // word. Whether a channel exists for a boson is settled in CheckAgainstProcesses.
   fApp.add_option("-c,--channels", o.channels,
                   "decay-channel numbers of the bosons, in the process's order; all for a boson picks its channel "
                   "event by event, as --inclusive does for every boson")
      ->delimiter(',')
      ->transform(CLI::Validator(
         [number = NumberCheck<int>([](int c) { return c != kAnyChannel; }, "is not a channel number")](std::string &s) {
            if (s != "all") return number(s);
            s = std::to_string(kAnyChannel);
            return std::string();
         },
         ""));
   fApp.add_option("--cos-cut", o.maxCos, "keep |cos(theta)| of the scattered e+- below X, 0 < X <= 1 (EEZ)")
      ->check(Within(0., 1., true, "is not a cut in (0, 1]"));
   // One argument per occurrence, with all occurrences kept: the vector would otherwise go on
   // taking the words that follow. The texts are only stored here and parsed in ReadCuts.
   fApp.add_option("--cut", o.cutTexts,
                   "'EXPR OP VALUE', repeatable: keep the points where it holds, OP < or >, EXPR one of e(P), pt(P) "
                   "[GeV], cos(P), |cos(P)| (to the e- beam), m(P,Q) [GeV], angle(P,Q) [degrees], P and Q particle "
                   "names, labels (l+, l-, vl, vl~, j) or PDG codes; it holds for every particle P stands for, and "
                   "for every pair; e.g. --cut 'pt(a) > 10' --cut '|cos(a)| < 0.95'")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
   // The condition accepts every value because the range of the 64-bit type is the whole rule;
   // NumberCheck is there to refuse text that is no such number.
   fApp.add_option("-s,--seed", o.seed, "random seed, 0 to 2^64 - 1 (default 12345)")
      ->check(NumberCheck<std::uint64_t>([](std::uint64_t) { return true; },
                                         "is not a seed from 0 to 18446744073709551615"));
   // Taken once so that the limit tested and the limit named in the message agree.
   const int maxThreads = MaxThreads();
   fApp.add_option("-t,--threads", o.threads, "threads, one matrix-element object each (default 1)")
      ->check(NumberCheck<int>([maxThreads](int n) { return n >= 1 && n <= maxThreads; },
                               "is not a thread count from 1 to " + std::to_string(maxThreads) +
                                  " (four per core)"));
   fApp.add_flag("--verbose", o.verbose, "show the library's announcements and decay tables");
   fApp.add_flag("--complete", o.complete,
                 "every Standard Model diagram of the final state: " +
                    ByValue([](const lcme::ProcessEntry &e) { return Text(e.complete); }));
   fApp.add_flag("--inclusive", o.inclusive,
                 "every boson's decay channel picked event by event in proportion to its branching ratio, so that "
                 "sigma is summed over all channels");
   fApp.add_flag("--isr", o.isr,
                 "initial-state radiation of both beams (electron structure function); in mirelta-gen's events its "
                 "photons leave the beams at their leading-log angles (--isr-collinear: along the beams)");
   std::string colliders;
   for (const std::string &c : ColliderNames())
      colliders += (colliders.empty() ? "" : "; ") + c + " at " + PresetEnergies(c);
   fApp.add_option("--collider", o.collider,
                   "the beams of a circular collider at -e: the Gaussian energy spread of each beam (with "
                   "beamstrahlung) and the crossing angle of its design report (" + colliders +
                      "); --energy-spread and --crossing-angle given as well take their place")
      ->check(CLI::IsMember(ColliderNames()));
   // One value serves both beams, two are for e- and e+ in that order; ReadBeams takes the first
   // and the last of the list.
   fApp.add_option("--energy-spread", o.energySpread,
                   "Gaussian beam-energy spread, relative width 0 <= R <= 0.1; R1,R2: of the e- and e+ beams")
      ->delimiter(',')
      ->expected(1, 2)
      ->check(Within(0., 0.1, false, "is not a relative width in [0, 0.1]"));
   // The list of names is put together when the option is declared, in every run and not only for
   // --help.
   fApp.add_option("--beamstrahlung", o.beamstrahlung,
                   "beamstrahlung spectrum of both beams: a file of parameters or one of " + ShippedBeamstrahlung() +
                      "; A,B: of the e- and e+ beams")
      ->delimiter(',')
      ->expected(1, 2);
   fApp.add_option("--beam-events", o.beamEventsFile,
                   "collisions of a beam-beam simulation: a file of lines \"E(e-) E(e+)\" [GeV] (further columns "
                   "ignored, # comments), each point taking one of them, or the shipped example "
                   "beam-events-ILC250.txt; with ISR and --energy-spread, not with --beamstrahlung");
   // Zero is a valid choice and differs from leaving the option out: it sets head-on beams even
   // when a collider preset brings an angle.
   fApp.add_option("--crossing-angle", o.crossingAngle,
                   "half-angle alpha [mrad] at which the beams cross in the x-z plane, 0 to 100: -e stays sqrt(s), each "
                   "beam has sqrt(s)/(2 cos alpha), and mirelta-gen's HepMC3 and ROOT events are boosted by sin(alpha) "
                   "along x (Les Houches files stay head-on)")
      ->check(Within(0., 100., false, "is not a half-angle from 0 to 100 mrad"));
   fApp.add_option("--parameters", o.parametersFile,
                   "Standard Model inputs: a file of key = value lines (keys scheme, alpha, sin2w, gf, mz, mw, mh, "
                   "mt, mb, mc, mtau, wz, ww, wh, wt, alphas) or one of the shipped sets " +
                      ShippedParameterSets() + " (default: default)");
   fApp.add_option("--coupling", o.couplings,
                   "NAME=VALUE, repeatable: a coupling as its deviation from the Standard Model value; a1, a2, a3 "
                   "of the general Higgs-vector vertex (" +
                      ByValue([](const lcme::ProcessEntry &e) {
                         return e.couplings == lcme::ProcessEntry::kHiggsVertex ? Text(e.couplingVertex) : "";
                      }) +
                      "), coupling a1 gV mV, "
                   "a2/v, a3/v: a1 = 1 + VALUE, a2 = VALUE, a3 = VALUE; in WW the W-W-Z and W-W-photon couplings "
                   "(Hagiwara et al., Nucl. Phys. B282 (1987) 253, eps_0123 = +1) g1z, g1a (g1), kz, ka (kappa), lz, la "
                   "(lambda), g4z, g4a, g5z, g5a, ktz, kta (kappa~), ltz, lta (lambda~), e.g. la=0.1 for lambda_gamma = "
                   "0.1; a process string takes both sets, on every W-W-photon, W-W-Z, Z-Z-H and W-W-H vertex of its "
                   "diagrams")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// --coupling NAME=VALUE: a known name, given once, and a finite deviation.
void CommandLine::ReadCouplings(ProcessOptions &o) const
{
   // Each text is taken apart in steps so that the message can name the exact fault. The results
   // go into couplingPoint, while the original texts stay in o.couplings for CheckAgainstProcesses
   // to quote.
   for (const std::string &c : o.couplings) {
      const std::size_t eq = c.find('=');
      const std::string name = c.substr(0, eq), text = eq == std::string::npos ? "" : c.substr(eq + 1);
      if (eq == std::string::npos) Refuse("--coupling " + c + ": not NAME=VALUE");
      if (CouplingSetOf(name) == CouplingSet::kNone)
         Refuse("--coupling " + c + ": unknown coupling " + name +
                " (the couplings are a1, a2 and a3 of the Higgs-vector vertex and " +
                CouplingNameList(CouplingSet::kTripleGauge) + " of the W-W-V vertices)");
      // A second value is refused and not allowed to overwrite the first, as either could be the
      // one meant.
      if (o.couplingPoint.count(name)) Refuse("--coupling " + c + ": coupling " + name + " given twice");
      double value = 0.;
      // from_chars does not depend on the locale and stops at the first character it cannot use.
      // Comparing the end pointer therefore refuses "0.1x", and isfinite refuses "inf" and "nan",
      // which it does parse.
      const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty()) Refuse("--coupling " + c + ": no value");
      if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
         Refuse("--coupling " + c + ": value " + text + " is not a finite number");
      o.couplingPoint[name] = value;
   }
}

void CommandLine::ReadCuts(ProcessOptions &o) const
{
   // Only the syntax is judged here. Whether the particles named occur in a final state needs a
   // built process and is left to CheckCuts.
   for (const std::string &text : o.cutTexts) {
      Cut cut;
      std::string error;
      if (!ParseCut(text, cut, error)) Refuse("--cut '" + Printable(text) + "': " + error);
      o.cuts.push_back(cut);
   }
}

void CommandLine::CheckCuts(const Process &p, const ProcessOptions &o) const
{
   std::string unused;
   // The test needs one fixed final state, so it is skipped for the whole table and for processes
   // that pick their channels event by event. Otherwise Fit names a cut that finds no particle;
   // leaving it in would give a cut without effect.
   if (o.allProcesses || p.PicksChannels() || p.FinalStateCuts().Fit(p.SlotPdg().data(), p.NumParticles(), unused))
      return;
   Refuse("--cut '" + unused + "': the final state of " + p.Name() + " (" + p.Channel() +
          ") has no particle it names");
}

void CommandLine::AddPrecisionOptions(double &precision, long long &maxPoints)
{
   // Both arguments are bound by reference and written during Parse, so the caller's variables
   // must still exist then. Their values stand when the options are absent.
   fApp.add_option("--precision", precision, "target relative error of sigma, 0 < R < 1 (default 0.005)")
      ->check(NumberCheck<double>([](double r) { return r > 0. && r < 1.; }, "is not a relative error in (0, 1)"));
   fApp.add_option("--max-points", maxPoints, "at most this many estimating points when running to the target "
                                              "precision, rounded up to whole chunks of 1000 (default 5000000)")
      ->check(NumberCheck<long long>([](long long n) { return n >= 1; }, "is not a point count of 1 or more"));
}

// Call it once, after the options are declared. The order of the steps below matters: process
// strings are checked against the parameters and cuts, and the beams need the final list of
// processes.
void CommandLine::Parse(int argc, char **argv, ProcessOptions &o)
{
   try {
      // CallForHelp derives from ParseError and has to be caught first, or a request for help
      // would be refused as an error.
      fApp.parse(argc, argv);
   } catch (const CLI::CallForHelp &e) {
      // The help is collected in a stream instead of being printed at once, so that End can hand
      // it to a caller in reporting mode.
      std::ostringstream help;
      const int status = fApp.exit(e, help);
      End(status, help.str());
   } catch (const CLI::ParseError &e) {
      Refuse(e.what());
   }
   std::string error;
   ParameterNotes notes;
   // The file is read only if the option was given; otherwise o.parameters keeps what it was
   // constructed with.
   if (fApp.count("--parameters") > 0 && !ReadParameters(o.parametersFile, o.parameters, error, &notes))
      Refuse("--parameters " + error);
   ReadCouplings(o);
   ReadCuts(o);
   // Splits the comma-separated lists as well, which is why it comes before the search for "all":
   // in "ZH,all" the word only becomes an item of its own here.
   ReadProcessStrings(o);
   o.allProcesses = fManyProcesses && (o.processes.empty() ||
                                       std::find(o.processes.begin(), o.processes.end(), "all") != o.processes.end());
   // The table replaces the list, so other names given next to "all" are not run twice.
   if (o.allProcesses) {
      o.processes.clear();
      for (const TableRow &row : TableRows()) o.processes.push_back(row.process);
   }
   else if (o.processes.empty())
      o.processes = {"ZH"};
   WarnOfParameters(o.parametersFile, notes, o.processes, o.complete);
   ReadBeams(o);
}

// The warnings of reading the set, and a key that no process of the run reads.
void CommandLine::WarnOfParameters(const std::string &path, const ParameterNotes &notes,
                                   const std::vector<std::string> &processes, bool complete) const
{
   for (const std::string &w : notes.warnings) std::cerr << fProgram << ": warning: " << w << "\n";
   for (const std::string &key : notes.keys) {
      // A key deserves a warning only if no process of the run reads it. One that matters to a
      // single process out of ten stays quiet.
      const bool unused = std::all_of(processes.begin(), processes.end(), [&](const std::string &p) {
         const std::vector<std::string> keys = KeysUnusedBy(p, complete);
         return std::find(keys.begin(), keys.end(), key) != keys.end();
      });
      if (!unused) continue;
      std::string names;
      for (const std::string &p : processes) names += (names.empty() ? "" : ", ") + p;
      std::cerr << fProgram << ": warning: --parameters " << Printable(path) << ": key " << key
                << " is used by no process of the run (" << names << ")\n";
   }
}

void CommandLine::ReadProcessStrings(ProcessOptions &o) const
{
   // The short names of a comma-separated list, each a process of its own.
   std::vector<std::string> processes;
   for (const std::string &p : o.processes) {
      std::stringstream items(p);
      // "ZH,WW" becomes two processes, while a process string, whose decays contain commas, is
      // read up to a null character and stays whole.
      for (std::string item; std::getline(items, item, IsProcessString(p) ? '\0' : ',');) processes.push_back(item);
   }
   o.processes = processes;
   const bool strings = std::any_of(o.processes.begin(), o.processes.end(), IsProcessString);
   if (strings && o.processes.size() > 1)
      Refuse("-p " + Listed(o.processes) + ": a process string is integrated alone");
   std::string error;
   // Short names have passed the check of -p already; a process string is examined here for the
   // first time, with the parameters and cuts of this run.
   if (strings && !CheckProcessString(o.processes[0], o.parameters, CutSet(o.cuts), error))
      Refuse("-p \"" + o.processes[0] + "\": " + error);
}

void CommandLine::PrintDiagrams(const ProcessOptions &o) const
{
   // The list has not been split yet when this runs, so "ZH,WW" counts as one entry and is refused
   // for not being a process string.
   if (o.processes.size() != 1 || !IsProcessString(o.processes[0]))
      Refuse("--list-diagrams: takes one process string in -p, such as -p \"e+ e- > mu+ mu-\" (the short names "
             "are fixed classes)");
   std::string listing, error;
   if (!ListDiagrams(o.processes[0], o.parameters, listing, error)) Refuse("-p \"" + o.processes[0] + "\": " + error);
   End(0, listing);
}

void CommandLine::PrintProcesses()
{
   // The same six-character column as in ProcessHelp, with the same limit on the length of a name.
   for (const lcme::ProcessEntry &e : lcme::Processes())
      std::cout << e.name << std::string(6 - std::string(e.name).size(), ' ') << e.sqrts << "  " << e.className
                << "  " << e.finalState << "\n";
   std::cout << std::flush;
   std::exit(0);
}

// Settles the beams from the most general source to the most specific: the collider preset first,
// then the options that override parts of it. The event file comes last, as it is checked against
// the energies of the processes.
void CommandLine::ReadBeams(ProcessOptions &o) const
{
   std::string error;
   for (int i = 0; i < 2 && !o.beamstrahlung.empty(); ++i) {
      // With one name the index is 0 for both beams, with two it is 0 and 1. The loop condition
      // keeps an empty list away from size() - 1.
      const std::string &name = o.beamstrahlung[std::min<std::size_t>(i, o.beamstrahlung.size() - 1)];
      if (!FindBeamstrahlung(name, o.spectrum[i], error)) Refuse("--beamstrahlung " + name + ": " + error);
   }
   if (!o.collider.empty()) {
      ColliderPreset preset{};
      // A negative energy means -e was not given. The preset is looked up by energy, so the
      // default of a process cannot stand in for it.
      if (o.sqrts < 0.)
         Refuse("--collider " + o.collider + ": give the collision energy with -e (" + PresetEnergies(o.collider) +
                ")");
      if (!FindColliderPreset(o.collider, o.sqrts, preset, error)) Refuse("--collider " + o.collider + ": " + error);
      o.spread = {preset.spread, preset.spread};
      o.crossingAngleMrad = preset.halfAngle;
   }
   // A single value is both the front and the back of the list and so goes to both beams.
   if (!o.energySpread.empty()) o.spread = {o.energySpread.front(), o.energySpread.back()};
   // The comparison includes zero, so an explicit 0 overrides the preset's angle, while the
   // negative default leaves it.
   if (o.crossingAngle >= 0.) o.crossingAngleMrad = o.crossingAngle;
   if (o.beamEventsFile.empty()) return;
   if (!o.beamstrahlung.empty())
      Refuse("--beam-events " + o.beamEventsFile +
             ": its collisions have their beamstrahlung; leave out --beamstrahlung " + Listed(o.beamstrahlung));
   // Each beam energy within (0, sqrt(s)] of every process it serves.
   double sqrts = HUGE_VAL;
   // The smallest energy is the strictest limit. With processes at 500 and 1000 GeV the file is
   // checked against 500, and one list can then serve both.
   for (const std::string &p : o.processes) sqrts = std::min(sqrts, o.SetupFor(p).sqrts);
   // A name that is no file may be one of the shipped examples.
   std::string path = o.beamEventsFile;
   // A file that exists under the given path is preferred. Only a bare name without a slash is
   // looked up among the shipped files, so a mistyped path is reported as it was written.
   if (!Exists(path) && path.find('/') == std::string::npos && !ShippedFile(path).empty())
      path = ShippedFile(path);
   auto file = std::make_shared<BeamEventFile>();
   if (!ReadBeamEvents(path, sqrts, *file, error))
      Refuse("--beam-events " + o.beamEventsFile + ": " + error);
   // Stored only after the whole file has been read; the setups made afterwards by SetupFor take
   // it from here.
   o.beamEvents = file;
}

// Does not return: End either throws or exits. The callers depend on this and carry on without an
// else.
void CommandLine::Refuse(const std::string &message) const
{
   End(kExitUsage, message);
}

void CommandLine::End(int status, const std::string &text) const
{
   // Reporting mode leaves before anything is printed, so the text reaches the caller only through
   // Stop. Otherwise help goes to standard output and refusals to standard error, with the
   // program's name in front.
   if (fEnding == kReport) throw Stop{status, text};
   if (status == 0)
      std::cout << text << std::flush;
   else
      std::cerr << fProgram << ": " << text << "\nRun with --help for the options.\n";
   std::exit(status);
}

// Channel 0 leaves bosons undecayed only in the patterns the process has.
void CommandLine::CheckUndecayed(const std::vector<int> &channels, const ProcessTraits &t) const
{
   const auto zero = std::find(channels.begin(), channels.end(), 0);
   if (zero == channels.end()) return;
   // Looks from the first 0 to the end: 5,0 and 0,0 are trailing, 0,5 is not. Only 0,0 also counts
   // as all, because there the first 0 opens the list.
   const bool trailing = std::all_of(zero, channels.end(), [](int c) { return c == 0; });
   const bool all = zero == channels.begin() && trailing;
   if (t.undecayed == ProcessTraits::kTrailing && !trailing)
      Refuse("--channels " + Join(channels) + ": process " + t.name +
             " leaves the last bosons undecayed (channel 0 after the decaying ones, e.g. -c 5,0)");
   if (t.undecayed == ProcessTraits::kAll && !all)
      Refuse("--channels " + Join(channels) + ": process " + t.name + " leaves all its bosons undecayed (-c " +
             Join(std::vector<int>(channels.size(), 0)) + ") or none");
}

// Compares the options with the traits of each process before any is built. FindTraits has to
// return traits for every entry, process strings included, since the pointer is used without a
// test.
void CommandLine::CheckAgainstProcesses(const ProcessOptions &o) const
{
   if (o.inclusive && !o.channels.empty())
      Refuse("--channels " + Join(o.channels) + ": --inclusive picks every channel itself; leave out --channels");
   for (const std::string &name : o.processes) {
      const ProcessTraits *t = FindTraits(name);
      const std::string bosons = t->bosons;
      if (!o.channels.empty()) {
         // The numbers must fit every process of the run, so one list can serve several processes
         // only if they have equally many bosons.
         if (o.channels.size() != bosons.size())
            Refuse("--channels " + Join(o.channels) + ": process " + name + " takes " + std::to_string(bosons.size()) +
                   " channel number" + (bosons.size() == 1 ? "" : "s") +
                   (bosons.empty() ? "" : " (" + std::string(bosons) + ")"));
         if (bosons == "f" && o.channels[0] == kAnyChannel)
            Refuse("--channels all: process " + name + " makes its fermion pair directly, with no boson decay to pick");
         // The lowest number is 0 where the process can leave bosons undecayed and 1 elsewhere.
         // CheckUndecayed is called after this loop and only has to judge where the zeros stand.
         // The value for all is exempt from the range.
         for (size_t i = 0; i < bosons.size(); ++i)
            if (o.channels[i] != kAnyChannel && (o.channels[i] < (t->undecayed == ProcessTraits::kNone ? 1 : 0) ||
                                                 o.channels[i] > NumChannels(bosons[i])))
               Refuse("--channels " + Join(o.channels) + ": " + std::string(1, bosons[i]) + " channel " +
                      std::to_string(o.channels[i]) + " of process " + name + " is not in " +
                      (t->undecayed == ProcessTraits::kNone ? "1" : "0 (undecayed)") + " to " +
                      std::to_string(NumChannels(bosons[i])));
         CheckUndecayed(o.channels, *t);
      }
      // Options a named process does not use; in the whole table they
      // apply where they do.
      if (o.complete && !t->hasComplete && !o.allProcesses)
         Refuse("--complete: process " + name + " has no diagrams to add " +
                OnlyThose([](const lcme::ProcessEntry &e) { return Text(e.complete); }, ""));
      // Only Z and W have decay channels to pick from, so a process with neither letter is refused
      // when named, while the whole table lets it pass.
      if (o.inclusive && bosons.find_first_of("ZW") == std::string::npos && !o.allProcesses)
         Refuse("--inclusive: process " + name + " has no boson decays to pick");
      for (const std::string &c : o.couplings) {
         // The text before '=' is a known name by now, as ReadCouplings has refused the others.
         const CouplingSet set = CouplingSetOf(c.substr(0, c.find('=')));
         if (set == t->couplings || o.allProcesses) continue;
         const bool higgs = set == CouplingSet::kHiggsVertex;
         if (IsProcessString(name)) {
            // A process string has no fixed set of couplings, so its diagrams decide: it needs at
            // least one vertex of the kind the coupling belongs to.
            if (!HasCouplings(name, o.parameters, set))
               Refuse("--coupling " + c + ": process \"" + name + "\" has no " +
                      (higgs ? "Z-Z-H or W-W-H vertex" : "W-W-photon or W-W-Z vertex") + " in its diagrams");
            continue;
         }
         // The registry has its own names for the two kinds; this one selects the processes that
         // the message offers instead.
         const auto kind = higgs ? lcme::ProcessEntry::kHiggsVertex : lcme::ProcessEntry::kTripleGauge;
         Refuse("--coupling " + c + ": process " + name +
                (higgs ? " has no Higgs-vector vertex couplings " : " has no W-W-V vertex couplings ") +
                OnlyThose([kind](const lcme::ProcessEntry &e) { return e.couplings == kind ? Text(e.couplingVertex) : ""; },
                          ""));
      }
      // Zero or less means that no cut was given, as the option itself accepts only values above
      // 0.
      if (o.maxCos > 0. && !t->hasAngularCut)
         Refuse("--cos-cut " + CLI::detail::to_string(o.maxCos) + ": process " + name +
                " has no angular cut " + OnlyThose([](const lcme::ProcessEntry &e) { return e.hasAngularCut ? "cut" : ""; }, "one"));
   }
}

void CommandLine::CheckOutputPath(const std::string &option, const std::string &path) const
{
   std::string error;
   // The qualification is needed because this member has the same name and would hide the free
   // function.
   if (!lcgen::CheckOutputPath(path, error)) Refuse(option + " " + path + ": " + error);
}

void CommandLine::CheckThreshold(const Process &p) const
{
   // The hard process must be open somewhere within the beams' reach.
   const double threshold = p.Threshold(), reach = p.MaxSqrtsHat();
   // Equality is refused too, as no phase space is open exactly at the threshold. Beams whose
   // spread carries them above the nominal energy can pass even when that energy is too low.
   if (reach > threshold) return;
   const std::string beams = reach > p.Sqrts() ? " (the beams reach " + CLI::detail::to_string(reach) + " GeV)" : "";
   Refuse("--sqrts " + CLI::detail::to_string(p.Sqrts()) + beams + ": at or below the threshold of " + p.Name() +
          " (" + p.Channel() + "), " + CLI::detail::to_string(threshold) + " GeV");
}

void CommandLine::CheckSpectrumEnergy(const Process &p, const ProcessOptions &o) const
{
   for (std::size_t i = 0; i < o.beamstrahlung.size(); ++i) {
      const BeamstrahlungSpectrum &s = o.spectrum[i];
      // A mismatch is only a warning and the run goes on. The second beam stays quiet when it has
      // the same name as the first, so that one spectrum is not reported twice.
      if (s.Fits(p.Sqrts()) || (i > 0 && o.beamstrahlung[i] == o.beamstrahlung[0])) continue;
      std::cerr << fProgram << ": warning: --beamstrahlung " << o.beamstrahlung[i] << " is the spectrum of sqrt(s) = "
                << s.sqrts << " GeV, used for " << p.Name() << " at " << p.Sqrts() << " GeV\n";
   }
}

} // namespace lcgen
