#include "EventRecord.h"

#include <cmath>

#include "genlib/GENNumCon.h"
#include "Processes.h"

namespace xsec {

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
                EventRecord &record)
{
   std::vector<RecordParticle> &out = record.particles;
   out.clear();
   record.channels = process.PickedChannels();
   // The e+- as they arrive (the nominal beams, unless spread), then what
   // each radiates before the hard process, collinear with it: the energy
   // lost to beamstrahlung as one photon (mothers: the beam and 0) and the
   // ISR photon (mothers: the beam twice). Four-momentum is conserved
   // between the incoming e+- and everything outgoing; the hard process
   // moves along z with the velocity of what the two beams have left.
   const Collision &c = process.Beams().Any() ? process.LastCollision() : Collision();
   const double nominal = process.Sqrts() / 2.;
   const int helicity[2] = {term.fElectron, term.fPositron};
   for (int i = 0; i < 2; ++i) {
      const double e = nominal * c.spread[i], pz = std::sqrt((e - kM_e) * (e + kM_e));
      out.push_back(Beam(i ? -11 : 11, e, i ? -pz : pz, helicity[i]));
   }
   auto radiate = [&](int beam, double energy, int mother2) {
      RecordParticle photon = FromMomentum(22, 1, TLorentzVector(0., 0., beam ? -energy : energy, energy));
      photon.mother1 = beam + 1;
      photon.mother2 = mother2;
      out.push_back(photon);
   };
   for (int i = 0; i < 2; ++i) {
      if (c.beam[i] < c.spread[i]) radiate(i, nominal * (c.spread[i] - c.beam[i]), 0);
      if (c.isr[i] < 1.) radiate(i, nominal * c.beam[i] * (1. - c.isr[i]), i + 1);
   }
   const double e1 = c.Fraction(0), e2 = c.Fraction(1), betaZ = (e1 - e2) / (e1 + e2);
   auto lab = [betaZ](TLorentzVector v) {
      if (betaZ != 0.) v.Boost(0., 0., betaZ);
      return v;
   };
   const size_t photons = out.size() - 2;
   record.scale = process.Sqrts() * std::sqrt(c.ShatOverS());

   const int n = process.NumParticles();
   std::vector<int> motherOf(n, 0); // 1-based position of each slot's resonance, 0: the beams
   int colourTag = 500;
   for (const Process::Resonance &r : process.Resonances()) {
      out.push_back(FromMomentum(r.pdg, 2, lab(p[r.slot1] + p[r.slot2])));
      out.back().mother1 = 1;
      out.back().mother2 = 2;
      motherOf[r.slot1] = motherOf[r.slot2] = int(out.size());
   }
   int slotHelicity[8] = {0};
   process.SlotHelicities(term.fHel, slotHelicity);
   for (int s = 0; s < n; ++s) {
      RecordParticle f = FromMomentum(process.Pdg(s), 1, lab(p[s]));
      f.mother1 = motherOf[s] ? motherOf[s] : 1;
      f.mother2 = motherOf[s] ? motherOf[s] : 2;
      f.spin = slotHelicity[s];
      out.push_back(f);
   }
   // Every quark pair of a decay is a colour singlet: one colour line.
   const size_t firstFinal = 2 + photons + process.Resonances().size();
   for (const Process::Resonance &r : process.Resonances()) {
      RecordParticle &q1 = out[firstFinal + r.slot1], &q2 = out[firstFinal + r.slot2];
      if (!IsQuark(q1.pdg) || !IsQuark(q2.pdg)) continue;
      ++colourTag;
      for (RecordParticle *q : {&q1, &q2}) (q->pdg > 0 ? q->colour : q->anticolour) = colourTag;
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

const lcme::LCMEBase::HelicityTerm &PickTerm(const std::vector<lcme::LCMEBase::HelicityTerm> &terms, double u)
{
   double total = 0.;
   for (const lcme::LCMEBase::HelicityTerm &t : terms) total += t.fWeight * t.fValue;
   const double target = u * total;
   double running = 0.;
   for (const lcme::LCMEBase::HelicityTerm &t : terms) {
      running += t.fWeight * t.fValue;
      if (target < running) return t;
   }
   // Rounding at u close to 1: the last term that contributes.
   for (auto t = terms.rbegin(); t != terms.rend(); ++t)
      if (t->fWeight * t->fValue > 0.) return *t;
   return terms.front();
}

} // namespace xsec
