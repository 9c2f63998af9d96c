/*
 * Turns a text of "key = value" lines, or the name of a shipped set, into a GENSMParameters, and
 * turns such a set back into text for records. ReadParameters finds the file, ParseLines collects
 * its entries into a map with their line numbers, and SetBuilder checks the values and applies
 * them to a fresh set. The first error ends the reading with a message, and the caller's set is
 * assigned only after the last check has passed.
 */
#include "ParameterFiles.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>

#include "TextFiles.h"
#include "genlib/GENLib.h"

namespace xsec {

namespace {

// Besides "scheme" these are all numbers, and Build puts each of them through Number(). A key
// added here is accepted and checked, but has no effect until Build also passes it to a setter.
const char *const kKeys[] = {"scheme", "alpha", "sin2w", "gf", "mz", "mw", "mh", "mt",
                             "mb",     "mc",    "mtau",  "wz", "ww", "wh", "wt"};
const char *const kShippedSets[] = {"default", "pdg"};

std::string Trim(const std::string &s)
{
   // The "\r" lets files with Windows line ends parse. A string of blanks only gives npos, which
   // is tested before substr uses it.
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
      // Without a '#', find gives npos and substr keeps the whole line. "mz = 91.2 # GeV" leaves
      // key "mz" and value "91.2".
      const std::string text = Trim(lines[n - 1].substr(0, lines[n - 1].find('#')));
      if (text.empty()) continue;
      const std::string where = path + " line " + std::to_string(n) + ": ";
      const std::size_t eq = text.find('=');
      const std::string key = Trim(text.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : Trim(text.substr(eq + 1));
      if (eq == std::string::npos || key.empty() || value.empty()) {
         error = where + "\"" + text + "\" is not a line \"key = value\"";
         return false;
      }
      if (!IsKey(key)) {
         error = where + "unknown key " + key + " (the keys: " + KeyList() + ")";
         return false;
      }
      // insert leaves an existing entry alone, so on a repeated key `it` points to the first one
      // and supplies its line for the message.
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
   // The map is held by reference and must outlive the builder.
   SetBuilder(const std::string &path, const std::map<std::string, Entry> &entries) : fPath(path), fEntries(entries) {}

   // The order matters: Value() converts without checking, so Number() must have passed every
   // number given before the first comparison. Without a scheme key the fixed scheme applies.
   bool Build(GENSMParameters &p)
   {
      const bool gmu = Has("scheme") && fEntries.at("scheme").value == "gmu";
      if (Has("scheme") && !gmu && fEntries.at("scheme").value != "fixed")
         return Fail("scheme", "scheme " + fEntries.at("scheme").value + " is neither fixed nor gmu");
      for (const char *key : kKeys)
         if (Has(key) && std::string(key) != "scheme" && !Number(key)) return false;
      // Inputs of the other scheme are refused rather than ignored, so that nobody believes a
      // given gf or sin2w was used when it was not.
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
      // A width's setter is called only if the file gives the width, whereas a mass left out above
      // is set to the value it already has.
      if (Has("wz")) p.SetWidthZ(Value("wz", 0.));
      if (Has("ww")) p.SetWidthW(Value("ww", 0.));
      if (Has("wh")) p.SetWidthH(Value("wh", 0.));
      if (Has("wt")) p.SetWidthT(Value("wt", 0.));
      // This needs the finished set, since MW and MZ depend on the scheme inputs applied above.
      return KeepsChannels(p);
   }

   const std::string &Error() const { return fError; }

private:
   bool Has(const std::string &key) const { return fEntries.count(key) > 0; }
   double Value(const std::string &key, double otherwise) const
   {
      return Has(key) ? std::strtod(fEntries.at(key).value.c_str(), nullptr) : otherwise;
   }
   static std::string Describe(double v) { return ShortestDigits(v); }
   // Returns false so that a check can end with "return Fail(...)". For a key absent from the file
   // the message leaves out the line number.
   bool Fail(const std::string &key, const std::string &why)
   {
      const int line = Has(key) ? fEntries.at(key).line : 0;
      fError = fPath + (line > 0 ? " line " + std::to_string(line) : "") + ": " + why;
      return false;
   }
   // A finite positive number, the whole value.
   bool Number(const std::string &key)
   {
      const std::string &v = fEntries.at(key).value;
      double x = 0.;
      // from_chars stops at the first character that does not fit, so "91.2GeV" is caught by the
      // end pointer. It does accept "inf" and "nan", hence the isfinite test.
      const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(x) || !(x > 0.))
         return Fail(key, key + " = " + v + " is not a finite positive number");
      return true;
   }
   // The b, c and tau masses leave their Z and W channels open, so that the
   // channel numbers of the decay tables stay those of the default set.
   bool KeepsChannels(const GENSMParameters &p)
   {
      const struct {
         const char *key;
         bool open;
         const char *rule;
      } rules[] = {{"mb", 2. * p.MB() < p.MZ() && p.MB() + p.MC() < p.MW(), "Z -> b bbar and W -> c bbar"},
                   {"mc", 2. * p.MC() < p.MZ() && p.MB() + p.MC() < p.MW(), "Z -> c cbar and W -> c bbar"},
                   {"mtau", 2. * p.MTau() < p.MZ() && p.MTau() < p.MW(), "Z -> tau tau and W -> nu tau"}};
      // A mass exactly at the limit counts as closed: mb = 45 with mz = 90 fails. If the file does
      // not give the mass named by the rule, the message points to mz instead.
      for (const auto &r : rules)
         if (!r.open) return Fail(Has(r.key) ? r.key : "mz", std::string(r.key) + " closes the channels " + r.rule);
      return true;
   }

   std::string fPath;
   const std::map<std::string, Entry> &fEntries;
   std::string fError;
};

std::string ShippedSet(const std::string &name)
{
   for (const char *set : kShippedSets)
      if (name == set) return ShippedFile(std::string("parameters/") + set + ".txt");
   return "";
}

} // namespace

bool ReadParameters(const std::string &path, GENSMParameters &parameters, std::string &error)
{
   std::string file = path;
   // A file that opens under the given name wins over a shipped set of the same name.
   if (!std::ifstream(file)) {
      const std::string shipped = ShippedSet(path);
      if (shipped.empty()) {
         error = path + ": neither a readable file nor one of the shipped sets " + ShippedParameterSets();
         return false;
      }
      // From here on error messages name the shipped file's path, not the short name that was
      // given.
      file = shipped;
   }
   std::vector<std::string> lines;
   std::map<std::string, Entry> entries;
   if (!ReadLines(file, lines, error) || !ParseLines(file, lines, entries, error)) return false;
   // Keys left out take the defaults of a new set, not what the caller's `parameters` held before.
   GENSMParameters p;
   SetBuilder builder(file, entries);
   if (!builder.Build(p)) {
      error = builder.Error();
      return false;
   }
   parameters = p;
   return true;
}

std::string ShippedParameterSets()
{
   std::string list;
   for (const char *set : kShippedSets) list += (list.empty() ? "" : ", ") + std::string(set);
   return list;
}

// Gives the keys in the order of kKeys, with the Z and W widths taken from particle entries built
// from the set. Both alpha, sin2w and gf, mw are listed whatever the scheme, so the record is not
// an input file as it stands: Build refuses the pair of the other scheme.
std::vector<std::pair<std::string, std::string>> ParameterRecord(const GENSMParameters &p)
{
   auto number = ShortestDigits;
   GENPDTZBoson z(p);
   GENPDTWBoson w(p);
   return {{"scheme", p.GetSchemeName()},  {"alpha", number(p.Alpha())},  {"sin2w", number(p.Sin2W())},
           {"gf", number(p.GF())},         {"mz", number(p.MZ())},        {"mw", number(p.MW())},
           {"mh", number(p.MH())},         {"mt", number(p.MT())},        {"mb", number(p.MB())},
           {"mc", number(p.MC())},         {"mtau", number(p.MTau())},    {"wz", number(z.GetWidth())},
           {"ww", number(w.GetWidth())},   {"wh", number(p.WidthH())},    {"wt", number(p.WidthT())}};
}

std::string ParameterLine(const GENSMParameters &parameters)
{
   std::string line;
   for (const auto &[key, value] : ParameterRecord(parameters)) line += (line.empty() ? "" : " ") + key + "=" + value;
   return line;
}

std::string ShortestDigits(double v)
{
   // The shortest form that reads back to the same double takes at most 24 characters, so 32 are
   // enough. to_chars writes no terminating null, so the length comes from r.ptr.
   char b[32];
   const auto r = std::to_chars(b, b + sizeof b, v);
   return std::string(b, r.ptr);
}

} // namespace xsec
