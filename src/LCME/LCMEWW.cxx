/*
 * Evaluates e+e- -> W- W+ at one set of final-state momenta, as a differential cross section or a
 * bare squared amplitude, summed over helicities. SetMomentumFinal() stores the momenta, and
 * DeriveKinematics() turns them into invariants, angles, masses and beam momenta.
 * GetMatrixElement2() then takes either the one-function sum or the sum term by term, where each
 * term sets the helicities before FullAmplitude() reads them. Decay channels have to be chosen
 * before a decayed evaluation, which otherwise gives 0. fNoDecay switches slots, helicities, wave
 * functions and phase space together, so a change to one branch usually concerns the others.
 */
#include "LCME/LCMEWW.h"

#include "LCME/LCMEBatch.h"
#include "LCME/LCMERegistry.h"

#include <algorithm>
#include <iostream>

ClassImp(lcme::LCMEWW)

namespace lcme {

LCMEWW::LCMEWW()
   : LCMEBase(), fWmDecayMode(0), fWpDecayMode(0), fWmBosonPtr(NewBoson<GENPDTWBoson>()),
     fWmModePtr(nullptr), f1Ptr(nullptr), f2Ptr(nullptr), fWpBosonPtr(NewBoson<GENPDTWBoson>()), fWpModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fZBosonPtr(NewBoson<GENPDTZBoson>()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2WW(0.),
     fCosTheta(0.), fPhi(0.), fQ2Wm(0.), fCosThetaWmF(0.), fPhiWmF(0.), fQ2Wp(0.), fCosThetaWpF(0.), fPhiWpF(0.),
     fNoDecay(kFALSE)
{
}

LCMEWW::LCMEWW(const char *, const char *, Double_t polE, Double_t polP, Int_t) : LCMEWW()
{
   Construct("Init LCMEWW", polE, polP);
}

MIRELTA_LCME_CLASS_IMP(LCMEWW)
MIRELTA_LCME_OWN_SUM_BATCH(LCMEWW)

void LCMEWW::AfterReading()
{
   // The mode and daughter pointers are not streamed, so they are bound again here from the mode
   // numbers that are.
   BindDecayChoices("lcme::LCMEWW", {WmChoice(fWmDecayMode), WpChoice(fWpDecayMode)});
}

void LCMEWW::SetWDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   SelectDecayModes(
      "lcme::LCMEWW::SetWDecayMode",
      {WmChoice(iDecayMode1),
       WpChoice(iDecayMode2)});
}

void LCMEWW::SetNoDecay(Bool_t noDecay)
{
   fNoDecay = noDecay;
   NewEvent(); // other external lines
}

void LCMEWW::SetTripleGaugeCouplings(const hel::TripleGaugeCouplings &photon, const hel::TripleGaugeCouplings &z)
{
   fPhotonCouplings = photon;
   fZCouplings = z;
   NewEvent();
}

void LCMEWW::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   if (fNoDecay) {
      KeepEvent(1, IsExactly(*this), [&] {
         Int_t at = 0;
         KeepBoson(kTRUE, vLortz, at, fLortzWm, fLortzWmf1, fLortzWmf2);
         KeepBoson(kTRUE, vLortz, at, fLortzWp, fLortzWpf1, fLortzWpf2);
      });
      return;
   }
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzWmf1, vLortz[0]);
      Keep(fLortzWmf2, vLortz[1]);
      Keep(fLortzWpf1, vLortz[2]);
      Keep(fLortzWpf2, vLortz[3]);
      // Each W is the sum of its two stored daughters, so the daughters have to be kept first.
      SetComponents(fLortzWm, Plain(fLortzWmf1) + Plain(fLortzWmf2));
      SetComponents(fLortzWp, Plain(fLortzWpf1) + Plain(fLortzWpf2));
   });
}

// Undecayed, each W is in the place of its first daughter (KeepBoson).
void LCMEWW::DeriveKinematics(Int_t)
{
   DecayVariables(fNoDecay, fLortzWm, fLortzWmf1, fLortzWmf2, fQ2Wm, fCosThetaWmF, fPhiWmF);
   DecayVariables(fNoDecay, fLortzWp, fLortzWpf1, fLortzWpf2, fQ2Wp, fCosThetaWpF, fPhiWpF);
   RestFrameVariables(Plain(fLortzWm), Plain(fLortzWp), fQ2WW, fCosTheta, fPhi);
   // Undecayed, entries 0 and 2 hold the W- and the W+, so fM[0] and fM[2] become the W masses
   // that FullAmplitude() gives to the external vectors.
   const TLorentzVector *kept[4] = {&fLortzWmf1, &fLortzWmf2, &fLortzWpf1, &fLortzWpf2};
   for (Int_t i = 0; i < 4; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   // Needs s, which RestFrameVariables() has just written to fQ2WW.
   SetBeamMomenta(fQ2WW, fK);
}

// Only vHel[0] is read: massless fermions couple to a W only as left-handed
// fermions and right-handed antifermions. Undecayed, vHel[1] and vHel[2] are
// the W- and W+ helicities (-1, 0, +1; another value is taken as -1).
void LCMEWW::SetHelicities(Int_t *vHel)
{
   if (fNoDecay) {
      OppositeHelicities(vHel[0], fHelInitial);
      // The W helicities go to entries 0 and 2, beside their momenta in fP; entries 1 and 3 have
      // no particle and are set to 0. An input of 0 is kept, while 2 becomes -1.
      fHelFinal[0] = IsVectorHelicity(vHel[1]) ? vHel[1] : -1;
      fHelFinal[2] = IsVectorHelicity(vHel[2]) ? vHel[2] : -1;
      fHelFinal[1] = fHelFinal[3] = 0;
      return;
   }
   // The list is in slot order and has to agree with SumOnLanes(), which writes the same
   // helicities out as +1, -1, -1, +1.
   static const std::vector<Int_t> &kFixed = FindProcess("WW")->fixedHelicities;
   OppositeHelicities(vHel[0], fHelInitial);
   std::copy(kFixed.begin(), kFixed.end(), fHelFinal);
}

Double_t LCMEWW::GetMatrixElement2()
{
   if (fNoDecay) return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kVectorAxis, kVectorAxis});
   if (!HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode")) return 0.;
   // The fast sum may decline by returning false; sigma is then ignored and the sum below is
   // taken.
   if (HasOwnSum()) {
      const hel::Momentum p[4] = {Plain(fLortzWmf1), Plain(fLortzWmf2), Plain(fLortzWpf1), Plain(fLortzWpf2)};
      Double_t sigma;
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   // No final-state axis is given because SetHelicities() fixes the fermion helicities; just the
   // beam helicities vary.
   return SumOverHelicities(kAnnihilation, kPerCombination, {});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude or a caller collecting the
// helicity terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEWW::HasOwnSum() const
{
   // The daughters are tested because SumOnLanes() dereferences f1Ptr and f3Ptr, and the couplings
   // because it goes through Diagrams(), which has the Standard Model vertex alone.
   return IsExactly(*this) && !fNoDecay && f1Ptr && f3Ptr && !IsRecordingTerms() && HasStandardCouplings();
}

Double_t LCMEWW::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!fNoDecay && !HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode"))
      return 0.;
   // Must come before either evaluation, since FullAmplitude() takes its helicities from the
   // members and not from vHel. Type 1 then gives the cross section, type 2 the bare |M|^2 without
   // colour or mixing, and another type gives 0.
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMEWW::DSigmaDX()
{
   UpdateKinematics();
   // These factors do not depend on helicity, so one slot serves the whole sum of an event. An
   // empty result leaves fInside false, which marks a point outside phase space and ends the call
   // with 0 before an amplitude is computed.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      if (fNoDecay) {
         Double_t betaw = Beta(fQ2Wm / fQ2WW, fQ2Wp / fQ2WW);
         if (betaw <= 0.) return {};
         static const Double_t kFactWW = PhaseSpaceFactor(1);
         return {kTRUE, fQ2WW, BeamVelocity(fQ2WW), kFactWW * betaw, 1.};
      }
      Double_t betam = Beta(fM[0] * fM[0] / fQ2Wm, fM[1] * fM[1] / fQ2Wm);
      if (betam <= 0.) return {};
      Double_t betap = Beta(fM[2] * fM[2] / fQ2Wp, fM[3] * fM[3] / fQ2Wp);
      if (betap <= 0.) return {};
      // The arguments are mass-squared ratios: two W bosons of q^2 = 6400 at s = 40000 give 0.16
      // and 0.16.
      Double_t betaw = Beta(fQ2Wm / fQ2WW, fQ2Wp / fQ2WW);
      if (betaw <= 0.) return {};
      // Three two-body splittings, the W pair and each W into its daughters, against the single
      // one of the undecayed case.
      static const Double_t kFact = PhaseSpaceFactor(3);
      return {kTRUE, fQ2WW, BeamVelocity(fQ2WW), kFact * betaw * betam * betap, f1Ptr->GetColor() * f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   if (fNoDecay) return CrossSection(1., k.fS, k.fBetaE, Modulus2(amp), k.fDPhase);
   // The mixing factors belong to the amplitude and therefore enter squared: factors of 0.5 and
   // 0.4 give vmvp = 0.2 and mix = 0.04.
   Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   Double_t mix = vmvp * vmvp;
   Double_t amp2 = Modulus2(amp) * k.fColor * mix;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMEWW::FullAmplitude()
{
   UpdateKinematics();
   const ChiralCouplings gw = WCouplings();
   // One width serves both W currents; SumOnLanes() takes it from the same entry, which keeps the
   // two sums alike.
   const Double_t gamw = fWmBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   const Int_t *h = fHelFinal;
   const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
   if (fNoDecay) {
      // fWm and fWp hold polarisation vectors here but decay currents below, under overlapping
      // slot numbers. A cached vector must therefore not outlive a change of fNoDecay, and
      // SetNoDecay() starts a new event.
      const hel::Vector &wm = Reuse(fWm, VectorSlot(h[0]), [&] { return hel::ExternalVector(Plain(fP[0]), fM[0], h[0], +1); });
      const hel::Vector &wp = Reuse(fWp, VectorSlot(h[2]), [&] { return hel::ExternalVector(Plain(fP[2]), fM[2], h[2], +1); });
      return AmpEEtoWW(em, ep, wm, wp);
   }
   const hel::Vector &wm = Reuse(fWm, PairSlot(h[0], h[1]), [&] {
      hel::Fermion f1b = OutgoingAntiFermion(Plain(fP[0]), fM[0], h[0]);
      hel::Fermion f2 = OutgoingFermion(Plain(fP[1]), fM[1], h[1]);
      return PairCurrent(f1b, f2, gw, MassW(), gamw);
   });
   const hel::Vector &wp = Reuse(fWp, PairSlot(h[2], h[3]), [&] {
      hel::Fermion f3 = OutgoingFermion(Plain(fP[2]), fM[2], h[2]);
      hel::Fermion f4b = OutgoingAntiFermion(Plain(fP[3]), fM[3], h[3]);
      // The antifermion comes first in PairCurrent(). For the W+ it sits in slot 3 and the fermion
      // in slot 2, the reverse of the W-.
      return PairCurrent(f4b, f3, gw, MassW(), gamw);
   });
   return AmpEEtoWW(em, ep, wm, wp);
}

Complex_t LCMEWW::AmpEEtoWW(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &wm,
                            const hel::Vector &wp) const
{
   if (!HasStandardCouplings()) return GeneralDiagrams(em, ep, wm, wp);
   return Diagrams(em, ep, SChannel(em, ep), hel::detail::TripleGaugeLegs<Double_t>(wm, wp), TChannel(em, wm));
}

// The photon and the Z apart, each into its own W-W-V vertex: the current
// through both that the Standard Model vertex takes is cos(theta_W) times
// the Z current plus sin(theta_W) times the photon current, and gW times
// those two factors are g_WWZ and g_WWgamma.
Complex_t LCMEWW::GeneralDiagrams(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &wm,
                                  const hel::Vector &wp) const
{
   const Double_t gae = Ge();
   const ChiralCouplings gze = ElectronZCouplings();
   // Equal left and right couplings and zero mass and width make this the photon. The coupling is
   // +Ge(), the same value SChannel() gets from -qe * Ge() with qe = -1.
   const hel::Vector ja = hel::FermionCurrent(em, ep, gae, gae, 0., 0.);
   const hel::Vector jz = hel::FermionCurrent(em, ep, gze.fL, gze.fR, MassZ(), fZBosonPtr->GetWidth());
   const Complex_t amps = hel::VertexWWV(wm, wp, ja, fPhotonCouplings, MassW(), Gw() * SinW()) +
                          hel::VertexWWV(wm, wp, jz, fZCouplings, MassW(), Gw() * CosW());
   // Neutrino exchange has no triple gauge vertex, so it is the same term as in Diagrams().
   return amps + NeutrinoExchange(em, ep, wm, wp, TChannel(em, wm));
}

} // namespace lcme
