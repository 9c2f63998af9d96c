/*
 * Computes the polarised matrix element for e+e- to a top pair, either in one function over the
 * whole event or term by term over helicities. Momenta are set first; the amplitude and the event
 * factors bring the derived kinematics up to date before reading them, then draw on caches that
 * spare recomputation across the helicity sum. Decaying tops need both W channels chosen
 * beforehand, otherwise the result is zero. The undecayed option changes what the slots mean, so
 * momenta, helicities, masses and cached lines all branch on it.
 */
#include "LCME/LCMETT.h"

#include "LCME/LCMEBatch.h"
#include "LCME/LCMERegistry.h"

#include <algorithm>
#include <iostream>

ClassImp(lcme::LCMETT)

namespace lcme {

const Double_t LCMETT::kTopCharge = 2. / 3.;
const Double_t LCMETT::kTopIsospin = 0.5;
const Double_t LCMETT::kQuarkColors = 3.;

// Modes 0 and null daughters mean no channel is chosen yet, while the tops are set to decay:
// evaluation needs SetWDecayMode or SetNoDecay(kTRUE) first.
LCMETT::LCMETT()
   : LCMEBase(), fWpDecayMode(0), fWmDecayMode(0), fWpBosonPtr(NewBoson<GENPDTWBoson>()), fWpModePtr(nullptr),
     f1Ptr(nullptr), f2Ptr(nullptr), fWmBosonPtr(NewBoson<GENPDTWBoson>()), fWmModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fZBosonPtr(NewBoson<GENPDTZBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0, 0, 0},
     fM{0., 0., 0., 0., 0., 0.}, fQ2TT(0.), fCosTheta(0.), fPhi(0.), fQ2T(0.), fCosThetaTB(0.), fPhiTB(0.),
     fQ2Wp(0.), fCosThetaWpF(0.), fPhiWpF(0.), fQ2Tb(0.), fCosThetaTbB(0.), fPhiTbB(0.), fQ2Wm(0.),
     fCosThetaWmF(0.), fPhiWmF(0.), fNoDecay(kFALSE)
{
}

LCMETT::LCMETT(const char *, const char *, Double_t polE, Double_t polP) : LCMETT()
{
   Construct("Init LCMETT", polE, polP);
}

MIRELTA_LCME_CLASS_IMP(LCMETT)
MIRELTA_LCME_OWN_SUM_BATCH(LCMETT)

void LCMETT::AfterReading()
{
   // The mode and daughter pointers are not stored with the object, so they are bound again from
   // the stored mode numbers.
   BindDecayChoices("lcme::LCMETT", {WpChoice(fWpDecayMode), WmChoice(fWmDecayMode)});
}

void LCMETT::SetWDecayMode(Int_t iDecayModeWp, Int_t iDecayModeWm)
{
   SelectDecayModes("lcme::LCMETT::SetWDecayMode", {WpChoice(iDecayModeWp), WmChoice(iDecayModeWm)});
}

void LCMETT::SetNoDecay(Bool_t noDecay)
{
   fNoDecay = noDecay;
   NewEvent(); // other external lines
}

void LCMETT::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      // Undecayed, only two momenta are read from the array; otherwise it must hold six, in slot
      // order.
      if (fNoDecay) {
         Keep(fLortzT, vLortz[0]);
         Keep(fLortzTb, vLortz[1]);
         return;
      }
      TLorentzVector *kept[6] = {&fLortzB, &fLortzWpf1, &fLortzWpf2, &fLortzBb, &fLortzWmf1, &fLortzWmf2};
      for (Int_t i = 0; i < 6; ++i) Keep(*kept[i], vLortz[i]);
      // The W sums come before the top sums, which use them. Intermediate momenta are thus built
      // from the slots and never taken from the caller.
      SetComponents(fLortzWp, Plain(fLortzWpf1) + Plain(fLortzWpf2));
      SetComponents(fLortzWm, Plain(fLortzWmf1) + Plain(fLortzWmf2));
      SetComponents(fLortzT, Plain(fLortzB) + Plain(fLortzWp));
      SetComponents(fLortzTb, Plain(fLortzBb) + Plain(fLortzWm));
   });
}

void LCMETT::DeriveKinematics(Int_t)
{
   RestFrameVariables(Plain(fLortzT), Plain(fLortzTb), fQ2TT, fCosTheta, fPhi);
   // Needs the s that the line above has just derived.
   SetBeamMomenta(fQ2TT, fK);
   if (fNoDecay) {
      fQ2T = fLortzT.Mag2();
      fQ2Tb = fLortzTb.Mag2();
      SetComponents(fP[0], Plain(fLortzT));
      SetComponents(fP[1], Plain(fLortzTb));
      fM[0] = fP[0].GetMass();
      fM[1] = fP[1].GetMass();
      return;
   }
   RestFrameVariables(Plain(fLortzB), Plain(fLortzWp), fQ2T, fCosThetaTB, fPhiTB);
   RestFrameVariables(Plain(fLortzWpf1), Plain(fLortzWpf2), fQ2Wp, fCosThetaWpF, fPhiWpF);
   RestFrameVariables(Plain(fLortzBb), Plain(fLortzWm), fQ2Tb, fCosThetaTbB, fPhiTbB);
   RestFrameVariables(Plain(fLortzWmf1), Plain(fLortzWmf2), fQ2Wm, fCosThetaWmF, fPhiWmF);
   const TLorentzVector *kept[6] = {&fLortzB, &fLortzWpf1, &fLortzWpf2, &fLortzBb, &fLortzWmf1, &fLortzWmf2};
   for (Int_t i = 0; i < 6; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
}

// vHel[1], vHel[2]: the b and bbar (undecayed: t and tbar) helicities, -1
// or +1 (another value is taken as -1). The W daughters couple as
// left-handed fermions and right-handed antifermions: their helicities are
// the registry's fixed ones.
void LCMETT::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   const Int_t h1 = IsFermionHelicity(vHel[1]) ? vHel[1] : -1, h2 = IsFermionHelicity(vHel[2]) ? vHel[2] : -1;
   if (fNoDecay) {
      fHelFinal[0] = h1;
      fHelFinal[1] = h2;
      return;
   }
   static const std::vector<Int_t> &kFixed = FindProcess("TT")->fixedHelicities;
   // The copy also writes the registry's zeros into slots 0 and 3, so the b and bbar helicities
   // must be set after it. For vHel = {-1, +1, -1} the slots end as +1, -1, +1, -1, +1, -1.
   std::copy(kFixed.begin(), kFixed.end(), fHelFinal);
   fHelFinal[0] = h1;
   fHelFinal[3] = h2;
}

Double_t LCMETT::GetMatrixElement2()
{
   if (!fNoDecay && !HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMETT::GetMatrixElement2", "SetWDecayMode")) return 0.;
   if (HasOwnSum()) {
      const hel::Momentum p[6] = {Plain(fLortzB),  Plain(fLortzWpf1), Plain(fLortzWpf2),
                                  Plain(fLortzBb), Plain(fLortzWmf1), Plain(fLortzWmf2)};
      // Filled in only when ExactUnchecked accepts the fast sum; otherwise control falls through
      // to the term-by-term sum below.
      Double_t sigma;
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis, kFermionAxis});
}

Double_t LCMETT::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!fNoDecay && !HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMETT::GetMatrixElement2", "SetWDecayMode")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   // The bare squared amplitude, without the colour, flux and phase-space factors that DSigmaDX
   // applies.
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMETT::DecayColor() const
{
   // Mixing belongs to the amplitude, hence the square below; colour counts once per W, through
   // its first daughter. The daughters must be bound before this is called.
   const Double_t vpvm = MixingFactor(fWpDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWmDecayMode, f3Ptr, f4Ptr);
   return (f1Ptr->GetColor() * f3Ptr->GetColor()) * (vpvm * vpvm);
}

Double_t LCMETT::DSigmaDX()
{
   UpdateKinematics();
   // None of these factors depends on a helicity, so one cache slot serves the whole sum. An event
   // outside phase space is kept as an empty entry, which the fInside test turns into zero.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      const Double_t betat = Beta(fQ2T / fQ2TT, fQ2Tb / fQ2TT);
      if (betat <= 0.) return {};
      if (fNoDecay) {
         static const Double_t kFactTT = PhaseSpaceFactor(1);
         return {kTRUE, fQ2TT, BeamVelocity(fQ2TT), kFactTT * betat, kQuarkColors};
      }
      const Double_t decays = DecayVelocities(fM, fQ2T, fQ2Wp, fQ2Tb, fQ2Wm);
      if (decays <= 0.) return {};
      // Five two-body splittings: the top pair, each top and each W. Undecayed tops leave just the
      // first.
      static const Double_t kFact = PhaseSpaceFactor(5);
      // With a W+ to quarks of colour 3, a W- to leptons of colour 1 and mixing factors of 1, the
      // colour is 3 * 3 = 9.
      return {kTRUE, fQ2TT, BeamVelocity(fQ2TT), kFact * betat * decays, kQuarkColors * DecayColor()};
   });
   if (!k.fInside) return 0.;
   const Double_t amp2 = Modulus2(FullAmplitude()) * k.fColor;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMETT::FullAmplitude()
{
   UpdateKinematics();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   const Int_t *h = fHelFinal;
   const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
   // The antitop side takes its helicity from slot 1 when external, but from the bbar in slot 3
   // when decaying.
   const Int_t tslot = FermionSlot(h[0]), tbslot = FermionSlot(h[fNoDecay ? 1 : 3]);
   const hel::Fermion &t = Reuse(fT, tslot, [&] {
      if (fNoDecay) return OutgoingFermion(Plain(fP[0]), fM[0], h[0]);
      // The W daughters have fixed helicities, so a single current serves both b helicities.
      const hel::Vector &wp = Reuse(fWp, 0, [&] { return WCurrent(Plain(fP[1]), fM[1], Plain(fP[2]), fM[2]); });
      return TopLine(OutgoingFermion(Plain(fP[0]), fM[0], h[0]), wp);
   });
   const hel::Fermion &tb = Reuse(fTb, tbslot, [&] {
      if (fNoDecay) return OutgoingAntiFermion(Plain(fP[1]), fM[1], h[1]);
      // WCurrent takes the fermion first: for the W- that is slot 5, with the antifermion in slot
      // 4, the reverse of the W+ order.
      const hel::Vector &wm = Reuse(fWm, 0, [&] { return WCurrent(Plain(fP[5]), fM[5], Plain(fP[4]), fM[4]); });
      return TopLine(OutgoingAntiFermion(Plain(fP[3]), fM[3], h[3]), wm);
   });
   // The beams annihilate into the photon or the Z, which makes the pair.
   return Annihilation(BeamCurrents(em, ep, fZBosonPtr->GetMass(), fZBosonPtr->GetWidth()), tb, t);
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, undecayed tops, a missing channel or a caller collecting
// the helicity terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMETT::HasOwnSum() const
{
   return IsExactly(*this) && !fNoDecay && f1Ptr && f3Ptr && !IsRecordingTerms();
}

} // namespace lcme
