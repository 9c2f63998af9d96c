#ifndef MIRELTA_GEN_CUTS_H
#define MIRELTA_GEN_CUTS_H
//*************************************************************************
//* lcgen::Cut, lcgen::CutSet
//*   Cuts on the final state, as --cut 'EXPR OP VALUE' gives them:
//*     e(P)        energy [GeV]
//*     pt(P)       transverse momentum to the beams [GeV]
//*     cos(P)      cosine of the polar angle to the e- beam (+z)
//*     |cos(P)|    its absolute value
//*     m(P,Q)      invariant mass of the pair [GeV]
//*     angle(P,Q)  opening angle of the pair [degrees]
//*   with OP '<' or '>'. P and Q are particle names, labels or PDG codes
//*   (lcme::model::ParticleCodes): a cut holds for every final particle P
//*   stands for, and m(P,Q) and angle(P,Q) for every pair of distinct
//*   particles, one that P and one that Q stands for. A point that fails a
//*   cut has weight 0, in the integration and in the events alike. The
//*   cuts are taken in the frame of the colliding beams (the hard process
//*   boosted along z by the beams' unequal energies), before any ISR
//*   transverse momentum or crossing angle, which the events alone get.
//*************************************************************************

#include <string>
#include <vector>

#include "TLorentzVector.h"

namespace lcgen {

struct Cut {
   enum class Kind { kEnergy, kPt, kCos, kAbsCos, kMass, kAngle };
   Kind kind = Kind::kEnergy;
   std::string p, q;      // the particles as written (q: of a pair)
   std::vector<int> pCodes, qCodes; // the PDG codes they stand for
   bool below = true;     // OP '<': the value stays below `value`
   double value = 0.;     // GeV, degrees or a cosine

   bool IsPair() const { return kind == Kind::kMass || kind == Kind::kAngle; }
   // Whether P (or Q) stands for the particle `pdg`.
   bool OnP(int pdg) const;
   bool OnQ(int pdg) const;
   // The cut as it reads back, e.g. "pt(a) > 10".
   std::string Text() const;
};

// Reads 'EXPR OP VALUE' (spaces anywhere but within a name or the value);
// false with the reason otherwise.
bool ParseCut(const std::string &text, Cut &cut, std::string &error);

// The cuts of a run, applied to the final state of one point.
class CutSet {
public:
   CutSet() = default;
   explicit CutSet(std::vector<Cut> cuts) : fCuts(std::move(cuts)) {}

   bool Empty() const { return fCuts.empty(); }
   const std::vector<Cut> &List() const { return fCuts; }
   // "pt(a) > 10; |cos(a)| < 0.95", or "" without cuts.
   std::string Text() const;
   // Whether the n final momenta p, of the PDG codes pdg, pass every cut.
   bool Passes(const TLorentzVector *p, const int *pdg, int n) const;
   // Whether some cut names a particle of the final state pdg[0 .. n-1];
   // false with the cut that names none.
   bool Fit(const int *pdg, int n, std::string &unused) const;

   // Whether the cuts keep the particle `pdg` of a final state of n
   // particles away from the beams and, with n > 2, from zero energy: a
   // lower cut on pt, or a cut on |cos| below 1 (or cos within (-1, 1))
   // and, with n > 2, a lower cut on the energy.
   bool BoundsPhoton(int pdg, int n) const;
   // Whether the cuts keep the particle `pdg` away from the beams: a lower
   // cut on pt, or |cos| below 1, or cos within (-1, 1).
   bool BoundsAngle(int pdg) const;

private:
   bool HasCut(int pdg, Cut::Kind kind, bool below, double beyond) const;
   std::vector<Cut> fCuts;
};

} // namespace lcgen

#endif
