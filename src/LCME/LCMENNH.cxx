/*
 * Evaluates e+e- to neutrino, antineutrino and Higgs from W fusion, Higgs-strahlung or both.
 * SetMomentumFinal keeps an event and DeriveKinematics turns it into invariants, angles and beam
 * momenta. GetMatrixElement2() takes the whole polarised sum at once where it can, and otherwise
 * adds terms, each running through SetHelicities, DSigmaDX and FullAmplitude. Those terms share
 * the cached factors, spinors and currents of the event.
 */
#include "LCME/LCMENNH.h"

#include <typeinfo>

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMENNH)

namespace lcme {

LCMENNH::LCMENNH()
   : LCMEBase(), fWBosonPtr(NewBoson<GENPDTWBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0},
     fM{0., 0., 0.}, fMass(0.), fQ2NNH(0.), fQ2NN(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.),
     fPropagator(kFALSE), fDiagrams(kWFusion), fZBosonPtr(NewBoson<GENPDTZBoson>()), fFlavours(1), fGeneration(1),
     iAnomalous(kFALSE), fA1(1.), fA2(0.), fA3(0.)
{
}

LCMENNH::LCMENNH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMENNH()
{
   Construct("Init LCMENNH ", polE, polP);
   SetMass(massHiggs);
   Initialize();
}

void LCMENNH::SetDiagrams(Int_t diagrams)
{
   SelectDiagrams(fDiagrams, diagrams, kComplete, "lcme::LCMENNH::SetDiagrams", "1 W fusion, 2 Higgs-strahlung, 3 both");
}

void LCMENNH::SetNeutrinoFlavours(Int_t n)
{
   if (n != 1 && n != 3) {
      std::cerr << "lcme::LCMENNH::SetNeutrinoFlavours: " << n
                << " is not a number of neutrino flavours to sum over (1 or 3); nothing changed" << std::endl;
      return;
   }
   fFlavours = n;
}

MIRELTA_LCME_CLASS_IMP(LCMENNH)
MIRELTA_LCME_OWN_SUM_BATCH(LCMENNH)

void LCMENNH::AfterReading()
{
   // A value other than 1 or 3 read from storage is reported and replaced by 1, the constructor's
   // default, so that the later tests for 3 see only the two supported cases.
   if (fFlavours != 1 && fFlavours != 3) {
      ReportDamage("the number of neutrino flavours");
      fFlavours = 1;
   }
}

void LCMENNH::Initialize()
{
   if (IsVerbose()) fWBosonPtr->DebugPrint("");
}

void LCMENNH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzN1, vLortz[0]);
      Keep(fLortzN2, vLortz[1]);
      Keep(fLortzH, vLortz[2]);
   });
}

void LCMENNH::DeriveKinematics(Int_t)
{
   RestFrameVariables(Plain(fLortzN1), Plain(fLortzN2), fQ2NN, fCosThetaF, fPhiF);
   const hel::Momentum nn = Plain(fLortzN1) + Plain(fLortzN2);
   // The neutrino pair is treated as one body recoiling against the Higgs, which gives s in
   // fQ2NNH; SetBeamMomenta below needs it.
   RestFrameVariables(nn, Plain(fLortzH), fQ2NNH, fCosTheta, fPhi);
   // The order changes here: the kept momenta run neutrino, antineutrino, Higgs, but fP and fM
   // hold the Higgs in slot 0 and the neutrinos in 1 and 2.
   SetComponents(fP[0], Plain(fLortzH));
   fM[0] = fP[0].GetMass();
   SetComponents(fP[1], Plain(fLortzN1));
   SetComponents(fP[2], Plain(fLortzN2));
   // Set to exactly zero, since masses computed from the four-vectors could pick up rounding
   // errors.
   fM[1] = fM[2] = 0.;
   SetBeamMomenta(fQ2NNH, fK);
}

// vHel[0]: electron helicity. The neutrinos are left-handed, the
// antineutrino right-handed.
void LCMENNH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   // vHel[2] is read only with three flavours, because the one-flavour sum supplies no generation
   // axis.
   fGeneration = fFlavours == 3 ? vHel[2] : 1;
   fHelFinal[0] = 0;
   fHelFinal[1] = -1;
   fHelFinal[2] = +1;
}

Double_t LCMENNH::GetMatrixElement2()
{
   if (HasOwnSum()) {
      const hel::Momentum p[3] = {Plain(fLortzN1), Plain(fLortzN2), Plain(fLortzH)};
      Double_t sigma;
      // The flag passed in selects at compile time the version of the sum with or without the
      // general Higgs vertex. If ExactUnchecked returns false, sigma is ignored and the sum is
      // done term by term below.
      const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
      if (ExactUnchecked(p, {}, iAnomalous, {fA1, fA2, fA3}, sum, sigma)) return sigma;
   }
   static const HelicityAxis kGenerationAxis = {3, {1, 2, 3}};
   // Generations are summed as separate terms, so their amplitudes are squared first and do not
   // interfere. For each beam pair this makes 2 x 3 = 6 calls, of which the three with neutrino
   // helicity +1 return zero.
   if (fFlavours == 3) return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis, kGenerationAxis});
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, the Higgs line shape (which reports every call) or a
// caller collecting the helicity terms take the sum term by term through
// GetMatrixElement2(vHel).
Bool_t LCMENNH::HasOwnSum() const
{
   return IsExactly(*this) && !fPropagator && !IsRecordingTerms();
}

// vHel[1] is the neutrino helicity; only -1 couples. With three flavours,
// vHel[2] is the generation.
Double_t LCMENNH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (fFlavours == 3 && !(vHel[2] >= 1 && vHel[2] <= 3)) return 0.;
   if (vHel[1] != -1) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMENNH::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaf = 1.;
      // The arguments are squared masses over s: a Higgs of 125 GeV at 250 GeV gives 0.25 for the
      // first. A result not above zero leaves the factors empty, and the test below then returns
      // zero before any amplitude is computed.
      Double_t betax = Beta(fM[0] * fM[0] / fQ2NNH, fQ2NN / fQ2NNH);
      if (betax <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(2);
      return {kTRUE, fQ2NNH, BeamVelocity(fQ2NNH), kFact * betax * betaf, 1.};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   // The line shape multiplies the amplitude before it is squared, and is taken at the squared
   // mass of the Higgs momentum in this event.
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   return CrossSection(1., k.fS, k.fBetaE, Modulus2(amp), k.fDPhase);
}

Complex_t LCMENNH::FullAmplitude()
{
   UpdateKinematics();
   const hel::Scalar hs = OutgoingScalar(Plain(fP[0]));
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass();
   const Double_t gamw = fWBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hn = fHelFinal[1], hnb = fHelFinal[2];
   auto wfusion = [&] {
      // Cached by the helicities of both legs. The electron spinor inside has its own cache,
      // shared with HiggsStrahlung, so both places must build it in the same way.
      const hel::Vector &w1 = Reuse(fW1, PairSlot(he, hn), [&] {
         const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
         return PairCurrent(em, OutgoingFermion(Plain(fP[1]), fM[1], hn), gw, mw, gamw);
      });
      // The outgoing antineutrino comes first and the incoming positron second, since fermion flow
      // runs against the momentum of an antiparticle; the slot uses the same order.
      const hel::Vector &w2 = Reuse(fW2, PairSlot(hnb, hp), [&] {
         const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
         return PairCurrent(OutgoingAntiFermion(Plain(fP[2]), fM[2], hnb), ep, gw, mw, gamw);
      });
      return AmpEEtoNNH(w1, w2, hs);
   };
   // A beam electron turns only into its own neutrino by W exchange, so generations 2 and 3 are
   // given Higgs-strahlung alone.
   if (fGeneration != 1) return OtherFlavour<Double_t>([&] { return HiggsStrahlung(hs); });
   return Diagrams<Double_t>(wfusion, [&] { return HiggsStrahlung(hs); });
}

Complex_t LCMENNH::AmpEEtoNNH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &hs)
{
   return OnHiggsVertex(iAnomalous, [&](auto general) { return WFusion<general>(w1, w2, hs); });
}

// Higgs-strahlung: the s-channel Z radiates the Higgs and goes into the
// neutrino pair.
Complex_t LCMENNH::HiggsStrahlung(const hel::Scalar &hs)
{
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1], hn = fHelFinal[1], hnb = fHelFinal[2];
   const hel::Vector &zs = Reuse(fZs, PairSlot(he, hp), [&] {
      return PairCurrent(Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); }),
                         Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); }),
                         ElectronZCouplings(), mz, gamz);
   });
   // The slot needs no generation, because massless neutrinos of all three generations give the
   // same current. The couplings are those of charge 0 and weak isospin 1/2.
   const hel::Vector &zf = Reuse(fZf, PairSlot(hn, hnb), [&] {
      return PairCurrent(OutgoingAntiFermion(Plain(fP[2]), fM[2], hnb), OutgoingFermion(Plain(fP[1]), fM[1], hn),
                         ZCouplings(0., 0.5), mz, gamz);
   });
   return ZHDiagram(zs, zf, hs);
}

} // namespace lcme
