#ifndef MIRELTA_GEN_EVENTRECORD_H
#define MIRELTA_GEN_EVENTRECORD_H
//*************************************************************************
//* lcgen::EventRecord
//*   One unweighted event as the event files carry it, in the Les Houches
//*   conventions: the incoming e- (along +z) and e+ with the energies they
//*   arrive with, the photons they radiate before the hard process (the
//*   energy lost to beamstrahlung, ISR), the Z and W
//*   resonances of the decay tree, and the final-state particles, each with
//*   its PDG code, status, mothers, colour lines, momentum, mass and
//*   helicity; the event's weight and its weights for fully polarised
//*   beams; the phase-space variables of the decay tree.
//*************************************************************************

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "LCME/LCMEBase.h"
#include "TLorentzVector.h"

namespace lcgen {

class Process;

struct RecordParticle {
   int pdg = 0;
   int status = 0;               // -1 incoming, 2 intermediate resonance, 1 final
   int mother1 = 0, mother2 = 0; // 1-based positions of the mothers, 0 for none
   int colour = 0, anticolour = 0; // colour-line tags (501, 502, ...), 0 for none
   std::array<double, 4> p{};    // E, px, py, pz [GeV]
   double mass = 0.;             // [GeV]
   double spin = 9.;             // helicity: +1, -1 (fermions), 0 (scalars); 9 unknown
};

// The fully polarised beam combinations, in the order of the weights.
enum BeamCombination { kELPR, kERPL, kELPL, kERPR, kNumBeamCombinations };
const char *BeamCombinationName(int c); // "eLpR", "eRpL", "eLpL", "eRpR"
// The combination of an e- and e+ helicity (-1 left, +1 right).
int BeamCombinationOf(int electron, int positron);
// The share of a combination in beams of polarisations (Pe, Pp):
// (1 -+ Pe)/2 x (1 +- Pp)/2.
double BeamShare(int c, double polE, double polP);

struct EventRecord {
   std::vector<RecordParticle> particles;
   double weight = 0.;                                  // [pb]
   std::array<double, kNumBeamCombinations> beamWeights{}; // [pb], for fully polarised beams
   std::vector<double> variables;                       // as Process::Tree().VariableNames()
   double scale = 0.;                                   // sqrt(s_hat) of the hard process [GeV]
   std::vector<int> channels;                           // the bosons' channels, when picked event by event
   std::vector<double> couplingWeights;                 // [pb], the coefficients of RunInfo::couplingWeightNames
};

// The boost from the frame in which the beams collide head-on, where the
// events are made, to the detector frame of beams crossing at half-angle
// alpha in the x-z plane: velocity beta = sin(alpha) along +x, gamma =
// 1/cos(alpha), so that a beam of energy E along +-z becomes one of energy
// E/cos(alpha) with px = E tan(alpha). alpha = 0 leaves every bit as it is.
class CrossingBoost {
public:
   explicit CrossingBoost(double alpha = 0.) : fSin(std::sin(alpha)), fCos(std::cos(alpha)) {}
   bool IsIdentity() const { return fSin == 0.; }
   // p = {E, px, py, pz} in the detector frame.
   void Apply(std::array<double, 4> &p) const
   {
      if (IsIdentity()) return;
      const double e = p[0], px = p[1];
      p[0] = (e + fSin * px) / fCos;
      p[1] = (px + fSin * e) / fCos;
   }

private:
   double fSin, fCos;
};

// What a photon radiated by a beam is: "beamstrahlung" (mothers: the beam
// and 0), "isr" (the beam twice); empty for any other particle.
const char *BeamPhotonKind(const RecordParticle &p);

// Quark pairs that are colour singlets, as slot pairs (quark, antiquark).
using ColourSinglets = std::vector<std::pair<int, int>>;

// Fills `record` with the event of `process` at the final-state momenta p,
// in the helicity term `term` of its sum; the weights are left alone.
// `photonAngles`, four uniform numbers (the angle and azimuth of each
// beam's ISR photon), turn the ISR photons to angles where the process's
// ISR has transverse momentum. `singlets` are the event's colour singlets,
// one colour line each (Process::PickColourFlow); none given: the
// process's own, Process::ColourSinglets().
void FillRecord(const Process &process, const TLorentzVector *p, const lcme::LCMEBase::HelicityTerm &term,
                EventRecord &record, const double *photonAngles = nullptr, const ColourSinglets *singlets = nullptr);

// The event's weights: `weight` [pb] for the nominal beams and, from the
// terms of the helicity sum, its weight for each fully polarised beam
// combination, so that sum_c BeamShare(c, Pe, Pp) weight_c = weight.
void SetWeights(double weight, const std::vector<lcme::LCMEBase::HelicityTerm> &terms, EventRecord &record);

// The term of the helicity sum at the fraction u in [0, 1) of the
// polarised sum: a term is picked with probability equal to its share.
const lcme::LCMEBase::HelicityTerm &PickTerm(const std::vector<lcme::LCMEBase::HelicityTerm> &terms, double u);
// The same for weights >= 0: the index at the fraction u of their sum; 0
// if they sum to 0.
std::size_t PickShare(const std::vector<double> &weights, double u);

} // namespace lcgen

#endif
