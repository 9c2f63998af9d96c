#include "reference/LCMEZH.h"

#include <iostream>

namespace mirelta_reference {

LCMEZH::LCMEZH()
   : ReferenceBase(), fZDecayMode(0), fZModePtr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     fZBosonPtr(new GENPDTZBoson()), fHelInitial{0, 0}, fHelFinal{0, 0}, fM{0., 0., 0.}, fMass(0.), fQ2ZH(0.), fQ2Z(0.),
     fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.), iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.),
     fPropagator(kFALSE)
{
}

LCMEZH::LCMEZH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEZH()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEZH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEZH::~LCMEZH()
{
   delete fZBosonPtr;
}




LCMEBase::DecayChoice LCMEZH::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEZH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEZH", {ZChoice(fZDecayMode)});
}

void LCMEZH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
}

void LCMEZH::SetZDecayMode(Int_t iDecayMode)
{
   SelectDecayModes("lcme::LCMEZH::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEZH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzZf1 = vLortz[0];
   fLortzZf2 = vLortz[1];
   fLortzH   = vLortz[2];
   TLorentzVector z = fLortzZf1 + fLortzZf2;
   GetVariablesInRestFrame(fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF);
   GetVariablesInRestFrame(z, fLortzH, fQ2ZH, fCosTheta, fPhi);

   fP[0] = fLortzH;
   fM[0] = fP[0].GetMass();
   fP[1] = fLortzZf1;
   fP[2] = fLortzZf2;
   fM[1] = fP[1].GetMass();
   fM[2] = fP[2].GetMass();
   SetBeamMomenta(fQ2ZH, fK);
}

// vHel[0]: electron helicity; vHel[1]: fermion helicity.
void LCMEZH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   OppositeHelicities(vHel[1], fHelFinal);
}

Double_t LCMEZH::GetMatrixElement2()
{
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

Double_t LCMEZH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMEZH::DSigmaDX()
{
   Double_t betaf = Beta(fM[1] * fM[1] / fQ2Z, fM[2] * fM[2] / fQ2Z);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2ZH, fQ2Z / fQ2ZH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2ZH;
   Double_t betae = BeamVelocity(s);
   Double_t color = f3Ptr->GetColor();

   Complex_t amp = FullAmplitude();
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   Double_t amp2 = Modulus2(amp) * color;

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEZH::FullAmplitude()
{
   Double_t gamz = fZBosonPtr->GetWidth();
   ChiralCouplings gz = ZCouplings(f3Ptr);
   HELFermion em = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = IncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   HELFermion f  = OutgoingFermion(fP[1], fM[1], fHelFinal[0]);
   HELFermion fb = OutgoingAntiFermion(fP[2], fM[2], fHelFinal[1]);
   HELVector  zf = PairCurrent(fb, f, gz, kM_z, gamz);
   return AmpEEtoZH(em, ep, hs, zf);
}

Complex_t LCMEZH::AmpEEtoZH(const HELFermion &em, const HELFermion &ep, const HELScalar &h, const HELVector &zf)
{
   Double_t gamz = fZBosonPtr->GetWidth();
   HELVector zs = PairCurrent(em, ep, ElectronZCouplings(), kM_z, gamz);

   return ZZHVertex(zs, zf, h, fZBosonPtr->GetMass(), iAnomalous, fA1, fA2, fA3);
}

} // namespace mirelta_reference
