/*
 * Sets up the events and helicities of e+e- going to a Z and two Higgs bosons, with the Z either
 * decaying or kept as an external boson. SetMomentumFinal stores the momenta, and DeriveKinematics
 * turns them into invariants, angles, masses and beam momenta. Both modes fill the same four
 * momentum places, so later steps find the Higgs bosons in one position.
 */
#include "LCME/LCMEZHH.h"

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEZHH)

namespace lcme {

LCMEZHH::LCMEZHH()
   : LCMEBase(), fZDecayMode(0), fZModePtr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     fZBosonPtr(NewBoson<GENPDTZBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fMass(0.), fQ2ZHH(0.),
     fQ2Z(0.), fQ2HH(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.), fCosThetaH(0.), fPhiH(0.),
     fPropagator(kFALSE), fNoDecay(kFALSE)
{
}

LCMEZHH::LCMEZHH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEZHH()
{
   Construct("Init LCMEZHH ", polE, polP);
   // The mass is set last, so the constructor's argument is the value that stays in force.
   SetMass(massHiggs);
}

MIRELTA_LCME_CLASS_IMP(LCMEZHH)

void LCMEZHH::AfterReading()
{
   // ROOT does not store the members marked //!, so the mode and fermion pointers are bound again
   // from the stored fZDecayMode.
   BindDecayChoices("lcme::LCMEZHH", {ZChoice(fZDecayMode)});
}

void LCMEZHH::ApplyParameters()
{
   SetMass(fParameters.MH()); // the mass of the Higgs self-coupling
   LCMEBase::ApplyParameters();
}

void LCMEZHH::SetZDecayMode(Int_t iDecayMode)
{
   SelectDecayModes("lcme::LCMEZHH::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEZHH::SetNoDecay(Bool_t noDecay)
{
   fNoDecay = noDecay;
   NewEvent(); // other external lines
}

// Undecayed, the Z is kept in the fermion's place and the antifermion's is
// empty.
void LCMEZHH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   // Undecayed input is (Z, H1, H2), so the Higgs bosons start at 1; decayed input is (f, fbar,
   // H1, H2), so they start at 2.
   const Int_t h = fNoDecay ? 1 : 2; // the first Higgs's slot
   KeepEvent(1, EvaluationOf(*this) == kDescription, [&] {
      Keep(fLortzZf1, vLortz[0]);
      if (fNoDecay)
         fLortzZf2.SetPxPyPzE(0., 0., 0., 0.);
      else
         Keep(fLortzZf2, vLortz[1]);
      Keep(fLortzH1, vLortz[h]);
      Keep(fLortzH2, vLortz[h + 1]);
   });
}

void LCMEZHH::DeriveKinematics(Int_t)
{
   // This sum is the Z in both modes, because the undecayed case stores a zero vector as
   // antifermion.
   const hel::Momentum z = Plain(fLortzZf1) + Plain(fLortzZf2);
   DecayVariables(fNoDecay, fLortzZf1, fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF); // undecayed: Z in f1
   const hel::Momentum hh = Plain(fLortzH1) + Plain(fLortzH2);
   RestFrameVariables(Plain(fLortzH1), Plain(fLortzH2), fQ2HH, fCosThetaH, fPhiH);
   RestFrameVariables(z, hh, fQ2ZHH, fCosTheta, fPhi);
   // fP puts the Higgs bosons first, unlike EventMomenta, which puts them last.
   SetComponents(fP[0], Plain(fLortzH1));
   fM[0] = fP[0].GetMass();
   SetComponents(fP[1], Plain(fLortzH2));
   fM[1] = fP[1].GetMass();
   SetComponents(fP[2], Plain(fLortzZf1));
   SetComponents(fP[3], Plain(fLortzZf2));
   fM[2] = fP[2].GetMass();
   fM[3] = fP[3].GetMass();
   // Needs fQ2ZHH, filled by the RestFrameVariables call for the Z and the Higgs pair.
   SetBeamMomenta(fQ2ZHH, fK);
}

// vHel[0]: electron helicity; vHel[1]: fermion helicity, or the undecayed
// Z's (-1, 0, +1; another value is taken as -1).
void LCMEZHH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = fHelFinal[1] = 0;
   if (fNoDecay) {
      fHelFinal[2] = IsVectorHelicity(vHel[1]) ? vHel[1] : -1;
      fHelFinal[3] = 0;
      return;
   }
   // Entries 2 and 3 belong to the fermion and antifermion, matching their places in fP.
   OppositeHelicities(vHel[1], fHelFinal + 2);
}

MIRELTA_LCME_DESCRIBED(LCMEZHH)

// Each Higgs's line shape, the second's first.
Complex_t LCMEZHH::LineShaped(const Complex_t &amp, const hel::Momentum *p)
{
   // Entries 2 and 3 are the Higgs bosons whether or not the Z decays.
   const Double_t m1 = SignedMass(p[2]), m2 = SignedMass(p[3]);
   const Complex_t p2 = GetHiggsPropagator(m2 * m2);
   const Complex_t p1 = GetHiggsPropagator(m1 * m1);
   return amp * (p1 * p2);
}

} // namespace lcme
