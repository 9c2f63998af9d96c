/*
 * Holds the event state of e+e- -> Z H and supplies the parts from which the base class evaluates
 * it: the momenta in slot order, the Higgs line shape and the fast sum. Momenta are stored by
 * SetMomentumFinal() and handed on by EventMomenta() to the templates that compute factors and
 * amplitudes. fNoDecay decides whether two or three momenta are in play, and every index of the
 * Higgs follows from it.
 */
#include "LCME/LCMEZH.h"

#include <iostream>

#include "LCME/LCMEBatch.h"

ClassImp(lcme::LCMEZH)

namespace lcme {

LCMEZH::LCMEZH()
   : LCMEBase(), fZDecayMode(0), fZModePtr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     fZBosonPtr(NewBoson<GENPDTZBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0}, fM{0., 0., 0.}, fMass(0.), fQ2ZH(0.), fQ2Z(0.),
     fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.), iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.),
     fPropagator(kFALSE), fNoDecay(kFALSE)
{
}

LCMEZH::LCMEZH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEZH()
{
   Construct("Init LCMEZH ", polE, polP);
   SetMass(massHiggs);
}

MIRELTA_LCME_CLASS_IMP(LCMEZH)

void LCMEZH::AfterReading()
{
   // Restores the unstreamed mode and daughter pointers from the stored mode number.
   BindDecayChoices("lcme::LCMEZH", {ZChoice(fZDecayMode)});
}

void LCMEZH::SetZDecayMode(Int_t iDecayMode)
{
   SelectDecayModes("lcme::LCMEZH::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEZH::SetNoDecay(Bool_t noDecay)
{
   fNoDecay = noDecay;
   NewEvent(); // other external lines
}

// Undecayed, the Z is kept in the fermion's place and the antifermion's is
// empty.
void LCMEZH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, EvaluationOf(*this) == kDescription, [&] {
      Keep(fLortzZf1, vLortz[0]);
      if (fNoDecay) {
         // A zero vector lets DeriveKinematics() form the Z as the sum of both entries in either
         // case.
         fLortzZf2.SetPxPyPzE(0., 0., 0., 0.);
         Keep(fLortzH, vLortz[1]);
      } else {
         Keep(fLortzZf2, vLortz[1]);
         Keep(fLortzH, vLortz[2]);
      }
   });
}

// Undecayed, the Z is the fermion's momentum (no decay angles).
void LCMEZH::DeriveKinematics(Int_t)
{
   const hel::Momentum z = Plain(fLortzZf1) + Plain(fLortzZf2);
   DecayVariables(fNoDecay, fLortzZf1, fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF);
   RestFrameVariables(z, Plain(fLortzH), fQ2ZH, fCosTheta, fPhi);

   // fP and fM put the Higgs first, unlike the input: decayed slots 0, 1, 2 go to entries 1, 2, 0.
   SetComponents(fP[0], Plain(fLortzH));
   fM[0] = fP[0].GetMass();
   SetComponents(fP[1], Plain(fLortzZf1));
   SetComponents(fP[2], Plain(fLortzZf2));
   fM[1] = fP[1].GetMass();
   fM[2] = fP[2].GetMass();
   SetBeamMomenta(fQ2ZH, fK);
}

// vHel[0]: electron helicity; vHel[1]: fermion helicity, or the undecayed
// Z's (-1, 0, +1; another value is taken as -1).
void LCMEZH::SetHelicities(Int_t *vHel)
{
   if (fNoDecay) {
      OppositeHelicities(vHel[0], fHelInitial);
      fHelFinal[0] = IsVectorHelicity(vHel[1]) ? vHel[1] : -1;
      fHelFinal[1] = 0;
      return;
   }
   OppositeHelicities(vHel[0], fHelInitial);
   OppositeHelicities(vHel[1], fHelFinal);
}

MIRELTA_LCME_DESCRIBED(LCMEZH)

Int_t LCMEZH::EventMomenta(hel::Momentum *p) const
{
   // The order and the returned count must match Factors(), which looks for the Higgs at index 1
   // undecayed and 2 otherwise.
   p[0] = Plain(fLortzZf1);
   if (fNoDecay) {
      p[1] = Plain(fLortzH);
      return 2;
   }
   p[1] = Plain(fLortzZf2);
   p[2] = Plain(fLortzH);
   return 3;
}

Complex_t LCMEZH::LineShaped(const Complex_t &amp, const hel::Momentum *p)
{
   // The line shape is taken at the mass of the given Higgs momentum, not at fMass.
   const Double_t mh = SignedMass(p[fNoDecay ? 1 : 2]);
   return amp * GetHiggsPropagator(mh * mh);
}

Bool_t LCMEZH::Unchecked(const hel::Momentum *p, Int_t n, Double_t &value) const
{
   // The type of general carries the vertex choice as a compile-time constant, so it is made once
   // for the whole sum.
   const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
   return ExactUnchecked(p, n, {}, iAnomalous, {fA1, fA2, fA3}, sum, value);
}

} // namespace lcme
