/*
 * Computes the polarised squared amplitude for a neutrino pair plus two Higgs bosons, either in
 * one pass or one helicity term at a time. Momenta stored by SetMomentumFinal are turned into
 * invariants, angles and beam momenta by DeriveKinematics. The term-by-term route then runs from
 * GetMatrixElement2(vHel) through SetHelicities and DSigmaDX to FullAmplitude, which combines the
 * selected diagrams. Along that route the helicity members select the cache slots, so they must be
 * set before an amplitude is requested.
 */
#include "LCME/LCMENNHH.h"

#include <typeinfo>

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMENNHH)

namespace lcme {

// The starting state is W fusion alone with couplings (1, 0, 0) and no line shapes. fMass stays
// zero here, so the public constructor has to set it after delegating.
LCMENNHH::LCMENNHH()
   : LCMEBase(), fWBosonPtr(NewBoson<GENPDTWBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0},
     fM{0., 0., 0., 0.}, fMass(0.), fQ2NNHH(0.), fQ2NN(0.), fQ2HH(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.),
     fPhiF(0.), fCosThetaH(0.), fPhiH(0.), fPropagator(kFALSE),
     fDiagrams(kWFusion), fZBosonPtr(NewBoson<GENPDTZBoson>()), iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.)
{
}

LCMENNHH::LCMENNHH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMENNHH()
{
   Construct("Init LCMENNHH ", polE, polP);
   SetMass(massHiggs);
   Initialize();
}

void LCMENNHH::SetDiagrams(Int_t diagrams)
{
   SelectDiagrams(fDiagrams, diagrams, kComplete, "lcme::LCMENNHH::SetDiagrams", "1 W fusion, 2 double Higgs-strahlung, 3 both");
}

MIRELTA_LCME_CLASS_IMP(LCMENNHH)
MIRELTA_LCME_OWN_SUM_BATCH(LCMENNHH)

void LCMENNHH::ApplyParameters()
{
   SetMass(fParameters.MH()); // the mass of the Higgs self-coupling
   LCMEBase::ApplyParameters();
}

void LCMENNHH::Initialize()
{
   if (IsVerbose()) fWBosonPtr->DebugPrint("");
}

void LCMENNHH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzN1, vLortz[0]);
      Keep(fLortzN2, vLortz[1]);
      Keep(fLortzH1, vLortz[2]);
      Keep(fLortzH2, vLortz[3]);
   });
}

// Slot order is kept in fP and fM: neutrino, antineutrino, then the two Higgs bosons. Each pair is
// analysed in its own rest frame first, then the two pair momenta together give s and the
// production angles.
void LCMENNHH::DeriveKinematics(Int_t)
{
   const hel::Momentum nn = Plain(fLortzN1) + Plain(fLortzN2);
   RestFrameVariables(Plain(fLortzN1), Plain(fLortzN2), fQ2NN, fCosThetaF, fPhiF);
   const hel::Momentum hh = Plain(fLortzH1) + Plain(fLortzH2);
   RestFrameVariables(Plain(fLortzH1), Plain(fLortzH2), fQ2HH, fCosThetaH, fPhiH);
   RestFrameVariables(nn, hh, fQ2NNHH, fCosTheta, fPhi);
   SetComponents(fP[2], Plain(fLortzH1));
   // The Higgs masses come from the momenta of the event, not from fMass, which enters only the
   // self-coupling and the internal Higgs line.
   fM[2] = fP[2].GetMass();
   SetComponents(fP[3], Plain(fLortzH2));
   fM[3] = fP[3].GetMass();
   SetComponents(fP[0], Plain(fLortzN1));
   SetComponents(fP[1], Plain(fLortzN2));
   // The neutrinos are set exactly massless, so rounding in their momenta cannot leak a small mass
   // into the spinors.
   fM[0] = fM[1] = 0.;
   // Needs fQ2NNHH, so it must follow the RestFrameVariables call on the two pairs.
   SetBeamMomenta(fQ2NNHH, fK);
}

// vHel[0]: electron helicity. The neutrino is left-handed, the antineutrino
// right-handed.
void LCMENNHH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = -1;
   fHelFinal[1] = +1;
   fHelFinal[2] = fHelFinal[3] = 0;
}

// When ExactUnchecked returns false, sigma is not used and the sum falls through to the
// term-by-term evaluation.
Double_t LCMENNHH::GetMatrixElement2()
{
   if (HasOwnSum()) {
      const hel::Momentum p[4] = {Plain(fLortzN1), Plain(fLortzN2), Plain(fLortzH1), Plain(fLortzH2)};
      Double_t sigma;
      const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
      if (ExactUnchecked(p, {fMass}, iAnomalous, {fA1, fA2, fA3}, sum, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, the Higgs line shapes (which report every call) or a
// caller collecting the helicity terms take the sum term by term through
// GetMatrixElement2(vHel).
Bool_t LCMENNHH::HasOwnSum() const
{
   return IsExactly(*this) && !fPropagator && !IsRecordingTerms();
}

// vHel[1] is the neutrino helicity; only -1 couples.
Double_t LCMENNHH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   // Leaves before SetHelicities, so a vanishing term does not disturb the stored helicities.
   if (vHel[1] != -1) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMENNHH::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      // Velocity in the Higgs pair frame from the mass ratios. Two masses of 125 with fQ2HH =
      // 62500 give 0.25 and 0.25, exactly at threshold, where the velocity is zero and the event
      // contributes nothing.
      Double_t betah = Beta(fM[2] * fM[2] / fQ2HH, fM[3] * fM[3] / fQ2HH);
      // The empty result leaves fInside false, so DSigmaDX returns zero without building any wave
      // function.
      if (betah <= 0.) return {};
      Double_t betaf = 1.;
      Double_t betax = Beta(fQ2NN / fQ2NNHH, fQ2HH / fQ2NNHH);
      if (betax <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(3);
      return {kTRUE, fQ2NNHH, BeamVelocity(fQ2NNHH), kFact * betax * betaf * betah, 1.};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      // Each line shape is taken at that boson's own mass squared in the event, so the two factors
      // differ when the masses do.
      Complex_t p2 = GetHiggsPropagator(fM[3] * fM[3]);
      Complex_t p1 = GetHiggsPropagator(fM[2] * fM[2]);
      amp = amp * (p1 * p2);
   }
   return CrossSection(0.5, k.fS, k.fBetaE, Modulus2(amp), k.fDPhase); // identical Higgs bosons
}

Complex_t LCMENNHH::FullAmplitude()
{
   UpdateKinematics();
   const hel::Scalar h1 = OutgoingScalar(Plain(fP[2])), h2 = OutgoingScalar(Plain(fP[3]));
   // Kept as a lambda so that Diagrams evaluates it only when W fusion is selected; no W currents
   // are built for Higgs-strahlung alone.
   auto wfusion = [&] {
      const ChiralCouplings gw = WCouplings();
      const Double_t mw = fWBosonPtr->GetMass();
      const Double_t gamw = fWBosonPtr->GetWidth();
      const Int_t he = fHelInitial[0], hp = fHelInitial[1], hn = fHelFinal[0], hnb = fHelFinal[1];
      const Int_t slot1 = PairSlot(he, hn);
      const hel::Vector &w1 = Reuse(fW1, slot1, [&] {
         const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
         return PairCurrent(em, OutgoingFermion(Plain(fP[0]), fM[0], hn), gw, mw, gamw);
      });
      const hel::Vector &w2 = Reuse(fW2, PairSlot(hnb, hp), [&] {
         const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
         return PairCurrent(OutgoingAntiFermion(Plain(fP[1]), fM[1], hnb), ep, gw, mw, gamw);
      });
      return AmpEEtoNNHH(w1, w2, h1, h2, slot1);
   };
   return Diagrams<Double_t>(wfusion, [&] { return DoubleHiggsStrahlung(h1, h2); });
}

// e+e- -> Z* -> Z H H with Z -> nu_e nubar_e, as in LCMEZHH.
Complex_t LCMENNHH::DoubleHiggsStrahlung(const hel::Scalar &h1, const hel::Scalar &h2)
{
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hn = fHelFinal[0], hnb = fHelFinal[1];
   const hel::Vector &zs = Reuse(fZs, PairSlot(he, hp), [&] {
      return PairCurrent(Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); }),
                         Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); }),
                         ElectronZCouplings(), mz, gamz);
   });
   // SetHelicities fixes the neutrino pair to (-1, +1), so this slot is the same for both beam
   // helicities and the Z of the pair, with its two Higgs-emission forms, can be shared between
   // them.
   const Int_t slotf = PairSlot(hn, hnb);
   const hel::Vector &zf = Reuse(fZf, slotf, [&] {
      return PairCurrent(OutgoingAntiFermion(Plain(fP[1]), fM[1], hnb), OutgoingFermion(Plain(fP[0]), fM[0], hn),
                         ZCouplings(0., 0.5), mz, gamz);
   });
   const hel::Vector &zf1 = Reuse(fZf1, slotf, [&] { return ZBeforeHiggs(zf, h1, gamz); });
   const hel::Vector &zf2 = Reuse(fZf2, slotf, [&] { return ZBeforeHiggs(zf, h2, gamz); });
   // The qualifier is required: the two-argument member of the same name hides the base class
   // function.
   return LCMEBase::DoubleHiggsStrahlung(zs, zf, zf1, zf2, h1, h2, fMass);
}

// slot1 must be the (e-, nu) slot that w1 was taken from, because the W after each Higgs emission
// is cached under it. Only the electron line's W is given the emissions; attaching h1 or h2 there
// covers both orders of the exchange.
Complex_t LCMENNHH::AmpEEtoNNHH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &h1,
                                const hel::Scalar &h2, Int_t slot1)
{
   return OnHiggsVertex(iAnomalous, [&](auto general) {
      // The vertex choice arrives as a type-level constant, so it can serve as a template argument
      // and the couplings are not tested again inside the vertices.
      constexpr Bool_t kGeneral = general;
      const hel::Vector &w1h1 = Reuse(fW1H1, slot1, [&] { return WAfterHiggs<kGeneral>(w1, h1); });
      const hel::Vector &w1h2 = Reuse(fW1H2, slot1, [&] { return WAfterHiggs<kGeneral>(w1, h2); });
      return WFusion<kGeneral>(w1, w2, h1, h2, w1h1, w1h2);
   });
}

} // namespace lcme
