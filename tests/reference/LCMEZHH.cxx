#include "reference/LCMEZHH.h"

#include <iostream>

namespace mirelta_reference {

LCMEZHH::LCMEZHH()
   : ReferenceBase(), fZDecayMode(0), fZModePtr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     fZBosonPtr(new GENPDTZBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fMass(0.), fQ2ZHH(0.),
     fQ2Z(0.), fQ2HH(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.), fCosThetaH(0.), fPhiH(0.),
     fPropagator(kFALSE)
{
}

LCMEZHH::LCMEZHH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEZHH()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEZHH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEZHH::~LCMEZHH()
{
   delete fZBosonPtr;
}




LCMEBase::DecayChoice LCMEZHH::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEZHH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEZHH", {ZChoice(fZDecayMode)});
}

void LCMEZHH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
}

void LCMEZHH::SetZDecayMode(Int_t iDecayMode)
{
   SelectDecayModes("lcme::LCMEZHH::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEZHH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzZf1 = vLortz[0];
   fLortzZf2 = vLortz[1];
   fLortzH1  = vLortz[2];
   fLortzH2  = vLortz[3];
   TLorentzVector z = fLortzZf1 + fLortzZf2;
   GetVariablesInRestFrame(fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF);
   TLorentzVector hh = fLortzH1 + fLortzH2;
   GetVariablesInRestFrame(fLortzH1, fLortzH2, fQ2HH, fCosThetaH, fPhiH);
   GetVariablesInRestFrame(z, hh, fQ2ZHH, fCosTheta, fPhi);
}

// vHel[0]: electron helicity; vHel[1]: fermion helicity.
void LCMEZHH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = fHelFinal[1] = 0;
   OppositeHelicities(vHel[1], fHelFinal + 2);
}

Double_t LCMEZHH::GetMatrixElement2()
{
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZHH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

Double_t LCMEZHH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZHH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEZHH::DSigmaDX()
{
   fP[0] = fLortzH1;
   fM[0] = fP[0].GetMass();
   fP[1] = fLortzH2;
   fM[1] = fP[1].GetMass();
   Double_t betah = Beta(fM[0] * fM[0] / fQ2HH, fM[1] * fM[1] / fQ2HH);
   if (betah <= 0.) return 0.;
   fP[2] = fLortzZf1;
   fP[3] = fLortzZf2;
   fM[2] = fP[2].GetMass();
   fM[3] = fP[3].GetMass();
   Double_t betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fQ2Z / fQ2ZHH, fQ2HH / fQ2ZHH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2ZHH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Double_t color = f3Ptr->GetColor();
   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      Complex_t p2 = GetHiggsPropagator(fM[1] * fM[1]);
      Complex_t p1 = GetHiggsPropagator(fM[0] * fM[0]);
      amp = amp * (p1 * p2);
   }
   Double_t amp2 = Modulus2(amp) * color;

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betax * betaf * betah;
   return CrossSection(0.5, s, betae, amp2, dPhase); // identical Higgs bosons
}

Complex_t LCMEZHH::FullAmplitude()
{
   Double_t gamz = fZBosonPtr->GetWidth();
   HELFermion em = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = IncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  h1(fP[0], +1);
   HELScalar  h2(fP[1], +1);
   HELFermion f  = OutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion fb = OutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   HELVector  zf = PairCurrent(fb, f, ZCouplings(f3Ptr), kM_z, gamz);
   return AmpEEtoZHH(em, ep, h1, h2, zf);
}

Complex_t LCMEZHH::AmpEEtoZHH(const HELFermion &em, const HELFermion &ep, const HELScalar &h1, const HELScalar &h2,
                              const HELVector &zf)
{
   const Double_t gamz = fZBosonPtr->GetWidth();
   HELVector zs = PairCurrent(em, ep, ElectronZCouplings(), kM_z, gamz);

   const Double_t v = 2. * kM_w / kGw;
   const Double_t ghhh = ((-(fMass * fMass)) / v) * 3.;
   const Double_t gzzh = kGz * kM_z;
   const Double_t gzzhh = kGz * kGz / 2.;

   // Higgs self-coupling: Z* -> Z H*, H* -> H H.
   HELScalar hh(h1, h2, ghhh, fMass, 0.);
   HELVertex amp1(zs, zf, hh, gzzh);
   // Z Z H H contact term.
   HELVertex amp2(zs, zf, h1, h2, gzzhh);
   // Each Higgs radiated off the decaying Z.
   HELVector vz1(zf, h1, gzzh, kM_z, gamz);
   HELVertex amp3(zs, vz1, h2, gzzh);
   HELVector vz2(zf, h2, gzzh, kM_z, gamz);
   HELVertex amp4(zs, vz2, h1, gzzh);
   return ((amp1 + amp2) + amp3) + amp4;
}

} // namespace mirelta_reference
