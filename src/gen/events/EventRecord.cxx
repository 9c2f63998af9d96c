#include "gen/events/EventRecord.h"

#include <cmath>

#include "genlib/GENNumCon.h"
#include "gen/setup/Processes.h"
#include "TMath.h"
#include "TVector3.h"

namespace lcgen {

const char *BeamCombinationName(int c)
{
   static const char *const kNames[kNumBeamCombinations] = {"eLpR", "eRpL", "eLpL", "eRpR"};
   return c >= 0 && c < kNumBeamCombinations ? kNames[c] : "?";
}

int BeamCombinationOf(int electron, int positron)
{
   if (electron != positron) return electron < 0 ? kELPR : kERPL;
   return electron < 0 ? kELPL : kERPR;
}

double BeamShare(int c, double polE, double polP)
{
   const bool eLeft = c == kELPR || c == kELPL, pRight = c == kELPR || c == kERPR;
   return (eLeft ? 1. - polE : 1. + polE) / 2. * (pRight ? 1. + polP : 1. - polP) / 2.;
}

namespace {

RecordParticle Beam(int pdg, double energy, double pz, int helicity)
{
   RecordParticle b;
   b.pdg = pdg;
   b.status = -1;
   b.p = {energy, 0., 0., pz};
   b.mass = kM_e;
   b.spin = helicity;
   return b;
}

// Neutrinos and photons: written with mass 0, not the rounding of E^2 - p^2.
bool IsMassless(int pdg)
{
   const int a = std::abs(pdg);
   return a == 12 || a == 14 || a == 16 || a == 22;
}

RecordParticle FromMomentum(int pdg, int status, const TLorentzVector &p)
{
   RecordParticle r;
   r.pdg = pdg;
   r.status = status;
   r.p = {p.E(), p.Px(), p.Py(), p.Pz()};
   r.mass = IsMassless(pdg) ? 0. : p.M();
   return r;
}

// The photon `k`, radiated along its beam by an electron of energy `energy`,
// turned to the angle that u[0] draws (IsrPhotonOneMinusCos) at the
// azimuth 2 pi u[1].
TLorentzVector AtAngle(const TLorentzVector &k, double energy, const double *u)
{
   const double omc = IsrPhotonOneMinusCos(energy, u[0]), cosTheta = 1. - omc;
   const double sinTheta = std::sqrt(omc * (2. - omc)), phi = 2. * TMath::Pi() * u[1];
   const double e = k.E(), sign = k.Pz() > 0. ? 1. : -1.;
   return TLorentzVector(e * sinTheta * std::cos(phi), e * sinTheta * std::sin(phi), sign * e * cosTheta, e);
}

// The scale l of the ISR photons K for which (P - l K)^2 = s_hat: the root
// of K^2 l^2 - 2 (P.K) l + P^2 - s_hat = 0 next to 1.
double RecoilScale(const TLorentzVector &colliding, const TLorentzVector &photons, const Collision &c)
{
   const double shat = colliding.M2() * c.isr[0] * c.isr[1], pk = colliding.Dot(photons), k2 = photons.M2();
   const double a = colliding.M2() - shat;
   if (!(pk > 0.)) return 1.;
   const double disc = pk * pk - k2 * a;
   // l = a / (pk + sqrt(disc)), the stable form of (pk - sqrt(disc)) / k2.
   return disc >= 0. ? a / (pk + std::sqrt(disc)) : a / (2. * pk);
}

bool IsQuark(int pdg)
{
   return std::abs(pdg) >= 1 && std::abs(pdg) <= 6;
}

} // namespace

const char *BeamPhotonKind(const RecordParticle &p)
{
   if (p.pdg != 22 || p.status != 1 || (p.mother1 != 1 && p.mother1 != 2)) return "";
   return p.mother2 == 0 ? "beamstrahlung" : "isr";
}

void FillRecord(const Process &process, const TLorentzVector *p, const lcme::LCMEBase::HelicityTerm &term,
                EventRecord &record, const double *photonAngles, const ColourSinglets *singlets)
{
   std::vector<RecordParticle> &out = record.particles;
   out.clear();
   record.channels = process.PickedChannels();
   // The e+- as they arrive (the nominal beams, unless spread), then what
   // each radiates before the hard process, along it: the energy lost to
   // beamstrahlung as one photon (mothers: the beam and 0) and the ISR
   // photon (mothers: the beam twice), collinear unless the ISR has
   // transverse momentum. Four-momentum is conserved between the incoming
   // e+- and everything outgoing: the hard process moves with what the two
   // beams have left.
   const Collision &c = process.Beams().Any() ? process.LastCollision() : Collision();
   const double nominal = process.Sqrts() / 2.;
   const int helicity[2] = {term.fElectron, term.fPositron};
   for (int i = 0; i < 2; ++i) {
      const double e = nominal * c.spread[i], pz = std::sqrt((e - kM_e) * (e + kM_e));
      out.push_back(Beam(i ? -11 : 11, e, i ? -pz : pz, helicity[i]));
   }
   auto radiate = [&](int beam, const TLorentzVector &k, int mother2) {
      RecordParticle photon = FromMomentum(22, 1, k);
      photon.mother1 = beam + 1;
      photon.mother2 = mother2;
      out.push_back(photon);
   };
   auto along = [](int beam, double energy) { return TLorentzVector(0., 0., beam ? -energy : energy, energy); };
   const bool atAngles = photonAngles && process.Beams().IsrPt();
   TLorentzVector colliding, isr; // the e+- after beamstrahlung, their ISR photons
   for (int i = 0; i < 2; ++i) {
      if (c.beam[i] < c.spread[i]) radiate(i, along(i, nominal * (c.spread[i] - c.beam[i])), 0);
      colliding += along(i, nominal * c.beam[i]);
      if (!(c.isr[i] < 1.)) continue;
      const TLorentzVector collinear = along(i, nominal * c.beam[i] * (1. - c.isr[i]));
      const TLorentzVector k = atAngles ? AtAngle(collinear, nominal * c.beam[i], photonAngles + 2 * i) : collinear;
      radiate(i, k, i + 1);
      isr += k;
   }
   // Photons at angles keep their directions and share one energy scale
   // that leaves the hard system its mass sqrt(s_hat); collinear ones need
   // none (the scale is 1).
   const double lambda = atAngles ? RecoilScale(colliding, isr, c) : 1.;
   if (lambda != 1.)
      for (size_t k = 2; k < out.size(); ++k)
         if (out[k].mother2 != 0)
            for (double &v : out[k].p) v *= lambda;
   const TLorentzVector hard = colliding - lambda * isr;
   const TVector3 boost = hard.BoostVector();
   const double e1 = c.Fraction(0), e2 = c.Fraction(1), betaZ = (e1 - e2) / (e1 + e2);
   const bool transverse = boost.Perp2() > 0.;
   auto lab = [betaZ, boost, transverse](TLorentzVector v) {
      if (transverse) v.Boost(boost);
      else if (betaZ != 0.) v.Boost(0., 0., betaZ);
      return v;
   };
   const size_t photons = out.size() - 2;
   record.scale = process.Sqrts() * std::sqrt(c.ShatOverS());

   const int n = process.NumParticles();
   std::vector<int> motherOf(n, 0); // 1-based position of each slot's resonance, 0: the beams
   int colourTag = 500;
   // A top quark decays into its b quark and its W; the other resonances
   // come from the beams.
   const std::vector<Process::Resonance> &resonances = process.Resonances();
   std::vector<int> resonanceMother(resonances.size(), 0);
   const size_t firstTop = out.size();
   for (const Process::Top &t : process.Tops()) {
      const Process::Resonance &w = resonances[t.w];
      RecordParticle top = FromMomentum(t.pdg, 2, lab(p[t.bSlot] + (p[w.slot1] + p[w.slot2])));
      top.mother1 = 1;
      top.mother2 = 2;
      out.push_back(top);
      motherOf[t.bSlot] = resonanceMother[t.w] = int(out.size());
   }
   for (size_t i = 0; i < resonances.size(); ++i) {
      const Process::Resonance &r = resonances[i];
      RecordParticle boson = FromMomentum(r.pdg, 2, lab(p[r.slot1] + p[r.slot2]));
      boson.mother1 = resonanceMother[i] ? resonanceMother[i] : 1;
      boson.mother2 = resonanceMother[i] ? resonanceMother[i] : 2;
      out.push_back(boson);
      motherOf[r.slot1] = motherOf[r.slot2] = int(out.size());
   }
   int slotHelicity[8] = {0}, slotPdg[8] = {0};
   process.SlotStates(term.fHel, slotHelicity, slotPdg);
   for (int s = 0; s < n; ++s) {
      RecordParticle f = FromMomentum(slotPdg[s], 1, lab(p[s]));
      f.mother1 = motherOf[s] ? motherOf[s] : 1;
      f.mother2 = motherOf[s] ? motherOf[s] : 2;
      f.spin = slotHelicity[s];
      out.push_back(f);
   }
   // Every quark pair of a decay, or made directly, is a colour singlet: one
// colour line.
   const size_t firstFinal = 2 + photons + process.Tops().size() + resonances.size();
   for (const auto &[slot1, slot2] : singlets ? *singlets : process.ColourSinglets()) {
      RecordParticle &q1 = out[firstFinal + slot1], &q2 = out[firstFinal + slot2];
      if (!IsQuark(q1.pdg) || !IsQuark(q2.pdg)) continue;
      ++colourTag;
      for (RecordParticle *q : {&q1, &q2}) (q->pdg > 0 ? q->colour : q->anticolour) = colourTag;
   }
   // The W takes no colour: a top's colour line goes on in its b quark.
   for (size_t i = 0; i < process.Tops().size(); ++i) {
      RecordParticle &top = out[firstTop + i];
      const RecordParticle &b = out[firstFinal + process.Tops()[i].bSlot];
      top.colour = b.colour;
      top.anticolour = b.anticolour;
   }
}

void SetWeights(double weight, const std::vector<lcme::LCMEBase::HelicityTerm> &terms, EventRecord &record)
{
   record.weight = weight;
   std::array<double, kNumBeamCombinations> sums{};
   double polarised = 0.;
   for (const lcme::LCMEBase::HelicityTerm &t : terms) {
      sums[BeamCombinationOf(t.fElectron, t.fPositron)] += t.fValue;
      polarised += t.fWeight * t.fValue;
   }
   for (int c = 0; c < kNumBeamCombinations; ++c)
      record.beamWeights[c] = polarised > 0. ? weight * sums[c] / polarised : 0.;
}

namespace {
// The index at the fraction u of the sum of share(0), ..., share(n - 1).
template <typename Share>
std::size_t PickIndex(std::size_t n, Share share, double u)
{
   double total = 0.;
   for (std::size_t i = 0; i < n; ++i) total += share(i);
   const double target = u * total;
   double running = 0.;
   for (std::size_t i = 0; i < n; ++i) {
      running += share(i);
      if (target < running) return i;
   }
   // Rounding at u close to 1: the last one that contributes.
   for (std::size_t i = n; i-- > 0;)
      if (share(i) > 0.) return i;
   return 0;
}
} // namespace

const lcme::LCMEBase::HelicityTerm &PickTerm(const std::vector<lcme::LCMEBase::HelicityTerm> &terms, double u)
{
   return terms[PickIndex(terms.size(), [&terms](std::size_t i) { return terms[i].fWeight * terms[i].fValue; }, u)];
}

std::size_t PickShare(const std::vector<double> &weights, double u)
{
   return PickIndex(weights.size(), [&weights](std::size_t i) { return weights[i]; }, u);
}

} // namespace lcgen
