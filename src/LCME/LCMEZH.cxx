#include "LCME/LCMEZH.h"

#include <iostream>
#include <typeinfo>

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
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEZH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEZH::~LCMEZH()
{
   delete fZBosonPtr;
}

MIRELTA_LCME_COPY_AND_STREAMER(LCMEZH)

LCMEBase::DecayChoice LCMEZH::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEZH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEZH", {ZChoice(fZDecayMode)});
}

void LCMEZH::ApplyParameters()
{
   RenewBoson(fZBosonPtr);
   AfterReading();
}

void LCMEZH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = NewBoson<GENPDTZBoson>();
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
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzZf1, vLortz[0]);
      if (fNoDecay) {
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

Double_t LCMEZH::GetMatrixElement2()
{
   if (fNoDecay) return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kVectorAxis});
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEZH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   if (HasOwnSum()) {
      const hel::Momentum p[3] = {Plain(fLortzZf1), Plain(fLortzZf2), Plain(fLortzH)};
      Double_t sigma;
      const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
      if (ExactUnchecked(p, {}, iAnomalous, {fA1, fA2, fA3}, sum, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

Double_t LCMEZH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!fNoDecay && !HasDecayChannels({f3Ptr}, "lcme::LCMEZH::GetMatrixElement2", "SetZDecayMode")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMEZH::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      if (fNoDecay) {
         Double_t betax = Beta(fM[0] * fM[0] / fQ2ZH, fQ2Z / fQ2ZH);
         if (betax <= 0.) return {};
         static const Double_t kFactZ = PhaseSpaceFactor(1);
         return {kTRUE, fQ2ZH, BeamVelocity(fQ2ZH), kFactZ * betax, 1.};
      }
      Double_t betaf = Beta(fM[1] * fM[1] / fQ2Z, fM[2] * fM[2] / fQ2Z);
      if (betaf <= 0.) return {};
      Double_t betax = Beta(fM[0] * fM[0] / fQ2ZH, fQ2Z / fQ2ZH);
      if (betax <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(2);
      return {kTRUE, fQ2ZH, BeamVelocity(fQ2ZH), kFact * betax * betaf, f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   Double_t amp2 = Modulus2(amp) * k.fColor;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMEZH::FullAmplitude()
{
   UpdateKinematics();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hf = fHelFinal[0], hfb = fHelFinal[1];
   const Double_t gamz = fZBosonPtr->GetWidth();
   const hel::Vector &zs = Reuse(fZs, PairSlot(he, hp), [&] {
      const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
      const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
      return PairCurrent(em, ep, ElectronZCouplings(), MassZ(), gamz);
   });
   if (fNoDecay) {
      const hel::Vector &z = Reuse(fZf, VectorSlot(hf), [&] { return hel::ExternalVector(Plain(fP[1]), fM[1], hf, +1); });
      return AmpEEtoZH(zs, OutgoingScalar(Plain(fP[0])), z);
   }
   const hel::Vector &zf = Reuse(fZf, PairSlot(hf, hfb), [&] {
      const hel::Fermion &f = Reuse(fF, FermionSlot(hf), [&] { return OutgoingFermion(Plain(fP[1]), fM[1], hf); });
      const hel::Fermion &fb = Reuse(fFb, FermionSlot(hfb), [&] { return OutgoingAntiFermion(Plain(fP[2]), fM[2], hfb); });
      return PairCurrent(fb, f, ZCouplings(f3Ptr), MassZ(), gamz);
   });
   return AmpEEtoZH(zs, OutgoingScalar(Plain(fP[0])), zf);
}

// The s-channel Z radiating the Higgs.
Complex_t LCMEZH::AmpEEtoZH(const hel::Vector &zs, const hel::Scalar &h, const hel::Vector &zf)
{
   return OnHiggsVertex(iAnomalous, [&](auto general) { return Diagram<general>(zs, h, zf); });
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, the Higgs line shape (which reports every call), a missing
// channel or a caller collecting the helicity terms take the sum term by
// term through GetMatrixElement2(vHel).
Bool_t LCMEZH::HasOwnSum() const
{
   return IsExactly(*this) && !fPropagator && !fNoDecay && f3Ptr && !IsRecordingTerms();
}

Bool_t LCMEZH::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   return HasOwnSum() && batch::OnLanes(*this, n, momenta, out);
}

} // namespace lcme
