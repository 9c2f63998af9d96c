#include "gen/setup/ParameterFiles.h"

#include <charconv>
#include <cmath>
#include <map>

#include "gen/files/OutputFiles.h"
#include "gen/files/TextFiles.h"
#include "genlib/GENLib.h"

namespace lcgen {

namespace {

const char *const kKeys[] = {"scheme", "alpha", "sin2w", "gf", "mz", "mw", "mh", "mt",
                             "mb",     "mc",    "mtau",  "wz", "ww", "wh", "wt", "alphas"};
const char *const kShippedSets[] = {"default", "pdg"};

std::string Trim(const std::string &s)
{
   const std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
   return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool IsKey(const std::string &k)
{
   for (const char *key : kKeys)
      if (k == key) return true;
   return false;
}

std::string KeyList()
{
   std::string list;
   for (const char *key : kKeys) list += (list.empty() ? "" : ", ") + std::string(key);
   return list;
}

// One `key = value` of the file, with its line number.
struct Entry {
   std::string value;
   int line;
};

// The entries of the lines, or the first line that is not one.
bool ParseLines(const std::string &path, const std::vector<std::string> &lines, std::map<std::string, Entry> &entries,
                std::string &error)
{
   for (std::size_t n = 1; n <= lines.size(); ++n) {
      const std::string text = Trim(lines[n - 1].substr(0, lines[n - 1].find('#')));
      if (text.empty()) continue;
      const std::string where = Printable(path) + " line " + std::to_string(n) + ": ";
      const std::size_t eq = text.find('=');
      const std::string key = Trim(text.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : Trim(text.substr(eq + 1));
      if (eq == std::string::npos || key.empty() || value.empty()) {
         error = where + "\"" + Printable(text) + "\" is not a line \"key = value\"";
         return false;
      }
      if (!IsKey(key)) {
         error = where + "unknown key " + Printable(key) + " (the keys: " + KeyList() + ")";
         return false;
      }
      const auto [it, fresh] = entries.insert({key, {value, int(n)}});
      if (!fresh) {
         error = where + "key " + key + " repeated (first given on line " + std::to_string(it->second.line) + ")";
         return false;
      }
   }
   return true;
}

// Reads the entries into the set, checking each value and the whole.
class SetBuilder {
public:
   SetBuilder(const std::string &path, const std::map<std::string, Entry> &entries) : fPath(path), fEntries(entries) {}

   bool Build(GENSMParameters &p)
   {
      const bool gmu = Has("scheme") && fEntries.at("scheme").value == "gmu";
      if (Has("scheme") && !gmu && fEntries.at("scheme").value != "fixed")
         return Fail("scheme", "scheme " + Printable(fEntries.at("scheme").value) + " is neither fixed nor gmu");
      for (const char *key : kKeys)
         if (Has(key) && std::string(key) != "scheme" && !(std::string(key) == "alphas" ? AlphaS() : Number(key)))
            return false;
      for (const char *key : gmu ? std::vector<const char *>{"alpha", "sin2w"} : std::vector<const char *>{"gf", "mw"})
         if (Has(key))
            return Fail(key, std::string("key ") + key + " does not belong to the " + (gmu ? "gmu" : "fixed") +
                                " scheme (its inputs: " + (gmu ? "gf, mw" : "alpha, sin2w") + ")");
      const double mz = Value("mz", p.MZ());
      if (gmu) {
         if (!Has("gf") || !Has("mw"))
            return Fail("scheme", "the gmu scheme needs both gf and mw");
         if (!(Value("mw", 0.) < mz))
            return Fail("mw", "mw = " + fEntries.at("mw").value + " is not below mz = " + Describe(mz));
      } else if (!(Value("sin2w", p.Sin2W()) < 1.)) {
         return Fail("sin2w", "sin2w = " + fEntries.at("sin2w").value + " is not below 1");
      }
      p.SetMZ(mz);
      if (gmu)
         p.SetGmu(Value("gf", 0.), Value("mw", 0.));
      else
         p.SetFixed(Value("alpha", p.Alpha()), Value("sin2w", p.Sin2W()));
      p.SetMH(Value("mh", p.MH()));
      p.SetMT(Value("mt", p.MT()));
      p.SetMB(Value("mb", p.MB()));
      p.SetMC(Value("mc", p.MC()));
      p.SetMTau(Value("mtau", p.MTau()));
      if (Has("wz")) p.SetWidthZ(Value("wz", 0.));
      if (Has("ww")) p.SetWidthW(Value("ww", 0.));
      if (Has("wh")) p.SetWidthH(Value("wh", 0.));
      if (Has("wt")) p.SetWidthT(Value("wt", 0.));
      if (Has("alphas")) p.SetAlphaS(Value("alphas", 0.));
      return KeepsChannels(p) && Finite(p);
   }

   const std::string &Error() const { return fError; }

private:
   bool Has(const std::string &key) const { return fEntries.count(key) > 0; }
   double Value(const std::string &key, double otherwise) const
   {
      return Has(key) ? std::strtod(fEntries.at(key).value.c_str(), nullptr) : otherwise;
   }
   static std::string Describe(double v) { return ShortestDigits(v); }
   bool Fail(const std::string &key, const std::string &why)
   {
      const int line = Has(key) ? fEntries.at(key).line : 0;
      fError = Printable(fPath) + (line > 0 ? " line " + std::to_string(line) : "") + ": " + why;
      return false;
   }
   // The whole value of the key as a number; NaN if it is not one.
   double Parsed(const std::string &key) const
   {
      const std::string &v = fEntries.at(key).value;
      double x = 0.;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
      return r.ec == std::errc() && r.ptr == v.data() + v.size() ? x : std::nan("");
   }
   // A finite positive number.
   bool Number(const std::string &key)
   {
      const double x = Parsed(key);
      if (!std::isfinite(x) || !(x > 0.))
         return Fail(key, key + " = " + Printable(fEntries.at(key).value) + " is not a finite positive number");
      return true;
   }
   // alpha_s of the QCD factor: 0 (tree level) up to, not including, 1.
   bool AlphaS()
   {
      const double x = Parsed("alphas");
      if (!(x >= 0. && x < 1.))
         return Fail("alphas", "alphas = " + Printable(fEntries.at("alphas").value) +
                                  " is not a strong coupling in [0, 1) (0: tree level)");
      return true;
   }
   // The given inputs whose derived couplings or widths leave the range of
   // doubles (G_F ~ 1/mW^2, the widths ~ mZ), named by the key in the file.
   bool Finite(const GENSMParameters &p)
   {
      const double derived[] = {p.GF(), p.Alpha(), GENPDTZBoson(p).GetWidth(), GENPDTWBoson(p).GetWidth(), p.WidthT()};
      for (double v : derived)
         if (!(std::isfinite(v) && v > 0.)) {
            const std::string key = FirstGiven({"gf", "alpha", "mz", "mw", "sin2w"});
            if (key.empty()) return Fail("mz", "the couplings or widths leave the range of numbers");
            return Fail(key, key + " = " + Printable(fEntries.at(key).value) +
                                " gives couplings or widths outside the range of numbers");
         }
      return true;
   }
   // The b, c and tau masses leave their Z and W channels open, so that the
   // channel numbers of the decay tables stay those of the default set, and
   // the top mass leaves t -> b W+ open, the decay of the top pairs. The
   // message names the mass if the file gives it, else the boson mass that
   // closes the channel.
   bool KeepsChannels(const GENSMParameters &p)
   {
      const struct {
         const char *key;
         double mass;
         bool open;
         const char *rule;
      } rules[] = {
         {"mb", p.MB(), 2. * p.MB() < p.MZ() && p.MB() + p.MC() < p.MW(), "the channels Z -> b bbar and W -> c bbar"},
         {"mc", p.MC(), 2. * p.MC() < p.MZ() && p.MB() + p.MC() < p.MW(), "the channels Z -> c cbar and W -> c bbar"},
         {"mtau", p.MTau(), 2. * p.MTau() < p.MZ() && p.MTau() < p.MW(), "the channels Z -> tau tau and W -> nu tau"},
         {"mt", p.MT(), p.MT() > p.MW() + p.MB(), "the decay t -> b W+"}};
      for (const auto &r : rules) {
         if (r.open) continue;
         const std::string key = FirstGiven({r.key, "mw", "mz", "sin2w", "mb", "mc"});
         if (key.empty() || key == r.key)
            return Fail(r.key, std::string(r.key) + " = " + Describe(r.mass) + " closes " + r.rule);
         return Fail(key, key + " = " + Printable(fEntries.at(key).value) + " closes " + r.rule + " (" + r.key +
                             " = " + Describe(r.mass) + ")");
      }
      return true;
   }
   // The first of the keys the file gives; empty if none.
   std::string FirstGiven(std::initializer_list<const char *> keys) const
   {
      for (const char *key : keys)
         if (Has(key)) return key;
      return "";
   }

   std::string fPath;
   const std::map<std::string, Entry> &fEntries;
   std::string fError;
};

bool IsShippedSet(const std::string &name)
{
   for (const char *set : kShippedSets)
      if (name == set) return true;
   return false;
}

// The file a --parameters value names: a bare shipped name is the shipped
// set (a file of that name in the working directory is read as ./NAME),
// anything else a path.
bool ParameterFileOf(const std::string &path, std::string &file, std::string &error, ParameterNotes *notes)
{
   if (path.empty()) {
      error = "'': no file named; give a file or one of the shipped sets " + ShippedParameterSets();
      return false;
   }
   if (!IsShippedSet(path)) {
      file = path;
      if (Exists(path)) return true;
      error = Printable(path) + ": neither a readable file nor one of the shipped sets " + ShippedParameterSets();
      return false;
   }
   file = ShippedFile("parameters/" + path + ".txt");
   if (file.empty()) {
      error = path + ": the shipped set is not installed; set MIRELTA_DATA_DIR";
      return false;
   }
   if (Exists(path) && notes)
      notes->warnings.push_back("--parameters " + path + " is the shipped set " + path + ", not the file " + path +
                                " here; give ./" + path + " for the file");
   return true;
}

} // namespace

bool ReadParameters(const std::string &path, GENSMParameters &parameters, std::string &error, ParameterNotes *notes)
{
   std::string file;
   if (!ParameterFileOf(path, file, error, notes)) return false;
   std::vector<std::string> lines;
   std::map<std::string, Entry> entries;
   if (!ReadLines(file, lines, error) || !ParseLines(file, lines, entries, error)) return false;
   GENSMParameters p;
   SetBuilder builder(file, entries);
   if (!builder.Build(p)) {
      error = builder.Error();
      return false;
   }
   parameters = p;
   if (notes && !IsShippedSet(path)) // a shipped set gives every key
      for (const char *key : kKeys)
         if (entries.count(key)) notes->keys.push_back(key);
   return true;
}

std::vector<std::string> KeysUnusedBy(const std::string &process, bool complete)
{
   // The Higgs width enters only the off-shell Higgs of ZZZ's Higgs exchange
   // (every produced Higgs is on shell), the W width only W propagators and
   // decays, the top mass and width only top pairs. The fusion processes
   // without Higgs-strahlung have no Z propagator, and no quark pair.
   static const struct {
      const char *process;
      std::vector<std::string> unused, unusedWithoutComplete;
   } kUnused[] = {{"ZH", {"mt", "ww", "wh", "wt"}, {}},
                  {"ZZ", {"mh", "mt", "ww", "wh", "wt"}, {}},
                  {"WW", {"mh", "mt", "wh", "wt"}, {}},
                  {"NNH", {"mt", "ww", "wh", "wt"}, {"mb", "mc", "mtau", "wz", "alphas"}},
                  {"EEH", {"mt", "ww", "wh", "wt"}, {"mb", "mc", "mtau", "wz", "alphas"}},
                  {"EEZ", {"mh", "mt", "ww", "wh", "wt"}, {}},
                  {"ZHH", {"mt", "ww", "wh", "wt"}, {}},
                  {"ZZH", {"mt", "ww", "wh", "wt"}, {}},
                  {"ZZZ", {"mt", "ww", "wt"}, {"mh", "wh"}},
                  {"NNHH", {"mt", "ww", "wh", "wt"}, {"mb", "mc", "mtau", "wz", "alphas"}},
                  {"FF", {"mh", "mt", "ww", "wh", "wt"}, {}},
                  {"TT", {"mh", "wh"}, {}}};
   for (const auto &u : kUnused) {
      if (process != u.process) continue;
      std::vector<std::string> keys = u.unused;
      if (!complete) keys.insert(keys.end(), u.unusedWithoutComplete.begin(), u.unusedWithoutComplete.end());
      return keys;
   }
   return {};
}

std::string ShippedParameterSets()
{
   std::string list;
   for (const char *set : kShippedSets) list += (list.empty() ? "" : ", ") + std::string(set);
   return list;
}

std::vector<std::pair<std::string, std::string>> ParameterRecord(const GENSMParameters &p)
{
   auto number = ShortestDigits;
   GENPDTZBoson z(p);
   GENPDTWBoson w(p);
   return {{"scheme", p.GetSchemeName()},  {"alpha", number(p.Alpha())},  {"sin2w", number(p.Sin2W())},
           {"gf", number(p.GF())},         {"mz", number(p.MZ())},        {"mw", number(p.MW())},
           {"mh", number(p.MH())},         {"mt", number(p.MT())},        {"mb", number(p.MB())},
           {"mc", number(p.MC())},         {"mtau", number(p.MTau())},    {"wz", number(z.GetWidth())},
           {"ww", number(w.GetWidth())},   {"wh", number(p.WidthH())},    {"wt", number(p.WidthT())},
           {"alphas", number(p.AlphaS())}};
}

std::string ParameterLine(const GENSMParameters &parameters)
{
   std::string line;
   for (const auto &[key, value] : ParameterRecord(parameters)) line += (line.empty() ? "" : " ") + key + "=" + value;
   return line;
}

std::string ShortestDigits(double v)
{
   char b[32];
   const auto r = std::to_chars(b, b + sizeof b, v);
   return std::string(b, r.ptr);
}

} // namespace lcgen
