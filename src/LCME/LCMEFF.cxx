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
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEFF " << std::endl;
   Initialize();
}

LCMEFF::~LCMEFF()
{
   delete fZBosonPtr;
   delete fWBosonPtr;
}

MIRELTA_LCME_COPY_AND_STREAMER(LCMEFF)

LCMEBase::DecayChoice LCMEFF::FermionChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "f", "set the final fermion to Z channel ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEFF::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   RestoreBoson(fWBosonPtr, "the W entry", {fZBosonPtr});
   BindDecayChoices("lcme::LCMEFF", {FermionChoice(fZDecayMode)});
}

void LCMEFF::ApplyParameters()
{
   RenewBoson(fZBosonPtr);
   RenewBoson(fWBosonPtr);
   AfterReading();
}

void LCMEFF::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = NewBoson<GENPDTZBoson>();
   if (!fWBosonPtr) fWBosonPtr = NewBoson<GENPDTWBoson>();
}

void LCMEFF::SetFermion(Int_t zMode)
{
   SelectDecayModes("lcme::LCMEFF::SetFermion", {FermionChoice(zMode)});
}

void LCMEFF::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzF, vLortz[0]);
      Keep(fLortzFb, vLortz[1]);
   });
}

void LCMEFF::DeriveKinematics(Int_t)
{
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

Double_t LCMEFF::GetMatrixElement2()
{
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEFF::GetMatrixElement2", "SetFermion")) return 0.;
   if (HasOwnSum()) {
      const hel::Momentum p[2] = {Plain(fLortzF), Plain(fLortzFb)};
      Double_t sigma;
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   return SumOverHelicities(IsBhabha() ? kAllBeamPairs : kAnnihilation, kGroupedByBeams, {kFermionAxis, kFermionAxis});
}

Double_t LCMEFF::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasDecayChannels({f3Ptr}, "lcme::LCMEFF::GetMatrixElement2", "SetFermion")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMEFF::DSigmaDX()
{
   UpdateKinematics();
   const Double_t beta = Beta(fM[0] * fM[0] / fQ2FF, fM[1] * fM[1] / fQ2FF);
   if (beta <= 0.) return 0.;
   static const Double_t kFact = PhaseSpaceFactor(1);
   const Double_t amp2 = Modulus2(FullAmplitude()) * f3Ptr->GetColor();
   return CrossSection(1., fQ2FF, BeamVelocity(fQ2FF), amp2, kFact * beta);
}

Complex_t LCMEFF::FullAmplitude()
{
   UpdateKinematics();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   const hel::Fermion em = IncomingElectron(Plain(fK[0]), he), ep = IncomingPositron(Plain(fK[1]), hp);
   const hel::Fermion f = OutgoingFermion(Plain(fP[0]), fM[0], fHelFinal[0]);
   const hel::Fermion fb = OutgoingAntiFermion(Plain(fP[1]), fM[1], fHelFinal[1]);
   return Amplitude(BeamCurrents(em, ep), em, ep, f, fb);
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, a missing fermion or a caller collecting the helicity
// terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEFF::HasOwnSum() const
{
   return IsExactly(*this) && f3Ptr && !IsRecordingTerms();
}

Bool_t LCMEFF::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   return HasOwnSum() && batch::OnLanes(*this, n, momenta, out);
}

} // namespace lcme
