/*
 * Holds the event state of e+e- -> e+e- H and derives its kinematics; the amplitude itself is in
 * the header's templates. SetMomentumFinal stores the three momenta through KeepEvent, and
 * DeriveKinematics turns them into invariants, angles and the component arrays.
 */
#include "LCME/LCMEEEH.h"

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEEEH)

namespace lcme {

LCMEEEH::LCMEEEH()
   : LCMEBase(), fZBosonPtr(NewBoson<GENPDTZBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0},
     fM{0., 0., 0.}, fMass(0.), fQ2EEH(0.), fQ2EE(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.),
     iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.), fPropagator(kFALSE), fDiagrams(kZFusion)
{
}

LCMEEEH::LCMEEEH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEEEH()
{
   Construct("Init LCMEEEH ", polE, polP);
   SetMass(massHiggs);
   Initialize();
}

MIRELTA_LCME_CLASS_IMP(LCMEEEH)

void LCMEEEH::SetDiagrams(Int_t diagrams)
{
   SelectDiagrams(fDiagrams, diagrams, kComplete, "lcme::LCMEEEH::SetDiagrams", "1 Z fusion, 2 Higgs-strahlung, 3 both");
}

void LCMEEEH::Initialize()
{
   if (IsVerbose()) fZBosonPtr->DebugPrint("");
}

void LCMEEEH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, EvaluationOf(*this) == kDescription, [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzH, vLortz[2]);
   });
}

void LCMEEEH::DeriveKinematics(Int_t)
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaF, fPhiF);
   // Has to precede SetBeamMomenta below, which builds the beams from the fQ2EEH filled here.
   RestFrameVariables(ee, Plain(fLortzH), fQ2EEH, fCosTheta, fPhi);
   // fP puts the Higgs first, unlike the input slots (e-, e+, H), so input slot 2 becomes fP[0].
   SetComponents(fP[0], Plain(fLortzH));
   fM[0] = fP[0].GetMass();
   SetComponents(fP[1], Plain(fLortzE1));
   SetComponents(fP[2], Plain(fLortzE2));
   fM[1] = fM[2] = kM_e;
   SetBeamMomenta(fQ2EEH, fK);
}

// vHel[0]: beam pair index; vHel[1]: final pair index.
void LCMEEEH::SetHelicities(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   // The Higgs has spin 0; the pair fills entries 1 and 2, matching the order of fP.
   fHelFinal[0] = 0;
   LeptonPairHelicities(vHel[1], fHelFinal + 1);
}

MIRELTA_LCME_DESCRIBED(LCMEEEH)

} // namespace lcme
