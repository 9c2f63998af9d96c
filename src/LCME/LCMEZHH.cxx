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
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEZHH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEZHH::~LCMEZHH()
{
   delete fZBosonPtr;
}

MIRELTA_LCME_COPY_AND_STREAMER(LCMEZHH)

LCMEBase::DecayChoice LCMEZHH::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEZHH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEZHH", {ZChoice(fZDecayMode)});
}

void LCMEZHH::ApplyParameters()
{
   SetMass(fParameters.MH()); // the mass of the Higgs self-coupling
   RenewBoson(fZBosonPtr);
   AfterReading();
}

void LCMEZHH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = NewBoson<GENPDTZBoson>();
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
   const Int_t h = fNoDecay ? 1 : 2; // the first Higgs's slot
   KeepEvent(1, IsExactly(*this), [&] {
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
   const hel::Momentum z = Plain(fLortzZf1) + Plain(fLortzZf2);
   DecayVariables(fNoDecay, fLortzZf1, fLortzZf1, fLortzZf2, fQ2Z, fCosThetaF, fPhiF); // undecayed: Z in f1
   const hel::Momentum hh = Plain(fLortzH1) + Plain(fLortzH2);
   RestFrameVariables(Plain(fLortzH1), Plain(fLortzH2), fQ2HH, fCosThetaH, fPhiH);
   RestFrameVariables(z, hh, fQ2ZHH, fCosTheta, fPhi);
   SetComponents(fP[0], Plain(fLortzH1));
   fM[0] = fP[0].GetMass();
   SetComponents(fP[1], Plain(fLortzH2));
   fM[1] = fP[1].GetMass();
   SetComponents(fP[2], Plain(fLortzZf1));
   SetComponents(fP[3], Plain(fLortzZf2));
   fM[2] = fP[2].GetMass();
   fM[3] = fP[3].GetMass();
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
   OppositeHelicities(vHel[1], fHelFinal + 2);
}

Double_t LCMEZHH::GetMatrixElement2()
{
   if (fNoDecay) return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kVectorAxis});
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZHH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   if (HasOwnSum()) {
      const hel::Momentum p[4] = {Plain(fLortzZf1), Plain(fLortzZf2), Plain(fLortzH1), Plain(fLortzH2)};
      Double_t sigma;
      if (ExactUnchecked(p, {fMass}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude, the Higgs line shapes (which
// report every call) or a caller collecting the helicity terms take the sum
// term by term through GetMatrixElement2(vHel).
Bool_t LCMEZHH::HasOwnSum() const
{
   return IsExactly(*this) && !fPropagator && !fNoDecay && f3Ptr && !IsRecordingTerms();
}

Bool_t LCMEZHH::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   return HasOwnSum() && batch::OnLanes(*this, n, momenta, out);
}

Double_t LCMEZHH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!fNoDecay && !HasDecayChannels({f3Ptr}, "lcme::LCMEZHH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEZHH::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betah = Beta(fM[0] * fM[0] / fQ2HH, fM[1] * fM[1] / fQ2HH);
      if (betah <= 0.) return {};
      if (fNoDecay) {
         Double_t betax = Beta(fQ2Z / fQ2ZHH, fQ2HH / fQ2ZHH);
         if (betax <= 0.) return {};
         static const Double_t kFactZ = PhaseSpaceFactor(2);
         return {kTRUE, fQ2ZHH, BeamVelocity(fQ2ZHH), kFactZ * betax * betah, 1.};
      }
      Double_t betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
      if (betaf <= 0.) return {};
      Double_t betax = Beta(fQ2Z / fQ2ZHH, fQ2HH / fQ2ZHH);
      if (betax <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(3);
      return {kTRUE, fQ2ZHH, BeamVelocity(fQ2ZHH), kFact * betax * betaf * betah, f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      Complex_t p2 = GetHiggsPropagator(fM[1] * fM[1]);
      Complex_t p1 = GetHiggsPropagator(fM[0] * fM[0]);
      amp = amp * (p1 * p2);
   }
   Double_t amp2 = Modulus2(amp) * k.fColor;
   return CrossSection(0.5, k.fS, k.fBetaE, amp2, k.fDPhase); // identical Higgs bosons
}

Complex_t LCMEZHH::FullAmplitude()
{
   UpdateKinematics();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hf = fHelFinal[2], hfb = fHelFinal[3];
   const hel::Vector &zs = Reuse(fZs, PairSlot(he, hp), [&] {
      return PairCurrent(IncomingElectron(Plain(fK[0]), he), IncomingPositron(Plain(fK[1]), hp),
                         ElectronZCouplings(), MassZ(), gamz);
   });
   const Int_t slotf = fNoDecay ? VectorSlot(hf) : PairSlot(hf, hfb);
   const hel::Vector &zf = Reuse(fZf, slotf, [&] {
      if (fNoDecay) return hel::ExternalVector(Plain(fP[2]), fM[2], hf, +1);
      return PairCurrent(OutgoingAntiFermion(Plain(fP[3]), fM[3], hfb), OutgoingFermion(Plain(fP[2]), fM[2], hf),
                         ZCouplings(f3Ptr), MassZ(), gamz);
   });
   return AmpEEtoZHH(zs, OutgoingScalar(Plain(fP[0])), OutgoingScalar(Plain(fP[1])), zf, slotf);
}

Complex_t LCMEZHH::AmpEEtoZHH(const hel::Vector &zs, const hel::Scalar &h1, const hel::Scalar &h2,
                              const hel::Vector &zf, Int_t slotf)
{
   const Double_t gamz = fZBosonPtr->GetWidth();
   const hel::Vector &vz1 = Reuse(fZf1, slotf, [&] { return ZBeforeHiggs(zf, h1, gamz); });
   const hel::Vector &vz2 = Reuse(fZf2, slotf, [&] { return ZBeforeHiggs(zf, h2, gamz); });
   return DoubleHiggsStrahlung(zs, zf, vz1, vz2, h1, h2, fMass);
}

} // namespace lcme
