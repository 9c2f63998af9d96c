#ifndef MIRELTA_APPS_BEAMEFFECTS_H
#define MIRELTA_APPS_BEAMEFFECTS_H
//*************************************************************************
//* xsec::BeamEffects
//*   What happens to the beams before the hard collision: the Gaussian
//*   energy spread and the beamstrahlung of each beam (the energy the beam
//*   particle has when it collides), and initial-state radiation (the
//*   fraction of that energy left after radiating collinear photons). The
//*   hard process then takes place at s_hat = s x1 x2 in its own
//*   centre-of-mass frame; beam helicities are unchanged.
//*
//*   ISR: the electron structure function in the leading-logarithmic
//*   approximation with soft-photon exponentiation (Kuraev and Fadin;
//*   Skrzypek and Jadach),
//*     D(x) = (b/2)(1 - x)^(b/2 - 1)(1 + 3b/8) - (b/4)(1 + x),
//*     b = (2 alpha/pi)(ln(s/m_e^2) - 1),
//*   with alpha = kAlphaThomson and s the nominal s. x is sampled as
//*   x = 1 - u^(2/b), which removes the integrable singularity at x -> 1:
//*     D(x) dx = [(1 + 3b/8) - ((1 + x)/2) u^(2/b - 1)] du.
//*************************************************************************

#include <string>

namespace xsec {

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

struct BeamOptions {
   bool isr = false;
   bool isrPt = false;           // ISR photons at angles to their beams, in the events only
   double energySpread = 0.;     // relative Gaussian width of each beam's energy
   bool beamstrahlung = false;
   BeamstrahlungSpectrum spectrum; // of both beams, if beamstrahlung

   bool Any() const { return isr || energySpread > 0. || beamstrahlung; }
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
   double spread[2] = {1., 1.}; // energy of e-, e+ as they arrive over the nominal (the energy spread)
   double beam[2] = {1., 1.};   // ... at the collision, after beamstrahlung
   double isr[2] = {1., 1.};    // fraction of it left after ISR
   double Fraction(int i) const { return beam[i] * isr[i]; }
   double ShatOverS() const { return Fraction(0) * Fraction(1); }
};

class BeamEffects {
public:
   BeamEffects() = default;
   BeamEffects(double s, const BeamOptions &options);
   bool Any() const { return fOptions.Any(); }
   // Uniform numbers a collision takes.
   int Dimension() const;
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
   // "ISR, spread 0.1 %, beamstrahlung ILC250", or "none".
   std::string Describe() const;

private:
   BeamOptions fOptions;
   StructureFunction fISR{1.};
};

} // namespace xsec

#endif
