/*
 * Computes the polarised differential cross section of e+e- -> e+e- Z from helicity amplitudes,
 * with the Z either external or decaying into a fermion pair, as fNoDecay selects. A momentum
 * setter stores the event, and UpdateKinematics is called before derived quantities are read. The
 * helicity sum runs either in one function (OwnSum) or term by term through DSigmaDX,
 * FullAmplitude and AmpEEtoEEZ. On the term-by-term path, wave functions, currents and phase-space
 * factors are kept in Reuse slots indexed by helicity, so combinations of one event share them.
 */
#include "LCME/LCMEEEZ.h"

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEEEZ)

namespace lcme {

LCMEEEZ::LCMEEEZ()
   : LCMEBase(), fZDecayMode(0), fZBosonPtr(NewBoson<GENPDTZBoson>()), fZModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2EEZ(0.), fQ2EE(0.),
     fCosTheta(0.), fPhi(0.), fCosThetaE(0.), fPhiE(0.), fQ2Z(0.), fCosThetaF(0.), fPhiF(0.), fPhi1(0.), fPhi2(0.),
     fSh1(0.), fCh1(0.), fSh2(0.), fCh2(0.), fNoDecay(kFALSE)
{
}

LCMEEEZ::LCMEEEZ(const char *, const char *, Double_t polE, Double_t polP, Bool_t iNoDecay) : LCMEEEZ()
{
   Construct("Init LCMEEEZ without Z decay", polE, polP);
   fNoDecay = iNoDecay;
}

MIRELTA_LCME_CLASS_IMP(LCMEEEZ)

void LCMEEEZ::AfterReading()
{
   BindDecayChoices("lcme::LCMEEEZ", {ZChoice(fZDecayMode)});
}

void LCMEEEZ::SetZDecayMode(Int_t iDecayMode)
{
   // Without a decay there is no channel to select, so the request is reported and the state stays
   // as it is.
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
   // The 1 identifies this setter: DeriveKinematics receives it and picks the matching derivation;
   // the no-decay setter uses 2.
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzZf1, vLortz[2]);
      Keep(fLortzZf2, vLortz[3]);
      // The Z momentum is not an input here; it is the sum of its decay products, and
      // DeriveFromMomentumFinal needs it for the split of the whole system.
      SetComponents(fLortzZ, Plain(fLortzZf1) + Plain(fLortzZf2));
   });
}

void LCMEEEZ::DeriveFromMomentumFinal()
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaE, fPhiE);
   RestFrameVariables(Plain(fLortzZf1), Plain(fLortzZf2), fQ2Z, fCosThetaF, fPhiF);
   RestFrameVariables(ee, Plain(fLortzZ), fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
   // Comes last, since it passes the fQ2EEZ derived above to SetBeamMomenta.
   SetFinalMomenta();
}

void LCMEEEZ::SetMomentumFinalNoDecay(TLorentzVector *vLortz)
{
   if (!IsGiven(vLortz, "SetMomentumFinalNoDecay", 3, "final-state momenta")) return;
   KeepEvent(2, IsExactly(*this), [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzZ, vLortz[2]);
   });
}

void LCMEEEZ::DeriveFromMomentumFinalNoDecay()
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaE, fPhiE);
   RestFrameVariables(ee, Plain(fLortzZ), fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
   SetFinalMomenta();
}

// What each momentum setter (numbered as in KeepEvent) derives.
void LCMEEEZ::DeriveKinematics(Int_t setter)
{
   if (setter == 1)
      DeriveFromMomentumFinal();
   else if (setter == 2)
      DeriveFromMomentumFinalNoDecay();
}

// Half-angle sines and cosines of the scattered leptons, for the beam-photon
// currents.
void LCMEEEZ::SetLeptonAngles()
{
   Double_t c1 = fLortzE1.CosTheta();
   // From sin^2(theta/2) = (1 - cos theta)/2 and cos^2(theta/2) = (1 + cos theta)/2: for c1 = 0.5,
   // fSh1 = 0.5 and fCh1 = 0.866.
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
   // Both final-state indices must be listed, otherwise both are replaced: a valid pair index with
   // an unlisted vHel[2] is read as pair -2 and fermion helicity -1, so fHelFinal never mixes a
   // given value with a default.
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsFermionHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   OppositeHelicities(listed ? vHel[2] : -1, fHelFinal + 2);
}

void LCMEEEZ::SetHelicitiesNoDecay(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsVectorHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   // The external Z takes a single entry; fHelFinal[3] keeps its old value and is not read in this
   // mode.
   fHelFinal[2] = listed ? vHel[2] : -1;
}

Double_t LCMEEEZ::GetMatrixElement2()
{
   if (!fNoDecay && !HasDecayChannels({f3Ptr}, "lcme::LCMEEEZ::GetMatrixElement2", "SetZDecayMode")) return 0.;
   if (HasOwnSum()) return OwnSum();
   // One axis value serves both decay fermions, as their helicities are opposite. The final state
   // has 4 x 2 = 8 combinations with the decay and 4 x 3 = 12 with an external Z.
   return SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis, fNoDecay ? kVectorAxis : kFermionAxis});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude or a caller collecting the
// helicity terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEEEZ::HasOwnSum() const
{
   return IsExactly(*this) && (fNoDecay || f3Ptr) && !IsRecordingTerms();
}

Double_t LCMEEEZ::OwnSum() const
{
   if (!fNoDecay) {
      const hel::Momentum p[4] = {Plain(fLortzE1), Plain(fLortzE2), Plain(fLortzZf1), Plain(fLortzZf2)};
      // The same function the packs run, here instantiated for one event; the momenta must be in
      // slot order e-, e+, fermion, antifermion.
      return SumOnLanes(p);
   }
   // The Z external, with its three polarisations.
   const hel::Momentum p[3] = {Plain(fLortzE1), Plain(fLortzE2), Plain(fLortzZ)};
   // The Z mass is taken from the event's own momentum, not from the Z entry, so an off-shell Z
   // gets polarisation vectors that fit its momentum.
   const Double_t m[3] = {kM_e, kM_e, SignedMass(p[2])};
   hel::Vector zf[3];
   for (Int_t n = 0; n < kVectorAxis.fN; ++n) zf[n] = hel::ExternalVector(p[2], m[2], kVectorAxis.fValue[n], +1);
   return SumOverLines(p, p[2], m, zf);
}

// The batch of SetMomentumFinal's events (the Z decaying) on packs.
Bool_t LCMEEEZ::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   // The checks come first so that a subclass, recorded helicity terms, a missing decay channel or
   // an external Z returns false before `out` is written.
   return HasOwnSum() && !fNoDecay && batch::OnLanes(*this, n, momenta, out);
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

void LCMEEEZ::SetFinalMomenta()
{
   // Entry 2 of fP and fM is the decay fermion or the Z itself, depending on the mode; entry 3 is
   // filled for the decay alone.
   if (!fNoDecay) {
      SetComponents(fP[2], Plain(fLortzZf1));
      SetComponents(fP[3], Plain(fLortzZf2));
      fM[2] = fP[2].GetMass();
      fM[3] = fP[3].GetMass();
   } else {
      SetComponents(fP[2], Plain(fLortzZ));
      fM[2] = fP[2].GetMass();
   }
   SetComponents(fP[0], Plain(fLortzE1));
   SetComponents(fP[1], Plain(fLortzE2));
   fM[0] = fM[1] = kM_e;
   SetBeamMomenta(fQ2EEZ, fK);
}

Double_t LCMEEEZ::DSigmaDX()
{
   UpdateKinematics();
   // None of these factors depends on helicity, so a single slot (0) serves all combinations of an
   // event. An event with a non-positive velocity factor stores the empty value, whose fInside is
   // false, and so gives zero for each of them.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaf = 1.;
      if (!fNoDecay) {
         betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
         if (betaf <= 0.) return {};
      }
      Double_t betaE = Beta(fM[0] * fM[0] / fQ2EE, fM[1] * fM[1] / fQ2EE);
      if (betaE <= 0.) return {};
      // Splits the whole system into the Z and the e+e- pair. The Z side enters with its mass
      // squared when external and with the pair's q^2 when it decays: fQ2Z = 8100 and fQ2EEZ =
      // 250000 give a ratio of 0.0324.
      Double_t betax = fNoDecay ? Beta(fM[2] * fM[2] / fQ2EEZ, fQ2EE / fQ2EEZ) : Beta(fQ2Z / fQ2EEZ, fQ2EE / fQ2EEZ);
      if (betax <= 0.) return {};
      // Two two-body splits without the decay, three with it.
      static const Double_t kFactNoDecay = PhaseSpaceFactor(2);
      static const Double_t kFactDecay = PhaseSpaceFactor(3);
      // f3Ptr may be null without a decay, so the colour factor is read from it in the decay case
      // alone.
      return {kTRUE, fQ2EEZ, BeamVelocity(fQ2EEZ), (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE,
              fNoDecay ? 1. : f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Double_t amp2 = Modulus2(FullAmplitude()) * k.fColor;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMEEEZ::FullAmplitude()
{
   UpdateKinematics();
   if (fNoDecay) {
      // The slot is also handed to AmpEEtoEEZ, where it tells apart the lepton spinors that have
      // absorbed this particular Z.
      const Int_t slot = VectorSlot(fHelFinal[2]);
      const hel::Vector &zf =
         Reuse(fZf, slot, [&] { return hel::ExternalVector(Plain(fP[2]), fM[2], fHelFinal[2], +1); });
      return AmpEEtoEEZ(zf, slot);
   }
   const Int_t hf = fHelFinal[2], hfb = fHelFinal[3];
   const Int_t slot = PairSlot(hf, hfb);
   // The decaying Z enters as the current of its fermion pair, with the Z propagator's mass and
   // width, so AmpEEtoEEZ treats it just like an external polarisation vector.
   const hel::Vector &zf = Reuse(fZf, slot, [&] {
      return PairCurrent(OutgoingAntiFermion(Plain(fP[3]), fM[3], hfb), OutgoingFermion(Plain(fP[2]), fM[2], hf),
                         ZCouplings(f3Ptr), fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
   });
   return AmpEEtoEEZ(zf, slot);
}

// t-channel photon (a1, a2) or Z (z1, z2) between the electron and the
// positron line, with the Z radiated from each of the four legs.
Complex_t LCMEEEZ::AmpEEtoEEZ(const hel::Vector &zf, Int_t slotz)
{
   const Double_t me = kM_e;
   const Double_t game = 0.;
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   // The two minus signs cancel: with qe = -1 this is +Ge().
   const Double_t gae = (-Ge()) * qe;
   const Int_t hb1 = fHelInitial[0], hb2 = fHelInitial[1], h1 = fHelFinal[0], h2 = fHelFinal[1];

   const hel::Fermion &em = Reuse(fEm, FermionSlot(hb1), [&] { return IncomingElectron(Plain(fK[0]), hb1); });
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hb2), [&] { return IncomingPositron(Plain(fK[1]), hb2); });
   const hel::Fermion &e = Reuse(fE, FermionSlot(h1), [&] { return OutgoingFermion(Plain(fP[0]), fM[0], h1); });
   const hel::Fermion &eb = Reuse(fEb, FermionSlot(h2), [&] { return OutgoingAntiFermion(Plain(fP[1]), fM[1], h2); });

   const Double_t ebm = TMath::Abs(em.p(0));
   const Double_t e1 = TMath::Abs(e.p(0));
   const Double_t e2 = TMath::Abs(eb.p(0));

   // A line's photon and Z currents depend on the helicities at its two ends and not on the
   // radiated Z, so they are kept per helicity pair and reused for every Z state.
   const Int_t line1 = PairSlot(hb1, h1), line2 = PairSlot(hb2, h2);
   const hel::Vector &a1 = Reuse(fA1, line1, [&] {
      return hel::BeamPhotonCurrent(ebm, e1, fSh1, fCh1, fPhi1, hb1, h1, +1, Ge(), me);
   });
   const hel::Vector &z1 = Reuse(fZ1, line1, [&] { return PairCurrent(em, e, gz, mz, gamz); });
   const hel::Vector &a2 = Reuse(fA2, line2, [&] {
      return hel::BeamPhotonCurrent(ebm, e2, fSh2, fCh2, fPhi2, hb2, h2, -1, Ge(), me);
   });
   // The outgoing positron comes first here, whereas the electron line starts with the incoming
   // particle: both follow the fermion flow.
   const hel::Vector &z2 = Reuse(fZ2, line2, [&] { return PairCurrent(eb, ep, gz, mz, gamz); });

   // Each lepton after emitting the Z.
   auto slot = [slotz](Int_t h) {
      Int_t s = FermionSlot(h);
      return s < 0 || slotz < 0 ? -1 : 4 * s + slotz;
   };
   // The result depends on zf as well as on the lepton, which is why the slots below include
   // slotz.
   auto after = [&](const hel::Fermion &f) { return hel::OffShellFermion(f, zf, gz.fL, gz.fR, me, game); };
   const hel::Fermion &ebv = Reuse(fEbV, slot(h2), [&] { return after(eb); });
   const hel::Fermion &epv = Reuse(fEpV, slot(hb2), [&] { return after(ep); });
   const hel::Fermion &ev = Reuse(fEV, slot(h1), [&] { return after(e); });
   const hel::Fermion &emv = Reuse(fEmV, slot(hb1), [&] { return after(em); });

   // Each line closed by the photon and by the Z, from one set of its
   // spinor products.
   typedef hel::FermionBilinears<Double_t> Line;
   // Right-handed products can be left out when neither the photon nor the Z couples to them.
   const Bool_t right = gae != 0. || gz.fR != 0.;
   // The positron line's two emissions come first and close with the electron line's currents a1
   // and z1; the electron line's two close with a2 and z2. Swapping either group would join a line
   // to its own current.
   return Diagrams(Line(ebv, ep, right), Line(eb, epv, right), Line(em, ev, right), Line(emv, e, right), a1, z1, a2,
                   z2, gae, gz);
}

} // namespace lcme
