#include "reference/LCMEEEZ.h"

#include <iostream>

namespace mirelta_reference {

LCMEEEZ::LCMEEEZ()
   : ReferenceBase(), fZDecayMode(0), fZBosonPtr(new GENPDTZBoson()), fZModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2EEZ(0.), fQ2EE(0.),
     fCosTheta(0.), fPhi(0.), fCosThetaE(0.), fPhiE(0.), fQ2Z(0.), fCosThetaF(0.), fPhiF(0.), fPhi1(0.), fPhi2(0.),
     fSh1(0.), fCh1(0.), fSh2(0.), fCh2(0.), fNoDecay(kFALSE)
{
}

LCMEEEZ::LCMEEEZ(const char *, const char *, Double_t polE, Double_t polP, Bool_t iNoDecay) : LCMEEEZ()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEEEZ without Z decay" << std::endl;
   fNoDecay = iNoDecay;
   Initialize();
}

LCMEEEZ::~LCMEEEZ()
{
   delete fZBosonPtr;
}




LCMEBase::DecayChoice LCMEEEZ::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEEEZ::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEEEZ", {ZChoice(fZDecayMode)});
}

void LCMEEEZ::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
}

void LCMEEEZ::SetZDecayMode(Int_t iDecayMode)
{
   if (fNoDecay) {
      std::cerr << "nothing to do with Z decay" << std::endl;
      return;
   }
   SelectDecayModes("lcme::LCMEEEZ::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEEEZ::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzE1  = vLortz[0];
   fLortzE2  = vLortz[1];
   fLortzZf1 = vLortz[2];
   fLortzZf2 = vLortz[3];
   TLorentzVector ee = fLortzE1 + fLortzE2;
   GetVariablesInRestFrame(fLortzE1, fLortzE2, fQ2EE, fCosThetaE, fPhiE);
   fLortzZ = fLortzZf1 + fLortzZf2;
   GetVariablesInRestFrame(fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF);
   GetVariablesInRestFrame(ee, fLortzZ, fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
}

void LCMEEEZ::SetMomentumFinalNoDecay(TLorentzVector *vLortz)
{
   if (!IsGiven(vLortz, "SetMomentumFinalNoDecay", 3, "final-state momenta")) return;
   fLortzE1 = vLortz[0];
   fLortzE2 = vLortz[1];
   fLortzZ  = vLortz[2];
   TLorentzVector ee = fLortzE1 + fLortzE2;
   GetVariablesInRestFrame(fLortzE1, fLortzE2, fQ2EE, fCosThetaE, fPhiE);
   GetVariablesInRestFrame(ee, fLortzZ, fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
}

// Half-angle sines and cosines of the scattered leptons, for the beam-photon
// currents.
void LCMEEEZ::SetLeptonAngles()
{
   Double_t c1 = fLortzE1.CosTheta();
   fSh1  = TMath::Sqrt((1. - c1) / 2.);
   fCh1  = TMath::Sqrt((1. + c1) / 2.);
   fPhi1 = fLortzE1.Phi();
   Double_t c2 = fLortzE2.CosTheta();
   fSh2  = TMath::Sqrt((1. - c2) / 2.);
   fCh2  = TMath::Sqrt((1. + c2) / 2.);
   fPhi2 = fLortzE2.Phi();
}

void LCMEEEZ::SetHelicities(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsFermionHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   OppositeHelicities(listed ? vHel[2] : -1, fHelFinal + 2);
}

void LCMEEEZ::SetHelicitiesNoDecay(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsVectorHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   fHelFinal[2] = listed ? vHel[2] : -1;
}

Double_t LCMEEEZ::GetMatrixElement2()
{
   if (!fNoDecay && !HasDecayChannels({f3Ptr}, "lcme::LCMEEEZ::GetMatrixElement2", "SetZDecayMode")) return 0.;
   return SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis, fNoDecay ? kVectorAxis : kFermionAxis});
}

Double_t LCMEEEZ::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (fNoDecay) {
      SetHelicitiesNoDecay(vHel);
   } else {
      if (!HasDecayChannels({f3Ptr}, "lcme::LCMEEEZ::GetMatrixElement2", "SetZDecayMode")) return 0.;
      SetHelicities(vHel);
   }
   return DSigmaDX();
}

Double_t LCMEEEZ::DSigmaDX()
{
   Double_t betaf = 1.;
   if (!fNoDecay) {
      fP[2] = fLortzZf1;
      fP[3] = fLortzZf2;
      fM[2] = fP[2].GetMass();
      fM[3] = fP[3].GetMass();
      betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
      if (betaf <= 0.) return 0.;
   } else {
      fP[2] = fLortzZ;
      fM[2] = fP[2].GetMass();
   }
   fP[0] = fLortzE1;
   fP[1] = fLortzE2;
   fM[0] = fM[1] = kM_e;

   Double_t betaE = Beta(fM[0] * fM[0] / fQ2EE, fM[1] * fM[1] / fQ2EE);
   if (betaE <= 0.) return 0.;
   Double_t betax = fNoDecay ? Beta(fM[2] * fM[2] / fQ2EEZ, fQ2EE / fQ2EEZ) : Beta(fQ2Z / fQ2EEZ, fQ2EE / fQ2EEZ);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2EEZ;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Double_t color = fNoDecay ? 1. : f3Ptr->GetColor();
   Double_t amp2 = Modulus2(FullAmplitude()) * color;

   // Two two-body splits without the decay, three with it.
   static const Double_t kFactNoDecay = PhaseSpaceFactor(2);
   static const Double_t kFactDecay = PhaseSpaceFactor(3);
   Double_t dPhase = (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEEEZ::FullAmplitude()
{
   HELFermion em = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = IncomingPositron(fK[1], fHelInitial[1]);
   HELFermion e  = OutgoingFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion eb = OutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
   if (fNoDecay) {
      HELVector zf(fP[2], fM[2], fHelFinal[2], +1);
      return AmpEEtoEEZ(em, ep, e, eb, zf);
   }
   HELFermion f  = OutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion fb = OutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   HELVector  zf = PairCurrent(fb, f, ZCouplings(f3Ptr), fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
   return AmpEEtoEEZ(em, ep, e, eb, zf);
}

// t-channel photon (a1, a2) or Z (z1, z2) between the electron and the
// positron line, with the Z radiated from each of the four legs.
Complex_t LCMEEEZ::AmpEEtoEEZ(const HELFermion &em, const HELFermion &ep, const HELFermion &e,
                              const HELFermion &eb, const HELVector &zf)
{
   const Double_t me = kM_e;
   const Double_t game = 0.;
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   const Double_t gae = (-kGe) * qe;

   const Double_t ebm = TMath::Abs(em.GetFourMomentum()(0));
   const Double_t e1 = TMath::Abs(e.GetFourMomentum()(0));
   const Double_t e2 = TMath::Abs(eb.GetFourMomentum()(0));

   HELVector a1(ebm, e1, fSh1, fCh1, fPhi1, fHelInitial[0], fHelFinal[0], +1, kGe, me);
   HELVector z1 = PairCurrent(em, e, gz, mz, gamz);
   HELVector a2(ebm, e2, fSh2, fCh2, fPhi2, fHelInitial[1], fHelFinal[1], -1, kGe, me);
   HELVector z2 = PairCurrent(eb, ep, gz, mz, gamz);

   HELFermion ebv(eb, zf, gz.fL, gz.fR, me, game);
   HELFermion epv(ep, zf, gz.fL, gz.fR, me, game);
   HELFermion ev(e, zf, gz.fL, gz.fR, me, game);
   HELFermion emv(em, zf, gz.fL, gz.fR, me, game);

   HELVertex amp1(ebv, ep, a1, gae, gae);
   HELVertex amp2(ebv, ep, z1, gz.fL, gz.fR);
   HELVertex amp3(eb, epv, a1, gae, gae);
   HELVertex amp4(eb, epv, z1, gz.fL, gz.fR);
   HELVertex amp5(em, ev, a2, gae, gae);
   HELVertex amp6(em, ev, z2, gz.fL, gz.fR);
   HELVertex amp7(emv, e, a2, gae, gae);
   HELVertex amp8(emv, e, z2, gz.fL, gz.fR);
   return ((((((amp1 + amp2) + amp3) + amp4) + amp5) + amp6) + amp7) + amp8;
}

} // namespace mirelta_reference
