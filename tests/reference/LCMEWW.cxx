#include "reference/LCMEWW.h"

#include <iostream>

namespace mirelta_reference {

LCMEWW::LCMEWW()
   : ReferenceBase(), fWmDecayMode(0), fWpDecayMode(0), fWmBosonPtr(new GENPDTWBoson()),
     fWmModePtr(nullptr), f1Ptr(nullptr), f2Ptr(nullptr), fWpBosonPtr(new GENPDTWBoson()), fWpModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fZBosonPtr(new GENPDTZBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2WW(0.),
     fCosTheta(0.), fPhi(0.), fQ2Wm(0.), fCosThetaWmF(0.), fPhiWmF(0.), fQ2Wp(0.), fCosThetaWpF(0.), fPhiWpF(0.)
{
}

LCMEWW::LCMEWW(const char *, const char *, Double_t polE, Double_t polP, Int_t) : LCMEWW()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEWW" << std::endl;
   Initialize();
}

LCMEWW::~LCMEWW()
{
   delete fWmBosonPtr;
   delete fWpBosonPtr;
   delete fZBosonPtr;
}




LCMEBase::DecayChoice LCMEWW::WmChoice(Int_t mode)
{
   return {fWmBosonPtr, mode, "W-", "set W- decay mode to be ", fWmDecayMode, fWmModePtr, f1Ptr, f2Ptr};
}

LCMEBase::DecayChoice LCMEWW::WpChoice(Int_t mode)
{
   return {fWpBosonPtr, mode, "W+", "set W+ decay mode to be ", fWpDecayMode, fWpModePtr, f3Ptr, f4Ptr};
}

void LCMEWW::AfterReading()
{
   RestoreBoson(fWmBosonPtr, "the W- entry");
   RestoreBoson(fWpBosonPtr, "the W+ entry");
   BindDecayChoices("lcme::LCMEWW", {WmChoice(fWmDecayMode), WpChoice(fWpDecayMode)});
}

void LCMEWW::Initialize()
{
   if (!fWmBosonPtr) fWmBosonPtr = new GENPDTWBoson();
   if (!fWpBosonPtr) fWpBosonPtr = new GENPDTWBoson();
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
}

void LCMEWW::SetWDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   SelectDecayModes(
      "lcme::LCMEWW::SetWDecayMode",
      {WmChoice(iDecayMode1),
       WpChoice(iDecayMode2)});
}

void LCMEWW::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzWmf1 = vLortz[0];
   fLortzWmf2 = vLortz[1];
   fLortzWpf1 = vLortz[2];
   fLortzWpf2 = vLortz[3];
   fLortzWm = fLortzWmf1 + fLortzWmf2;
   GetVariablesInRestFrame(fLortzWmf1, fLortzWmf2, fQ2Wm, fCosThetaWmF, fPhiWmF);
   fLortzWp = fLortzWpf1 + fLortzWpf2;
   GetVariablesInRestFrame(fLortzWpf1, fLortzWpf2, fQ2Wp, fCosThetaWpF, fPhiWpF);
   GetVariablesInRestFrame(fLortzWm, fLortzWp, fQ2WW, fCosTheta, fPhi);
   for (Int_t i = 0; i < 4; ++i) {
      fP[i] = vLortz[i];
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2WW, fK);
}

// Only vHel[0] is read: massless fermions couple to a W only as left-handed
// fermions and right-handed antifermions.
void LCMEWW::SetHelicities(Int_t *vHel)
{
   static const Int_t kFHelComb[4] = {+1, -1, -1, +1};
   OppositeHelicities(vHel[0], fHelInitial);
   for (Int_t i = 0; i < 4; ++i) fHelFinal[i] = kFHelComb[i];
}

Double_t LCMEWW::GetMatrixElement2()
{
   if (!HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode")) return 0.;
   return SumOverHelicities(kAnnihilation, kPerCombination, {});
}

Double_t LCMEWW::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

namespace {
Bool_t IsGeneration(Int_t g) { return g >= 1 && g <= 3; }

// |V_CKM| of a W decay mode: 1 for the three lepton modes. Quarks of no
// generation (only a damaged file makes them) do not mix.
Double_t MixingFactor(Int_t mode, const GENPDTEntry *d1, const GENPDTEntry *d2)
{
   if (mode <= 3) return 1.;
   if (!IsGeneration(d1->GetGenNo()) || !IsGeneration(d2->GetGenNo())) return 0.;
   return kVkm[d1->GetGenNo() - 1][d2->GetGenNo() - 1];
}
} // namespace

Double_t LCMEWW::DSigmaDX()
{
   Double_t betam = Beta(fM[0] * fM[0] / fQ2Wm, fM[1] * fM[1] / fQ2Wm);
   if (betam <= 0.) return 0.;
   Double_t betap = Beta(fM[2] * fM[2] / fQ2Wp, fM[3] * fM[3] / fQ2Wp);
   if (betap <= 0.) return 0.;
   Double_t betaw = Beta(fQ2Wm / fQ2WW, fQ2Wp / fQ2WW);
   if (betaw <= 0.) return 0.;
   Double_t s = fQ2WW;
   Double_t betae = BeamVelocity(s);
   Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();

   Complex_t amp = FullAmplitude();
   Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   Double_t mix = vmvp * vmvp;
   Double_t amp2 = Modulus2(amp) * color * mix;

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betaw * betam * betap;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEWW::FullAmplitude()
{
   const ChiralCouplings gw = WCouplings();
   const Double_t gamw = fWmBosonPtr->GetWidth();
   HELFermion em  = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = IncomingPositron(fK[1], fHelInitial[1]);
   HELFermion f1b = OutgoingAntiFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion f2  = OutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELVector  wm  = PairCurrent(f1b, f2, gw, kM_w, gamw);
   HELFermion f3  = OutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion f4b = OutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   HELVector  wp  = PairCurrent(f4b, f3, gw, kM_w, gamw);
   return AmpEEtoWW(em, ep, wm, wp);
}

// s-channel photon and Z into the WWV vertex, plus t-channel neutrino exchange.
Complex_t LCMEWW::AmpEEtoWW(const HELFermion &em, const HELFermion &ep, const HELVector &wm, const HELVector &wp)
{
   const Double_t qe = -1.;
   const Double_t gae = -qe * kGe;
   const ChiralCouplings gze = ElectronZCouplings();
   const ChiralCouplings gw = WCouplings();
   const Double_t gwwv = kGw;
   HELVector  w3(em, ep, gae, gae, gze.fL, gze.fR, kM_z, fZBosonPtr->GetWidth());
   HELVertex  amps(wm, wp, w3, gwwv);
   HELFermion ne(em, wm, gw.fL, gw.fR, 0., 0.);
   HELVertex  ampt(ne, ep, wp, gw.fL, gw.fR);
   return amps + ampt;
}

} // namespace mirelta_reference
