/*
 * Prepares an e+e- to fermion pair event for the amplitude. SetFermion chooses the channel, and
 * SetMomentumFinal keeps the two four-vectors. From these DeriveKinematics works out s, the
 * angles, the masses and the beam momenta, while SetHelicities fills the helicities of the four
 * legs.
 */
#include "LCME/LCMEFF.h"

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEFF)

namespace lcme {

LCMEFF::LCMEFF()
   : LCMEBase(), fZDecayMode(0), fZModePtr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     fZBosonPtr(NewBoson<GENPDTZBoson>()), fWBosonPtr(NewBoson<GENPDTWBoson>()), fHelInitial{0, 0},
     fHelFinal{0, 0}, fM{0., 0.}, fQ2FF(0.), fCosTheta(0.), fPhi(0.)
{
}

LCMEFF::LCMEFF(const char *, const char *, Double_t polE, Double_t polP) : LCMEFF()
{
   Construct("Init LCMEFF ", polE, polP);
}

MIRELTA_LCME_CLASS_IMP(LCMEFF)

void LCMEFF::AfterReading()
{
   // The mode and fermion pointers are not stored, so they are bound again from the stored channel
   // number.
   BindDecayChoices("lcme::LCMEFF", {FermionChoice(fZDecayMode)});
}

void LCMEFF::SetFermion(Int_t zMode)
{
   SelectDecayModes("lcme::LCMEFF::SetFermion", {FermionChoice(zMode)});
}

void LCMEFF::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, EvaluationOf(*this) == kDescription, [&] {
      Keep(fLortzF, vLortz[0]);
      Keep(fLortzFb, vLortz[1]);
   });
}

void LCMEFF::DeriveKinematics(Int_t)
{
   // Must come first: it fills fQ2FF, from which the beam momenta are built at the end.
   RestFrameVariables(Plain(fLortzF), Plain(fLortzFb), fQ2FF, fCosTheta, fPhi);
   SetComponents(fP[0], Plain(fLortzF));
   SetComponents(fP[1], Plain(fLortzFb));
   fM[0] = fP[0].GetMass();
   fM[1] = fP[1].GetMass();
   SetBeamMomenta(fQ2FF, fK);
}

// vHel[0]: the beams (for Bhabha scattering a lepton-pair index); vHel[1],
// vHel[2]: fermion and antifermion helicities (another value is taken as -1).
void LCMEFF::SetHelicities(Int_t *vHel)
{
   if (IsBhabha())
      LeptonPairHelicities(vHel[0], fHelInitial);
   else
      OppositeHelicities(vHel[0], fHelInitial);
   for (Int_t i = 0; i < 2; ++i) fHelFinal[i] = IsFermionHelicity(vHel[i + 1]) ? vHel[i + 1] : -1;
}

MIRELTA_LCME_DESCRIBED(LCMEFF)

} // namespace lcme
