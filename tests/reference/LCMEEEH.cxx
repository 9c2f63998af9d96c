#include "reference/LCMEEEH.h"

#include <iostream>

namespace mirelta_reference {

LCMEEEH::LCMEEEH()
   : ReferenceBase(), fZBosonPtr(new GENPDTZBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0},
     fM{0., 0., 0.}, fMass(0.), fQ2EEH(0.), fQ2EE(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.),
     iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.), fPropagator(kFALSE)
{
}

LCMEEEH::LCMEEEH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEEEH()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEEEH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEEEH::~LCMEEEH()
{
   delete fZBosonPtr;
}




void LCMEEEH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
}

void LCMEEEH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
   fZBosonPtr->DebugPrint("");
}

void LCMEEEH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzE1 = vLortz[0];
   fLortzE2 = vLortz[1];
   fLortzH  = vLortz[2];
   TLorentzVector ee = fLortzE1 + fLortzE2;
   GetVariablesInRestFrame(fLortzE1, fLortzE2, fQ2EE, fCosThetaF, fPhiF);
   GetVariablesInRestFrame(ee, fLortzH, fQ2EEH, fCosTheta, fPhi);
}

// vHel[0]: beam pair index; vHel[1]: final pair index.
void LCMEEEH::SetHelicities(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = 0;
   LeptonPairHelicities(vHel[1], fHelFinal + 1);
}

Double_t LCMEEEH::GetMatrixElement2()
{
   return SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis});
}

Double_t LCMEEEH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEEEH::DSigmaDX()
{
   ANL4DVector ph(fLortzH);
   fP[0] = ph;
   fM[0] = ph.GetMass();
   fP[1] = fLortzE1;
   fP[2] = fLortzE2;
   fM[1] = fM[2] = kM_e;

   Double_t betaf = Beta(fM[1] * fM[1] / fQ2EE, fM[2] * fM[2] / fQ2EE);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2EEH, fQ2EE / fQ2EEH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2EEH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (GetPropagator()) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, Modulus2(amp), dPhase);
}

Complex_t LCMEEEH::FullAmplitude()
{
   HELFermion em  = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = IncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   HELFermion ne  = OutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELFermion neb = OutgoingAntiFermion(fP[2], fM[2], fHelFinal[2]);
   return AmpEEtoEEH(em, ep, ne, neb, hs);
}

// Z fusion: the Z of the electron line and the Z of the positron line.
Complex_t LCMEEEH::AmpEEtoEEH(const HELFermion &em, const HELFermion &ep, const HELFermion &e, const HELFermion &eb,
                              const HELScalar &hs)
{
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const ChiralCouplings gze = ElectronZCouplings();
   HELVector z1 = PairCurrent(em, e, gze, mz, gamz);
   HELVector z2 = PairCurrent(eb, ep, gze, mz, gamz);
   return ZZHVertex(z1, z2, hs, mz, iAnomalous, fA1, fA2, fA3);
}

} // namespace mirelta_reference
