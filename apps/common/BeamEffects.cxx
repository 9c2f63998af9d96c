/*
 * Turns a point of uniform numbers into the energies two beams have at a collision, with the
 * weight that belongs to them. Energy spread is applied first, then beamstrahlung, then radiation,
 * and each stage takes its own numbers from the same array, so the count given by Dimension and
 * the reading order in Sample have to change together. The spectrum parameters come from text
 * tables: a file named by the caller goes before the shipped table, and a row is checked before it
 * is kept.
 */
#include "BeamEffects.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "Math/QuantFuncMathCore.h"
#include "TMath.h"
#include "TextFiles.h"
#include "genlib/GENNumCon.h"

namespace xsec {

StructureFunction::StructureFunction(double s)
   : fBeta(2. * kAlphaThomson / TMath::Pi() * (std::log(s / (kM_e * kM_e)) - 1.))
{
}

double StructureFunction::operator()(double x) const
{
   const double b = fBeta;
   return (b / 2.) * std::pow(1. - x, b / 2. - 1.) * (1. + 3. * b / 8.) - (b / 4.) * (1. + x);
}

// The factor (b/2)(1 - x)^(b/2 - 1) of D cancels exactly against |dx/du| = (2/b) u^(2/b - 1), so
// the leading term is flat in u. With b = 0.1, u = 0.5 gives 1 - x = 0.5^20, about 1e-6, and u =
// 0.9 gives about 0.12.
double StructureFunction::Sample(double u, double &x) const
{
   const double b = fBeta;
   x = 1. - std::pow(u, 2. / b);
   return (1. + 3. * b / 8.) - ((1. + x) / 2.) * std::pow(u, 2. / b - 1.);
}

//_________________________________________________________________________
bool BeamstrahlungSpectrum::IsValid() const
{
   return a0 >= 0. && a0 <= 1. && a1 > -1. && a2 > -1. && sqrts >= 0. && std::isfinite(sqrts);
}

bool BeamstrahlungSpectrum::Fits(double energy) const
{
   return sqrts == 0. || std::fabs(energy - sqrts) <= 0.02 * sqrts;
}

double BeamstrahlungSpectrum::Sample(double uPeak, double u) const
{
   // The shape parameters a1 + 1 and a2 + 1 passed below must be positive, which is why IsValid
   // asks for values above -1.
   if (uPeak < a0) return 1.;
   return ROOT::Math::beta_quantile(u, a1 + 1., a2 + 1.);
}

namespace {

// The configurations of a table: lines "name a0 a1 a2 [sqrts]"; '#' starts
// a comment.
bool ReadTable(const std::string &path, std::vector<BeamstrahlungSpectrum> &out, std::string &error)
{
   if (!Exists(path)) return false; // not there: no error, the caller looks elsewhere
   std::vector<std::string> lines;
   if (!ReadLines(path, lines, error)) return false;
   for (std::size_t n = 1; n <= lines.size(); ++n) {
      const std::string line = lines[n - 1].substr(0, lines[n - 1].find('#'));
      std::istringstream is(line);
      BeamstrahlungSpectrum s;
      if (!(is >> s.name)) continue;
      std::string rest;
      const bool numbers = bool(is >> s.a0 >> s.a1 >> s.a2);
      // The energy is optional. Clearing only failbit lets the next read look for leftover text,
      // while eofbit stays set and makes that read fail at the end of the line, as it should.
      if (numbers && !(is >> s.sqrts)) {
         s.sqrts = 0.;
         is.clear(is.rdstate() & ~std::ios::failbit);
      }
      if (!numbers || (is >> rest) || !s.IsValid()) {
         error = path + " line " + std::to_string(n) +
                 ": not a configuration \"name a0 a1 a2 [sqrt(s)]\" with 0 <= a0 <= 1, a1 > -1, a2 > -1, sqrt(s) >= 0";
         // Rows read before the bad one stay in out; the callers return without using them.
         return false;
      }
      out.push_back(s);
   }
   if (out.empty()) error = path + ": no configuration in the file";
   return !out.empty();
}

bool ShippedTable(std::vector<BeamstrahlungSpectrum> &table, std::string &error)
{
   const std::string file = ShippedFile("beamstrahlung.txt");
   if (!file.empty()) return ReadTable(file, table, error);
   error = "the table beamstrahlung.txt is not installed; set MIRELTA_DATA_DIR";
   return false;
}

} // namespace

bool FindBeamstrahlung(const std::string &name, BeamstrahlungSpectrum &spectrum, std::string &error)
{
   std::vector<BeamstrahlungSpectrum> table;
   // An existing file goes before a shipped configuration of the same name.
   if (Exists(name)) {
      if (!ReadTable(name, table, error)) return false;
      spectrum = table.front();
      return true;
   }
   if (!ShippedTable(table, error)) return false;
   std::string names;
   for (const BeamstrahlungSpectrum &s : table) {
      if (s.name == name) {
         spectrum = s;
         return true;
      }
      names += (names.empty() ? "" : ", ") + s.name;
   }
   error = "neither a file nor one of the configurations " + names;
   return false;
}

std::string ShippedBeamstrahlung()
{
   std::vector<BeamstrahlungSpectrum> table;
   std::string error, names;
   if (!ShippedTable(table, error)) return "(" + error + ")";
   for (const BeamstrahlungSpectrum &s : table) names += (names.empty() ? "" : ", ") + s.name;
   return names;
}

//_________________________________________________________________________
double IsrPhotonOneMinusCos(double energy, double u)
{
   // 1 - beta cos = (1 + beta) r^u with r = (1 - beta)/(1 + beta), and
   // 1 - beta from m^2/E^2 without cancellation.
   const double m2 = (kM_e / energy) * (kM_e / energy), beta = std::sqrt(1. - m2), oneMinusBeta = m2 / (1. + beta);
   // At u = 0, y = 1 + beta and the result is 2, a photon straight backwards; as u nears 1, y
   // nears 1 - beta and the result 0, along the beam. The energy must exceed kM_e, or the division
   // by beta fails.
   const double y = (1. + beta) * std::pow(oneMinusBeta / (1. + beta), u);
   return (y - oneMinusBeta) / beta;
}

BeamEffects::BeamEffects(double s, const BeamOptions &options) : fOptions(options), fISR(s) {}

int BeamEffects::Dimension() const
{
   return (fOptions.energySpread > 0. ? 2 : 0) + (fOptions.beamstrahlung ? 4 : 0) + (fOptions.isr ? 2 : 0);
}

double BeamEffects::Sample(const double *u, Collision &c) const
{
   c = Collision();
   for (int i = 0; i < 2; ++i) {
      if (fOptions.energySpread > 0.) {
         const double g = ROOT::Math::normal_quantile(*u++, 1.);
         // Written as a negated comparison so that NaN is dropped as well as values beyond the
         // cut.
         if (!(std::fabs(g) <= kSpreadCut)) return 0.;
         c.beam[i] *= 1. + fOptions.energySpread * g;
         c.spread[i] = c.beam[i];
      }
      // With a spread above 0.2 the energy can go negative inside the cut: 1 - 0.3 * 4 = -0.2.
      if (!(c.beam[i] > 0.)) return 0.;
   }
   if (fOptions.beamstrahlung)
      for (int i = 0; i < 2; ++i, u += 2) c.beam[i] *= fOptions.spectrum.Sample(u[0], u[1]);
   double weight = 1.;
   if (fOptions.isr)
      for (int i = 0; i < 2; ++i) weight *= fISR.Sample(*u++, c.isr[i]);
   return c.ShatOverS() > 0. ? weight : 0.;
}

std::string BeamEffects::Describe() const
{
   std::string d;
   auto add = [&d](const std::string &s) { d += (d.empty() ? "" : ", ") + s; };
   if (fOptions.isr) add(fOptions.isrPt ? "ISR with pT" : "ISR");
   if (fOptions.energySpread > 0.) {
      std::ostringstream os;
      os << "spread " << 100. * fOptions.energySpread << " %";
      add(os.str());
   }
   if (fOptions.beamstrahlung) add("beamstrahlung " + fOptions.spectrum.name);
   return d.empty() ? "none" : d;
}

} // namespace xsec
