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
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEEEH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMEEEH::~LCMEEEH()
{
   delete fZBosonPtr;
}

MIRELTA_LCME_COPY_AND_STREAMER(LCMEEEH)

void LCMEEEH::SetDiagrams(Int_t diagrams)
{
   SelectDiagrams(fDiagrams, diagrams, kComplete, "lcme::LCMEEEH::SetDiagrams", "1 Z fusion, 2 Higgs-strahlung, 3 both");
}

void LCMEEEH::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
}

void LCMEEEH::ApplyParameters()
{
   RenewBoson(fZBosonPtr);
   AfterReading();
}

void LCMEEEH::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = NewBoson<GENPDTZBoson>();
   if (IsVerbose()) fZBosonPtr->DebugPrint("");
}

void LCMEEEH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzH, vLortz[2]);
   });
}

void LCMEEEH::DeriveKinematics(Int_t)
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaF, fPhiF);
   RestFrameVariables(ee, Plain(fLortzH), fQ2EEH, fCosTheta, fPhi);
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
   fHelFinal[0] = 0;
   LeptonPairHelicities(vHel[1], fHelFinal + 1);
}

Double_t LCMEEEH::GetMatrixElement2()
{
   if (HasOwnSum()) {
      const hel::Momentum p[3] = {Plain(fLortzE1), Plain(fLortzE2), Plain(fLortzH)};
      Double_t sigma;
      const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
      if (ExactUnchecked(p, {}, iAnomalous, {fA1, fA2, fA3}, sum, sigma)) return sigma;
   }
   return SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis});
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, the Higgs line shape (which reports every call) or a
// caller collecting the helicity terms take the sum term by term through
// GetMatrixElement2(vHel).
Bool_t LCMEEEH::HasOwnSum() const
{
   return IsExactly(*this) && !fPropagator && !IsRecordingTerms();
}

Bool_t LCMEEEH::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   return HasOwnSum() && batch::OnLanes(*this, n, momenta, out);
}

Double_t LCMEEEH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEEEH::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaf = Beta(fM[1] * fM[1] / fQ2EE, fM[2] * fM[2] / fQ2EE);
      if (betaf <= 0.) return {};
      Double_t betax = Beta(fM[0] * fM[0] / fQ2EEH, fQ2EE / fQ2EEH);
      if (betax <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(2);
      return {kTRUE, fQ2EEH, BeamVelocity(fQ2EEH), kFact * betax * betaf, 1.};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   if (GetPropagator()) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   return CrossSection(1., k.fS, k.fBetaE, Modulus2(amp), k.fDPhase);
}

Complex_t LCMEEEH::FullAmplitude()
{
   UpdateKinematics();
   const hel::Scalar hs = OutgoingScalar(Plain(fP[0]));
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const ChiralCouplings gze = ElectronZCouplings();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hf = fHelFinal[1], hfb = fHelFinal[2];
   hel::Vector z1, z2, zs, zf;
   if (fDiagrams & kZFusion) {
      z1 = Reuse(fZ1, PairSlot(he, hf), [&] {
         return PairCurrent(IncomingElectron(Plain(fK[0]), he), OutgoingFermion(Plain(fP[1]), fM[1], hf), gze, mz,
                            gamz);
      });
      z2 = Reuse(fZ2, PairSlot(hfb, hp), [&] {
         return PairCurrent(OutgoingAntiFermion(Plain(fP[2]), fM[2], hfb), IncomingPositron(Plain(fK[1]), hp), gze,
                            mz, gamz);
      });
   }
   if (fDiagrams & kHiggsStrahlung) {
      zs = Reuse(fZs, PairSlot(he, hp), [&] {
         return PairCurrent(IncomingElectron(Plain(fK[0]), he), IncomingPositron(Plain(fK[1]), hp), gze, mz, gamz);
      });
      zf = Reuse(fZf, PairSlot(hf, hfb), [&] {
         return PairCurrent(OutgoingAntiFermion(Plain(fP[2]), fM[2], hfb), OutgoingFermion(Plain(fP[1]), fM[1], hf),
                            gze, mz, gamz);
      });
   }
   return OnHiggsVertex(iAnomalous, [&](auto general) { return Diagrams<general>(z1, z2, zs, zf, hs); });
}

} // namespace lcme
