/*
 * Evaluates the polarised squared matrix element of e+e- going to two Z bosons by electron
 * exchange, with fNoDecay choosing which of them decay. A momentum setter stores the event, and
 * DeriveKinematics later fills the invariants, angles, masses and beam momenta for that setter's
 * layout. GetMatrixElement2 then sums over helicities, in one pass where HasOwnSum allows it and
 * otherwise term by term through DSigmaDX or FullAmplitude. The terms share cached wave functions,
 * indexed by helicity slot. Each decaying Z needs its channel chosen first, and the momentum
 * setter must match the mode.
 */
#include "LCME/LCMEZZ.h"

#include <typeinfo>

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEZZ)

namespace lcme {

namespace {
const char *kSetter = "lcme::LCMEZZ::SetZDecayMode";
}

// Each Z has its own boson entry, since a channel choice is tied to an entry and the two Z bosons
// may take different channels.
LCMEZZ::LCMEZZ()
   : LCMEBase(), fZ1DecayMode(0), fZ2DecayMode(0), fZ1BosonPtr(NewBoson<GENPDTZBoson>()),
     fZ1ModePtr(nullptr), f1Ptr(nullptr), f2Ptr(nullptr), fZ2BosonPtr(NewBoson<GENPDTZBoson>()), fZ2ModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2ZZ(0.), fCosTheta(0.),
     fPhi(0.), fQ2Z1(0.), fCosThetaZ1F(0.), fPhiZ1F(0.), fQ2Z2(0.), fCosThetaZ2F(0.), fPhiZ2F(0.), fNoDecay(0),
     fPropagator(kFALSE), fZ1Width(0.), fZ2Width(0.)
{
}

LCMEZZ::LCMEZZ(const char *, const char *, Double_t polE, Double_t polP, Int_t iNoDecay) : LCMEZZ()
{
   Construct("Init LCMEZZ", polE, polP);
   fNoDecay = iNoDecay;
   fPropagator = kFALSE;
   // Line shapes of undecayed Z bosons start with the Z's total width.
   fZ1Width = fZ1BosonPtr->GetWidth();
   fZ2Width = fZ2BosonPtr->GetWidth();
}

MIRELTA_LCME_CLASS_IMP(LCMEZZ)
MIRELTA_LCME_OWN_SUM_BATCH(LCMEZZ)

void LCMEZZ::AfterReading()
{
   // The pointers to modes and fermions are not stored by ROOT, so both channels are bound again
   // from the stored mode numbers.
   BindDecayChoices("lcme::LCMEZZ", {Z1Choice(fZ1DecayMode), Z2Choice(fZ2DecayMode)});
}

void LCMEZZ::SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   // With neither Z decaying there is no channel to choose; the stored modes stay as they were.
   if (fNoDecay == 2) {
      std::cerr << "nothing to do with Z decay" << std::endl;
      return;
   }
   SelectDecayModes(kSetter,
                    {Z1Choice(iDecayMode1),
                     Z2Choice(iDecayMode2)});
}

void LCMEZZ::SetZDecayMode(Int_t iDecayMode1)
{
   if (fNoDecay == 2) {
      std::cerr << "nothing to do with Z decay" << std::endl;
      return;
   }
   // Only Z1's choice is passed on, so Z2's stored mode and pointers are not part of this
   // selection.
   if (SelectDecayModes(kSetter, {Z1Choice(iDecayMode1)}) && IsVerbose()) std::cout << "Z2 doesn't decay!" << std::endl;
}

void LCMEZZ::SetMomentumFinal(TLorentzVector *vLortz)
{
   // The array length follows the mode: three momenta for mode 1, two for mode 2, four otherwise.
   if (fNoDecay == 1) return SetMomentumFinalNoDecay(vLortz);
   if (fNoDecay == 2) return SetMomentumFinalNoDecay2(vLortz);
   if (!IsGivenMomenta(vLortz)) return;
   // The 1 identifies this setter; DeriveKinematics uses the same number to pick the matching
   // derivation.
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzZ1f1, vLortz[0]);
      Keep(fLortzZ1f2, vLortz[1]);
      Keep(fLortzZ2f1, vLortz[2]);
      Keep(fLortzZ2f2, vLortz[3]);
      // The Z momenta are stored along with the fermions because DeriveFromMomentumFinal reads
      // them for the ZZ frame.
      SetComponents(fLortzZ1, Plain(fLortzZ1f1) + Plain(fLortzZ1f2));
      SetComponents(fLortzZ2, Plain(fLortzZ2f1) + Plain(fLortzZ2f2));
   });
}

void LCMEZZ::DeriveFromMomentumFinal()
{
   RestFrameVariables(Plain(fLortzZ1f1), Plain(fLortzZ1f2), fQ2Z1, fCosThetaZ1F, fPhiZ1F);
   RestFrameVariables(Plain(fLortzZ2f1), Plain(fLortzZ2f2), fQ2Z2, fCosThetaZ2F, fPhiZ2F);
   // Fills fQ2ZZ, which SetBeamMomenta needs below, so this must come before it.
   RestFrameVariables(Plain(fLortzZ1), Plain(fLortzZ2), fQ2ZZ, fCosTheta, fPhi);
   const TLorentzVector *kept[4] = {&fLortzZ1f1, &fLortzZ1f2, &fLortzZ2f1, &fLortzZ2f2};
   for (Int_t i = 0; i < 4; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2ZZ, fK);
}

void LCMEZZ::SetMomentumFinalNoDecay(TLorentzVector *vLortz)
{
   // A rejected array returns before KeepEvent, so the stored momenta are left untouched.
   if (!IsGiven(vLortz, "SetMomentumFinalNoDecay", 3, "final-state momenta")) return;
   KeepEvent(2, IsExactly(*this), [&] {
      Keep(fLortzZ1f1, vLortz[0]);
      Keep(fLortzZ1f2, vLortz[1]);
      Keep(fLortzZ2, vLortz[2]);
      SetComponents(fLortzZ1, Plain(fLortzZ1f1) + Plain(fLortzZ1f2));
   });
}

void LCMEZZ::DeriveFromMomentumFinalNoDecay()
{
   RestFrameVariables(Plain(fLortzZ1f1), Plain(fLortzZ1f2), fQ2Z1, fCosThetaZ1F, fPhiZ1F);
   // Z2 has no fermion pair here, so its q^2 is that of the given momentum, not the square of a
   // nominal Z mass.
   fQ2Z2 = fLortzZ2.Mag2();
   RestFrameVariables(Plain(fLortzZ1), Plain(fLortzZ2), fQ2ZZ, fCosTheta, fPhi);
   // Only three entries are filled: fP[2] is Z2 itself, and fP[3] and fM[3] have no role in this
   // mode.
   const TLorentzVector *kept[3] = {&fLortzZ1f1, &fLortzZ1f2, &fLortzZ2};
   for (Int_t i = 0; i < 3; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2ZZ, fK);
}

void LCMEZZ::SetMomentumFinalNoDecay2(TLorentzVector *vLortz)
{
   if (!IsGiven(vLortz, "SetMomentumFinalNoDecay2", 2, "final-state momenta")) return;
   KeepEvent(3, IsExactly(*this), [&] {
      Keep(fLortzZ1, vLortz[0]);
      Keep(fLortzZ2, vLortz[1]);
   });
}

void LCMEZZ::DeriveFromMomentumFinalNoDecay2()
{
   fQ2Z1 = fLortzZ1.Mag2();
   fQ2Z2 = fLortzZ2.Mag2();
   RestFrameVariables(Plain(fLortzZ1), Plain(fLortzZ2), fQ2ZZ, fCosTheta, fPhi);
   // fP[0] and fP[1] are now the Z bosons, not the fermions of Z1; Z1() and Z2() rely on this when
   // they build external vectors.
   const TLorentzVector *kept[2] = {&fLortzZ1, &fLortzZ2};
   for (Int_t i = 0; i < 2; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2ZZ, fK);
}

// What each momentum setter (numbered as in KeepEvent) derives.
void LCMEZZ::DeriveKinematics(Int_t setter)
{
   // The number comes from the setter that stored the event, not from fNoDecay; any other number
   // derives nothing.
   if (setter == 1)
      DeriveFromMomentumFinal();
   else if (setter == 2)
      DeriveFromMomentumFinalNoDecay();
   else if (setter == 3)
      DeriveFromMomentumFinalNoDecay2();
}

//_________________________________________________________________________
// Both decay: (fermion 1, antifermion 1, fermion 2, antifermion 2) = (a, -a, b, -b).
void LCMEZZ::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   // The final helicities are accepted or replaced together: one unlisted value turns both into
   // -1. For example, vHel[1] = 1 with vHel[2] = 5 gives (-1, 1, -1, 1).
   Bool_t listed = IsFermionHelicity(vHel[1]) && IsFermionHelicity(vHel[2]);
   Int_t a = listed ? vHel[1] : -1, b = listed ? vHel[2] : -1;
   fHelFinal[0] = a;
   fHelFinal[1] = -a;
   fHelFinal[2] = b;
   fHelFinal[3] = -b;
}

// Z2 undecayed: (fermion 1, antifermion 1, Z2) = (a, -a, b).
void LCMEZZ::SetHelicitiesNoDecay(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   // Z2 is a vector here, so 0 is allowed: vHel[1] = 1 with vHel[2] = 0 gives (1, -1, 0).
   Bool_t listed = IsFermionHelicity(vHel[1]) && IsVectorHelicity(vHel[2]);
   Int_t a = listed ? vHel[1] : -1, b = listed ? vHel[2] : -1;
   fHelFinal[0] = a;
   fHelFinal[1] = -a;
   fHelFinal[2] = b;
}

// Neither decays: (Z1, Z2) = (a, b).
void LCMEZZ::SetHelicitiesNoDecay2(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsVectorHelicity(vHel[1]) && IsVectorHelicity(vHel[2]);
   // An unlisted value for either Z resets both to -1, as in the other two helicity setters.
   fHelFinal[0] = listed ? vHel[1] : -1;
   fHelFinal[1] = listed ? vHel[2] : -1;
}

Bool_t LCMEZZ::HasChannels() const
{
   const char *caller = "lcme::LCMEZZ::GetMatrixElement2";
   // Both fermions are required, since the colour factor and the two Z currents read them.
   if (fNoDecay <= 0) return HasDecayChannels({f1Ptr, f3Ptr}, caller, "SetZDecayMode(mode1, mode2)");
   // Z2 is external, so a missing channel for it does not matter.
   if (fNoDecay == 1) return HasDecayChannels({f1Ptr}, caller, "SetZDecayMode(mode1)");
   return kTRUE;
}

Double_t LCMEZZ::GetMatrixElement2()
{
   if (!HasChannels()) return 0.;
   if (HasOwnSum()) {
      // These are the stored momenta in slot order, so the one-pass sum does not depend on fP or
      // the other derived members.
      const hel::Momentum p[4] = {Plain(fLortzZ1f1), Plain(fLortzZ1f2), Plain(fLortzZ2f1), Plain(fLortzZ2f2)};
      Double_t sigma;
      // sigma is used only when ExactUnchecked returns true; otherwise the term-by-term sum below
      // takes over.
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   // A decaying Z runs over its fermion's two helicities, an external one over three
   // polarisations. With two beam combinations that makes 2 x 2 x 2 = 8 terms in mode 0, 12 in
   // mode 1 and 18 in mode 2.
   const HelicityAxis &z1 = fNoDecay == 2 ? kVectorAxis : kFermionAxis;
   const HelicityAxis &z2 = fNoDecay == 0 ? kFermionAxis : kVectorAxis;
   return SumOverHelicities(kAnnihilation, kPerCombination, {z1, z2});
}

Double_t LCMEZZ::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasChannels()) return 0.;
   // The helicities must be in place before the amplitude, which reads fHelInitial and fHelFinal
   // and takes its cache slots from them.
   if (fNoDecay == 0)
      SetHelicities(vHel);
   else if (fNoDecay == 1)
      SetHelicitiesNoDecay(vHel);
   else if (fNoDecay == 2)
      SetHelicitiesNoDecay2(vHel);
   // Type 1 gives the cross section with flux, phase space and colour; type 2 gives the bare
   // squared amplitude without them or the undecayed line shapes. Any other type gives zero.
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

Double_t LCMEZZ::DSigmaDX()
{
   // Must precede the factors, which read fM and the q^2 values derived from the stored momenta.
   UpdateKinematics();
   // These factors do not depend on helicity, so one cache slot serves all terms of the event. An
   // empty result marks the event as outside phase space, and the test of fInside then gives zero.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaz1f = 1.;
      if (fNoDecay != 2) {
         // The arguments are squared masses as fractions of the pair's q^2. Two masses of 5 with
         // q^2 = 100 give 0.25 each, which is exactly threshold.
         betaz1f = Beta(fM[0] * fM[0] / fQ2Z1, fM[1] * fM[1] / fQ2Z1);
         if (betaz1f <= 0.) return {};
      }
      Double_t betaz2f = 1.;
      if (fNoDecay == 0) {
         betaz2f = Beta(fM[2] * fM[2] / fQ2Z2, fM[3] * fM[3] / fQ2Z2);
         if (betaz2f <= 0.) return {};
      }
      Double_t betaz = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
      if (betaz <= 0.) return {};
      Double_t color = 1.;
      if (fNoDecay == 1)
         color = f1Ptr->GetColor();
      else if (fNoDecay <= 0)
         color = f1Ptr->GetColor() * f3Ptr->GetColor();
      // One phase-space constant per number of two-body splits.
      static const Double_t kFact[3] = {PhaseSpaceFactor(1), PhaseSpaceFactor(2), PhaseSpaceFactor(3)};
      // Counts the two-body splits: ZZ alone is 1, and each decaying Z adds one. Mode 0 therefore
      // has 3 and reads kFact[2].
      Int_t nbr = fNoDecay > 1 ? 1 : (fNoDecay == 1 ? 2 : 3);
      // The velocity of an undecayed Z was left at 1, so it drops out of the product.
      return {kTRUE, fQ2ZZ, BeamVelocity(fQ2ZZ), kFact[nbr - 1] * betaz * betaz1f * betaz2f, color};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   // Only undecayed Z bosons get a factor here, because the current of a decaying one is already
   // built with the Z mass and width. Doing this outside the cached factors lets a new width or
   // switch take effect on the same event.
   if (fPropagator) {
      if (fNoDecay > 0) amp = amp * GetBosonPropagator(fQ2Z2, MassZ(), fZ2Width);
      if (fNoDecay > 1) amp = amp * GetBosonPropagator(fQ2Z1, MassZ(), fZ1Width);
   }
   Double_t amp2 = Modulus2(amp) * k.fColor;
   return CrossSection(0.5, k.fS, k.fBetaE, amp2, k.fDPhase); // identical Z bosons
}

Complex_t LCMEZZ::FullAmplitude()
{
   UpdateKinematics();
   if (fNoDecay < 0 || fNoDecay > 2) return Complex_t(0., 0.);
   Int_t s1, s2;
   // Z1 and Z2 also report their slots in s1 and s2, which AmpEEtoZZ needs to index the electron
   // lines.
   const hel::Vector &z1 = Z1(s1);
   const hel::Vector &z2 = Z2(s2);
   const Int_t hp = fHelInitial[1];
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
   return AmpEEtoZZ(ep, z1, z2, s1, s2);
}

const hel::Vector &LCMEZZ::Z1(Int_t &slot)
{
   const Double_t mz = fZ1BosonPtr->GetMass(), gamz = fZ1BosonPtr->GetWidth();
   // External vectors and pair currents share the cache fZ1, so a change of mode has to go through
   // NewEvent, as SetNoDecay does.
   if (fNoDecay == 2) {
      slot = VectorSlot(fHelFinal[0]);
      return Reuse(fZ1, slot, [&] { return hel::ExternalVector(Plain(fP[0]), fM[0], fHelFinal[0], +1); });
   }
   slot = PairSlot(fHelFinal[0], fHelFinal[1]);
   return Reuse(fZ1, slot, [&] {
      hel::Fermion f1 = OutgoingFermion(Plain(fP[0]), fM[0], fHelFinal[0]);
      hel::Fermion f1b = OutgoingAntiFermion(Plain(fP[1]), fM[1], fHelFinal[1]);
      return PairCurrent(f1b, f1, ZCouplings(f1Ptr), mz, gamz);
   });
}

const hel::Vector &LCMEZZ::Z2(Int_t &slot)
{
   const Double_t mz = fZ1BosonPtr->GetMass(), gamz = fZ1BosonPtr->GetWidth();
   // Z2's place in fP and fHelFinal depends on the mode: entry 1 when neither Z decays, entry 2
   // when only Z1 does, and entries 2 and 3 for its fermion pair.
   if (fNoDecay == 2) {
      slot = VectorSlot(fHelFinal[1]);
      return Reuse(fZ2, slot, [&] { return hel::ExternalVector(Plain(fP[1]), fM[1], fHelFinal[1], +1); });
   }
   if (fNoDecay == 1) {
      slot = VectorSlot(fHelFinal[2]);
      return Reuse(fZ2, slot, [&] { return hel::ExternalVector(Plain(fP[2]), fM[2], fHelFinal[2], +1); });
   }
   slot = PairSlot(fHelFinal[2], fHelFinal[3]);
   return Reuse(fZ2, slot, [&] {
      hel::Fermion f2 = OutgoingFermion(Plain(fP[2]), fM[2], fHelFinal[2]);
      hel::Fermion f2b = OutgoingAntiFermion(Plain(fP[3]), fM[3], fHelFinal[3]);
      return PairCurrent(f2b, f2, ZCouplings(f3Ptr), mz, gamz);
   });
}

// The two electron-exchange diagrams; the exchange of the two Z bosons is
// the second of them. The electron after its first emission is kept per
// (electron, boson) slot.
Complex_t LCMEZZ::AmpEEtoZZ(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2, Int_t slot1,
                            Int_t slot2)
{
   const ChiralCouplings ge = ElectronZCouplings();
   const Double_t me = kMass[0][1][0];
   const Int_t he = fHelInitial[0];
   const Int_t se = FermionSlot(he);
   // A lambda, so the electron spinor is requested only when one of the lines below has to be
   // computed.
   auto em = [&] { return Reuse(fEm, se, [&] { return IncomingElectron(Plain(fK[0]), he); }); };
   // Joins the electron slot (0 or 1) and the boson slot (0 to 3) into 0 to 7, matching the eight
   // cache entries; slots 1 and 2 give 4 x 1 + 2 = 6. A negative slot on either side gives -1
   // instead of a wrong index.
   auto slot = [&](Int_t s) { return se < 0 || s < 0 ? -1 : 4 * se + s; };
   const hel::Fermion &emz1 = Reuse(fEmZ1, slot(slot1), [&] { return ElectronAfter(em(), z1, ge, me); });
   const hel::Fermion &emz2 = Reuse(fEmZ2, slot(slot2), [&] { return ElectronAfter(em(), z2, ge, me); });
   // The line that emitted Z1 is closed with Z2 and the other way round, so the order of the
   // arguments matters.
   return ElectronExchange(emz1, emz2, ep, z1, z2);
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum with both Z bosons
// decaying: a subclass that replaces the amplitude, another mode, missing
// channels or a caller collecting the helicity terms take the sum term by
// term through GetMatrixElement2(vHel).
Bool_t LCMEZZ::HasOwnSum() const
{
   // The pointer tests matter because SumOnLanes reads the colour of f1Ptr and f3Ptr without
   // checking them.
   return IsExactly(*this) && fNoDecay == 0 && f1Ptr && f3Ptr && !IsRecordingTerms();
}

} // namespace lcme
