/*
 * Turns uniform random numbers into the energy fractions of the two beams at one collision, and
 * loads the inputs this needs: beamstrahlung tables, files of beam-beam collisions and collider
 * presets. BeamEffects::Sample applies the effects in a fixed order, spread, file collision,
 * beamstrahlung, ISR, each multiplying into the Collision and taking its numbers from u, so
 * Dimension and BeamEventsDimension must follow the same order. Only ISR gives a weight other than
 * 1 or 0. UseResonance is called after construction and switches SampleIsr to the three-range map.
 * The Max functions bound what Sample can produce. The readers report failure by returning false
 * with a reason in a string.
 */
#include "gen/phasespace/BeamEffects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Math/QuantFuncMathCore.h"
#include "TMath.h"
#include "gen/files/TextFiles.h"
#include "genlib/GENNumCon.h"

namespace lcgen {

// The logarithm needs s in the units of kM_e squared, and b must be positive because Sample raises
// u to 2/b. At sqrt(s) = 91.2 GeV b is about 0.108.
StructureFunction::StructureFunction(double s)
   : fBeta(2. * kAlphaThomson / TMath::Pi() * (std::log(s / (kM_e * kM_e)) - 1.))
{
}

double StructureFunction::operator()(double x) const
{
   const double b = fBeta;
   return (b / 2.) * std::pow(1. - x, b / 2. - 1.) * (1. + 3. * b / 8.) - (b / 4.) * (1. + x);
}

// The weight is D(x) times the Jacobian (2/b) u^(2/b - 1), with the powers of u in the singular
// term cancelled by hand. It therefore stays finite even where x rounds to 1. For b = 0.1 and u =
// 0.9, 1 - x = 0.9^20 = 0.122 and the weight is about 0.91.
double StructureFunction::Sample(double u, double &x) const
{
   const double b = fBeta;
   x = 1. - std::pow(u, 2. / b);
   return (1. + 3. * b / 8.) - ((1. + x) / 2.) * std::pow(u, 2. / b - 1.);
}

//_________________________________________________________________________
bool BeamstrahlungSpectrum::IsValid() const
{
   // Exponents above -1 keep the continuum integrable and the parameters a1 + 1 and a2 + 1 of the
   // beta quantile positive. A NaN fails these comparisons too.
   return a0 >= 0. && a0 <= 1. && a1 > -1. && a2 > -1. && sqrts >= 0. && std::isfinite(sqrts);
}

bool BeamstrahlungSpectrum::Fits(double energy) const
{
   return sqrts == 0. || std::fabs(energy - sqrts) <= 0.02 * sqrts;
}

double BeamstrahlungSpectrum::Sample(double uPeak, double u) const
{
   // The strict comparison means a0 = 0 never picks the peak, and a0 = 1 picks it for every uPeak
   // below 1, so the quantile is then not evaluated.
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
      // The fourth number is optional. Clearing only failbit lets the next read look for trailing
      // text, while a kept eofbit makes that read fail at the end of the line, which is how a line
      // with three numbers is accepted.
      if (numbers && !(is >> s.sqrts)) {
         s.sqrts = 0.;
         is.clear(is.rdstate() & ~std::ios::failbit);
      }
      if (!numbers || (is >> rest) || !s.IsValid()) {
         error = path + " line " + std::to_string(n) +
                 ": not a configuration \"name a0 a1 a2 [sqrt(s)]\" with 0 <= a0 <= 1, a1 > -1, a2 > -1, sqrt(s) >= 0";
         return false;
      }
      out.push_back(s);
   }
   if (out.empty()) error = path + ": no configuration in the file";
   // Success guarantees at least one entry, which FindBeamstrahlung relies on when it takes
   // table.front().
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
   // An existing file wins over a shipped configuration of the same name, and a file that fails to
   // parse is an error, with no fallback to the shipped table. Lines after the first are still
   // checked although only the first is used.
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
bool ReadBeamEvents(const std::string &path, double sqrts, BeamEventFile &file, std::string &error)
{
   if (!IsTextFileKind(path, error)) return false;
   std::ifstream in(path);
   if (!in) {
      error = "cannot read " + path;
      return false;
   }
   // Collisions gather in a local object that is moved to the caller at the end, so a failure
   // halfway leaves the caller's file unchanged.
   BeamEventFile read;
   read.path = path;
   char text[kMaxLineLength + 1]; // a longer line fails getline
   // The gcount test lets a line that overflows the buffer into the body, where it is reported; on
   // getline alone the loop would end there as if the file were finished.
   for (std::size_t n = 1; in.getline(text, sizeof text) || in.gcount() > 0; ++n) {
      const std::string where = "line " + std::to_string(n) + ": ";
      if (in.fail() && !in.eof()) {
         error = where + "longer than " + std::to_string(kMaxLineLength) + " characters";
         return false;
      }
      if (char *hash = std::strchr(text, '#')) *hash = '\0';
      if (std::all_of(text, text + std::strlen(text), [](char c) { return std::isspace((unsigned char)c); }))
         continue; // blank, or a comment
      std::istringstream is(text);
      std::array<double, 2> e{};
      if (!(is >> e[0] >> e[1]) || !std::isfinite(e[0]) || !std::isfinite(e[1])) {
         error = where + "not a collision \"E(e-) E(e+)\" of two beam energies in GeV";
         return false;
      }
      // The limit is sqrt(s), twice the nominal beam energy, so energies above nominal pass: at
      // 250 GeV a beam of 126 GeV is kept and one of 251 GeV refused.
      for (double v : e)
         if (!(v > 0. && v <= sqrts)) {
            std::ostringstream os;
            os << where << "beam energy " << v << " GeV outside (0, sqrt(s)] = (0, " << sqrts << "] GeV";
            error = os.str();
            return false;
         }
      if (read.energies.size() == BeamEventFile::kMaxCollisions) {
         error = "more than " + std::to_string(BeamEventFile::kMaxCollisions) + " collisions";
         return false;
      }
      read.energies.push_back(e);
      // Beams of 125 and 80 GeV give 2 sqrt(10000) = 200 GeV. MaxSqrtsHat uses this maximum as its
      // bound, so it must cover every stored collision.
      read.maxSqrtsHat = std::max(read.maxSqrtsHat, 2. * std::sqrt(e[0] * e[1]));
      if (in.eof()) break;
   }
   // A read error also ends the loop; without this test the collisions read so far would pass for
   // the whole file.
   if (in.bad()) {
      error = "reading " + path + " failed";
      return false;
   }
   if (read.energies.empty()) {
      error = "no collision in the file";
      return false;
   }
   file = std::move(read);
   return true;
}

//_________________________________________________________________________
namespace {

// The energy spread of each beam, with beamstrahlung, and the half-angle of
// the crossing, from the design reports (docs/physics.md names the tables):
// FCC-ee, Conceptual Design Report Vol. 2, Eur. Phys. J. Special Topics 228
// (2019) 261, Table S.1, the "BS" row of the energy spread; CEPC, Technical
// Design Report of the accelerator (2023), the table of its main parameters.
const ColliderPreset kPresets[] = {
   {"FCCee", 91.2, 0.00132, 15.},  {"FCCee", 160., 0.00131, 15.}, {"FCCee", 240., 0.00165, 15.},
   {"FCCee", 350., 0.00186, 15.},  {"FCCee", 365., 0.00192, 15.}, {"CEPC", 91., 0.0013, 16.5},
   {"CEPC", 160., 0.0014, 16.5},   {"CEPC", 240., 0.0017, 16.5},  {"CEPC", 360., 0.0020, 16.5},
};

} // namespace

std::vector<std::string> ColliderNames()
{
   std::vector<std::string> names;
   for (const ColliderPreset &p : kPresets)
      if (std::find(names.begin(), names.end(), p.collider) == names.end()) names.push_back(p.collider);
   return names;
}

std::string PresetEnergies(const std::string &collider)
{
   std::ostringstream os;
   for (const ColliderPreset &p : kPresets)
      if (collider == p.collider) os << (os.tellp() > 0 ? ", " : "") << p.sqrts;
   return os.str() + " GeV";
}

bool FindColliderPreset(const std::string &collider, double sqrts, ColliderPreset &preset, std::string &error)
{
   // The window is relative to the preset's energy: 91.2 GeV accepts about 90.29 to 92.11. The
   // windows of one collider do not overlap, so the first match is the only one.
   for (const ColliderPreset &p : kPresets)
      if (collider == p.collider && std::fabs(sqrts - p.sqrts) <= kPresetEnergyTolerance * p.sqrts) {
         preset = p;
         return true;
      }
   std::ostringstream os;
   os << "no preset at sqrt(s) = " << sqrts << " GeV; " << collider << " has " << PresetEnergies(collider)
      << " (within " << 100. * kPresetEnergyTolerance << " %)";
   error = os.str();
   return false;
}

//_________________________________________________________________________
double IsrPhotonOneMinusCos(double energy, double u)
{
   // 1 - beta cos = (1 + beta) r^u with r = (1 - beta)/(1 + beta), and
   // 1 - beta from m^2/E^2 without cancellation.
   const double m2 = (kM_e / energy) * (kM_e / energy), beta = std::sqrt(1. - m2), oneMinusBeta = m2 / (1. + beta);
   // u = 0 gives y = 1 + beta, a photon straight backwards (result 2), and u towards 1 gives y = 1
   // - beta, a collinear one (result 0). At 45.6 GeV u = 0.5 gives about 1.1e-5, an angle near 4.7
   // mrad. The energy must exceed the electron mass, or beta is 0 or NaN.
   const double y = (1. + beta) * std::pow(oneMinusBeta / (1. + beta), u);
   return (y - oneMinusBeta) / beta;
}

BeamEffects::BeamEffects(double s, const BeamOptions &options)
   : fOptions(options), fISR(s), fNominal(std::sqrt(s) / 2.)
{
}

int BeamEffects::Dimension() const
{
   // These counts must equal what Sample consumes. Spread takes two numbers even if only one beam
   // has a width, and beamstrahlung two per beam; with everything on the total is 2 + 1 + 4 + 2 =
   // 9.
   return (fOptions.Spread() ? 2 : 0) + (fOptions.beamEvents ? 1 : 0) + (fOptions.beamstrahlung ? 4 : 0) +
          (fOptions.isr ? 2 : 0);
}

int BeamEffects::BeamEventsDimension() const
{
   // Sample reads the spread's numbers first, so their count is the index of the file's number.
   return fOptions.beamEvents ? (fOptions.Spread() ? 2 : 0) : -1;
}

double BeamEffects::Sample(const double *u, Collision &c) const
{
   c = Collision();
   for (int i = 0; i < 2; ++i) {
      if (fOptions.Spread()) {
         const double width = fOptions.energySpread[i], g = ROOT::Math::normal_quantile(*u++, 1.);
         // The negated comparison also rejects a NaN quantile. Cutting here is what makes
         // kSpreadCut a true limit in MaxSqrtsHat and MaxBeamExcess.
         if (width > 0. && !(std::fabs(g) <= kSpreadCut)) return 0.;
         c.beam[i] *= 1. + width * g;
         c.spread[i] = c.beam[i];
      }
      // A wide spread can reach zero or below within the cut: width 0.3 at g = -4 gives 1 - 1.2 =
      // -0.2.
      if (!(c.beam[i] > 0.)) return 0.;
   }
   if (fOptions.beamEvents) {
      // The collision's energies are those the e+- collide with; one above
      // the nominal energy is the energy it arrived with, one below lost the
      // rest before the collision.
      const std::vector<std::array<double, 2>> &all = fOptions.beamEvents->energies;
      // The min catches u = 1: with 4 collisions, 0.6 picks index 2, while 1 would give 4 and is
      // held at 3. The list must not be empty, which ReadBeamEvents ensures.
      const std::array<double, 2> &e = all[std::min(all.size() - 1, std::size_t(*u++ * double(all.size())))];
      for (int i = 0; i < 2; ++i) {
         // The file's energy multiplies the spread factor. With nominal 125 GeV and spread factor
         // 1.001, a file energy of 126.25 gives 1.01101 for both beam and spread; one of 100 gives
         // beam 0.8008 and leaves spread at 1.001.
         c.beam[i] *= e[i] / fNominal;
         c.spread[i] = std::max(c.spread[i], c.beam[i]);
      }
   }
   if (fOptions.beamstrahlung)
      for (int i = 0; i < 2; ++i, u += 2) c.beam[i] *= fOptions.spectrum[i].Sample(u[0], u[1]);
   double weight = 1.;
   // c.isr starts at 1, so the first call sees s_hat/s from the beam energies alone and the second
   // also the e-'s x. With beams 0.99 and 1 and x = 0.9, r is 0.99 and then 0.891.
   if (fOptions.isr)
      for (int i = 0; i < 2; ++i) weight *= SampleIsr(*u++, c.ShatOverS(), c.isr[i]); // the e+ after the e-'s x1
   return c.ShatOverS() > 0. ? weight : 0.;
}

double BeamEffects::SampleIsr(double u, double r, double &x) const
{
   return fResonance.Any() ? SampleTowardsResonance(u, r, x) : fISR.Sample(u, x);
}

bool BeamEffects::UseResonance(double mass, double width, double threshold)
{
   // A refusal returns before fResonance is touched. The width must be positive because
   // ShatResonance::Any tests massWidth.
   if (!fOptions.isr || !(width > 0.) || !(mass > threshold && mass < MaxSqrtsHat(2. * fNominal))) return false;
   // Dividing by the nominal s matches the ShatOverS that Sample passes as r. For mass 91.2, width
   // 2.5 and sqrt(s) = 240 GeV, mass2 is 0.1444 and massWidth 0.00396. minShat must stay above
   // zero for the logarithmic map.
   const double s = 4. * fNominal * fNominal;
   // 1/s_hat from the threshold, or for a massless final state (whose
   // photon exchange a cut must end) from (1e-3 sqrt(s))^2; below, the
   // structure function's map alone.
   fResonance = {mass * mass / s, mass * width / s, threshold > 0. ? threshold * threshold / s : 1e-6};
   return true;
}

double BeamEffects::SampleTowardsResonance(double u, double r, double &x) const
{
   const double b = fISR.Beta(), *share = kResonanceShares;
   const ShatResonance &z = fResonance;
   // s_hat / s = r x runs over (lo, r]; the Breit-Wigner's angles at its ends.
   const double lo = z.minShat, logRange = std::log(r / lo);
   const double angleLo = std::atan((lo - z.mass2) / z.massWidth), angleHi = std::atan((r - z.mass2) / z.massWidth);
   // If r is already at or below the threshold, the last two ranges are empty: their numbers weigh
   // 0 and the density keeps only the first range's share, so the weights there rise to
   // compensate.
   const bool reaches = r > lo;
   // Kept apart from x because 1 - x loses it to rounding. For b = 0.1 and u = 0.05 it is 0.1^20 =
   // 1e-20, while x is stored as exactly 1.
   double oneMinusX;
   if (u < share[0]) {
      oneMinusX = std::pow(u / share[0], 2. / b);
      x = 1. - oneMinusX;
   } else {
      if (!reaches) return 0.;
      const bool peak = u < share[0] + share[1];
      // Rescales u to 0..1 within its range: 0.65 gives 0.15/0.3 = 0.5 on the peak and 0.9 gives
      // 0.1/0.2 = 0.5 on 1/s_hat, where t is then the geometric mean of lo and r.
      const double v = peak ? (u - share[0]) / share[1] : (u - share[0] - share[1]) / share[2];
      const double t = peak ? z.mass2 + z.massWidth * std::tan(angleLo + v * (angleHi - angleLo))
                            : lo * std::exp(v * logRange);
      x = t / r;
      oneMinusX = 1. - x;
   }
   // oneMinusX = 0 would make the structure function's density infinite.
   if (!(oneMinusX > 0. && x > 0.)) return 0.;
   // du/dx of each range's map, times its share: the structure function's,
   // and through s_hat / s = r x the Breit-Wigner's and 1/s_hat's.
   const double t = r * x, structure = (b / 2.) * std::pow(oneMinusX, b / 2. - 1.);
   double density = share[0] * structure;
   // All maps that can reach this x count, not just the one that drew it. The first range can also
   // land below lo, where the other two have no density.
   if (reaches && t >= lo) {
      const double offPeak = t - z.mass2;
      const double breitWigner = z.massWidth / ((offPeak * offPeak + z.massWidth * z.massWidth) * (angleHi - angleLo));
      density += r * (share[1] * breitWigner + share[2] / (t * logRange));
   }
   const double d = structure * (1. + 3. * b / 8.) - (b / 4.) * (1. + x);
   // The density is at least share[0] * structure, so the weight cannot exceed (1 + 3b/8)/0.5, or
   // 2.075 for b = 0.1.
   return d / density;
}

double BeamEffects::MaxShatOverS() const
{
   const double most = MaxSqrtsHat(2. * fNominal) / (2. * fNominal);
   return most * most;
}

double BeamEffects::MaxBeamExcess() const
{
   // Bounds a single beam, hence the larger width, not the product. Widths of 0.001 and a file
   // energy 1 % above nominal give 1.005 * 1.01 - 1 = 0.01505. The file factor starts at 1 because
   // Collision::spread is never lowered by a file energy below nominal.
   const double spread = 1. + kSpreadCut * std::max(fOptions.energySpread[0], fOptions.energySpread[1]);
   double file = 1.;
   if (fOptions.beamEvents)
      for (const std::array<double, 2> &e : fOptions.beamEvents->energies)
         file = std::max({file, e[0] / fNominal, e[1] / fNominal});
   return spread * file - 1.;
}

double BeamEffects::MaxSqrtsHat(double sqrts) const
{
   // s_hat goes with the product of the two beam factors, so sqrt(s_hat) takes its square root.
   // Unlike in MaxBeamExcess, the file factor may be below 1: a best collision of 240 GeV at
   // nominal 250 GeV gives 0.96.
   const double spread = (1. + kSpreadCut * fOptions.energySpread[0]) * (1. + kSpreadCut * fOptions.energySpread[1]);
   const double file = fOptions.beamEvents ? fOptions.beamEvents->maxSqrtsHat / (2. * fNominal) : 1.;
   return sqrts * std::sqrt(spread) * file;
}

std::string BeamEffects::Describe() const
{
   std::string d;
   auto add = [&d](const std::string &s) { d += (d.empty() ? "" : ", ") + s; };
   if (fOptions.isr) add(fOptions.isrPt ? "ISR with pT" : "ISR");
   if (fOptions.Spread()) {
      std::ostringstream os;
      os << "spread " << 100. * fOptions.energySpread[0] << " %";
      if (fOptions.energySpread[1] != fOptions.energySpread[0])
         os << " (e-), " << 100. * fOptions.energySpread[1] << " % (e+)";
      add(os.str());
   }
   if (fOptions.beamEvents)
      add("beam events " + fOptions.beamEvents->path + " (" + std::to_string(fOptions.beamEvents->energies.size()) +
          " collisions)");
   if (fOptions.beamstrahlung) {
      const std::string &e = fOptions.spectrum[0].name, &p = fOptions.spectrum[1].name;
      add("beamstrahlung " + (e == p ? e : e + " (e-), " + p + " (e+)"));
   }
   // The crossing angle, like isrPt, is reported here but does not enter Sample. Stored in
   // radians, 0.015 prints as 15 mrad.
   if (fOptions.crossingAngle > 0.) {
      std::ostringstream os;
      os << "crossing half-angle " << 1000. * fOptions.crossingAngle << " mrad";
      add(os.str());
   }
   return d.empty() ? "none" : d;
}

} // namespace lcgen
