#ifndef MIRELTA_GEN_BEAMEFFECTS_H
#define MIRELTA_GEN_BEAMEFFECTS_H
//*************************************************************************
//* lcgen::BeamEffects
//*   What happens to the beams before the hard collision: the Gaussian
//*   energy spread and the beamstrahlung of each beam (the energy the beam
//*   particle has when it collides), or the collisions of a beam-beam
//*   simulation read from a file, and initial-state radiation (the
//*   fraction of that energy left after radiating photons). The hard
//*   process then takes place at s_hat = s x1 x2 in its own centre-of-mass
//*   frame; beam helicities are unchanged. Beams that cross at a
//*   half-angle alpha collide head-on in the frame that moves with velocity
//*   sin(alpha) along x: the events are made there and boosted to the
//*   detector (lcgen::CrossingBoost).
//*
//*   ISR: the electron structure function in the leading-logarithmic
//*   approximation with soft-photon exponentiation (Kuraev and Fadin;
//*   Skrzypek and Jadach),
//*     D(x) = (b/2)(1 - x)^(b/2 - 1)(1 + 3b/8) - (b/4)(1 + x),
//*     b = (2 alpha/pi)(ln(s/m_e^2) - 1),
//*   with alpha = kAlphaThomson and s the nominal s. x is sampled as
//*   x = 1 - u^(2/b), which removes the integrable singularity at x -> 1:
//*     D(x) dx = [(1 + 3b/8) - ((1 + x)/2) u^(2/b - 1)] du.
//*
//*   A hard process with an s-channel resonance below sqrt(s) (the Z of
//*   e+e- -> f fbar) radiates back to it: s_hat piles up at the resonance
//*   and, for the photon, rises as 1/s_hat. Then each beam's ISR number u
//*   (the e-'s, then the e+'s) is split into three ranges, each a map of its
//*   own onto x given r, the s_hat/s of the fractions drawn before (the e-'s
//*   ISR, the e+'s then being taken as 1): the structure function's map
//*   above, a Breit-Wigner in s_hat = s r x and 1/s_hat. The weight is D(x)
//*   over the sum of the three densities in x (their shares times each
//*   map's du/dx): whichever range made it, the integral over u is that of
//*   D, and either beam may radiate back to the resonance.
//*************************************************************************

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace lcgen {

class StructureFunction {
public:
   explicit StructureFunction(double s); // nominal s [GeV^2]
   double Beta() const { return fBeta; }
   double operator()(double x) const; // D(x), 0 < x < 1
   // x = 1 - u^(2/b) for u in (0, 1); returns D(x) dx/du.
   double Sample(double u, double &x) const;

private:
   double fBeta;
};

// f(x) = a0 delta(1 - x) + (1 - a0) x^a1 (1 - x)^a2 / B(a1 + 1, a2 + 1).
struct BeamstrahlungSpectrum {
   std::string name;
   double a0 = 1., a1 = 0., a2 = 0.;
   double sqrts = 0.; // the centre-of-mass energy it belongs to [GeV]; 0 if not given
   // x from two uniform numbers (the peak if uPeak < a0, else the
   // continuum by its inverse distribution at u); the weight is 1.
   double Sample(double uPeak, double u) const;
   bool IsValid() const; // 0 <= a0 <= 1, a1 > -1, a2 > -1, sqrts >= 0
   // Whether it belongs to `sqrts` within 2 % (or belongs to no energy).
   bool Fits(double sqrts) const;
};

// The configuration named `name` in the shipped table, or the first one of
// the file `name` if that is a file. False, with the reason, otherwise.
bool FindBeamstrahlung(const std::string &name, BeamstrahlungSpectrum &spectrum, std::string &error);
// The names of the shipped configurations, comma-separated, for --help.
std::string ShippedBeamstrahlung();

// The collisions of a beam-beam simulation: the energies of the e- and
// the e+ at each, from a text file of one collision a line ("E1 E2 ...",
// further columns ignored, '#' starting a comment).
struct BeamEventFile {
   std::string path;
   std::vector<std::array<double, 2>> energies; // [GeV], e- and e+
   double maxSqrtsHat = 0.; // the largest 2 sqrt(E1 E2) of the collisions [GeV]
   // At most this many collisions are read (2 x 8 bytes each).
   static constexpr std::size_t kMaxCollisions = 50000000;
};

// The collisions of the file `path`, each beam energy in (0, sqrts]. False,
// with the reason ("line 3: ..." where a line is at fault), for a file that
// cannot be read, a line that is not two energies or one too long, or a
// file without collisions.
bool ReadBeamEvents(const std::string &path, double sqrts, BeamEventFile &file, std::string &error);

// A circular collider's beams at one of its energies: the Gaussian spread
// of each beam's energy, with that from beamstrahlung, and the half-angle at
// which the beams cross, from the collider's design report.
struct ColliderPreset {
   const char *collider; // "FCCee", "CEPC"
   double sqrts;         // [GeV]
   double spread;        // relative width of each beam's energy
   double halfAngle;     // [mrad]
};
// A preset is used within this share of its energy.
constexpr double kPresetEnergyTolerance = 0.01;
// The preset of `collider` at `sqrts` (within kPresetEnergyTolerance).
// False, with the reason naming the energies it has, otherwise.
bool FindColliderPreset(const std::string &collider, double sqrts, ColliderPreset &preset, std::string &error);
// The colliders that have presets, e.g. {"FCCee", "CEPC"}.
std::vector<std::string> ColliderNames();
// "91.2, 160, 240, 350, 365 GeV": the energies of a collider's presets.
std::string PresetEnergies(const std::string &collider);

struct BeamOptions {
   bool isr = false;
   bool isrPt = false;           // ISR photons at angles to their beams, in the events only
   std::array<double, 2> energySpread{}; // relative Gaussian width of the e- and e+ beam energies
   bool beamstrahlung = false;
   std::array<BeamstrahlungSpectrum, 2> spectrum; // of the e- and e+ beams, if beamstrahlung
   std::shared_ptr<const BeamEventFile> beamEvents; // collisions of a beam-beam simulation, if given
   double crossingAngle = 0.;    // half-angle alpha of the beams in the x-z plane [rad]; events only

   bool Spread() const { return energySpread[0] > 0. || energySpread[1] > 0.; }
   bool Any() const { return isr || Spread() || beamstrahlung || beamEvents; }
   // Beamstrahlung with the spectrum `both` in both beams.
   void SetBeamstrahlung(const BeamstrahlungSpectrum &both)
   {
      beamstrahlung = true;
      spectrum = {both, both};
   }
};

// The angle of an ISR photon to its beam, in the leading logarithms: off an
// electron of velocity beta the photon's direction is distributed as
//   dN/dcos(theta) ~ 1/(1 - beta cos(theta)),
// whose integral, ln((1 + beta)/(1 - beta))/beta ~ ln(s/m_e^2), is the
// logarithm of the structure function; the electron mass cuts the peak
// off at theta ~ m_e/E. Sampled uniformly in ln(1 - beta cos(theta)) from
// u in [0, 1); returns 1 - cos(theta) (to keep small angles exact).
double IsrPhotonOneMinusCos(double energy, double u);

// The two beams at one collision.
struct Collision {
   double spread[2] = {1., 1.}; // energy of e-, e+ as they arrive over the nominal (spread, or a file's excess)
   double beam[2] = {1., 1.};   // ... at the collision, after beamstrahlung
   double isr[2] = {1., 1.};    // fraction of it left after ISR
   double Fraction(int i) const { return beam[i] * isr[i]; }
   double ShatOverS() const { return Fraction(0) * Fraction(1); }
};

// An s-channel resonance of the hard process in units of the nominal s.
struct ShatResonance {
   double mass2 = 0.;     // m^2 / s
   double massWidth = 0.; // m Gamma / s
   double minShat = 0.;   // the smallest s_hat / s of the final state
   bool Any() const { return massWidth > 0.; }
};

class BeamEffects {
public:
   BeamEffects() = default;
   BeamEffects(double s, const BeamOptions &options);
   // Sample the ISR towards a resonance of mass `mass` and width `width`
   // [GeV] of a final state of least sqrt(s_hat) `threshold` [GeV]; only with
   // ISR and the resonance within (threshold, MaxSqrtsHat), else nothing
   // changes. Returns whether it applies.
   bool UseResonance(double mass, double width, double threshold);
   // The shares of each ISR number's ranges: the structure function's
   // map, the resonance's Breit-Wigner, 1/s_hat.
   static constexpr double kResonanceShares[3] = {0.5, 0.3, 0.2};
   bool Any() const { return fOptions.Any(); }
   // Uniform numbers a collision takes.
   int Dimension() const;
   // Which of them picks the collision of the beam-beam file (a number the
   // integration grid leaves uniform, so that every collision of the file
   // counts alike); -1 without a file.
   int BeamEventsDimension() const;
   // The collision for the uniform numbers u; returns its weight (the ISR
   // densities), 0 outside.
   double Sample(const double *u, Collision &c) const;
   // The Gaussian spread is cut at kSpreadCut widths (a share of 6e-7 of
   // the collisions is left out).
   static constexpr double kSpreadCut = 5.;
   // The largest s_hat / s that a collision reaches: each beam's energy
   // spread to its cut (beamstrahlung and ISR only take energy away).
   double MaxShatOverS() const;
   bool IsrPt() const { return fOptions.isr && fOptions.isrPt; }
   // The largest sqrt(s_hat) the beams reach at the nominal `sqrts` [GeV]:
   // both beams at the edge of their spread and, with a beam-beam file, at
   // its most energetic collision (beamstrahlung and ISR only take away).
   double MaxSqrtsHat(double sqrts) const;
   // The largest relative excess over the nominal energy an incoming e+-
   // can have (the spread's cut, a file's collisions above the nominal).
   double MaxBeamExcess() const;
   // "ISR, spread 0.1 %, beamstrahlung ILC250", or "none".
   std::string Describe() const;

   // The ISR fraction x of one beam from u, given the s_hat/s `r` of the
   // others (used only towards a resonance); returns D(x) dx/du, 0 outside.
   double SampleIsr(double u, double r, double &x) const;

private:
   // SampleIsr towards fResonance: D(x) over the density of x per unit u.
   double SampleTowardsResonance(double u, double r, double &x) const;

   BeamOptions fOptions;
   StructureFunction fISR{1.};
   ShatResonance fResonance;
   double fNominal = 0.5; // the nominal beam energy sqrt(s)/2 [GeV]
};

} // namespace lcgen

#endif
