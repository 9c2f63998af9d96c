/*
 * Computes the polarised cross section of e+e- to three Z bosons, each either decaying or kept as
 * an external boson. DeriveKinematics turns the stored momenta into invariants, angles and the
 * arrays fP and fM. DSigmaDX combines phase space, flux and colour with the squared FullAmplitude
 * for one helicity set, and GetMatrixElement2 sums over the sets, in one pass where HasOwnSum
 * allows it. Boson n holds entries 2n and 2n + 1 of fP, fM and fHelFinal, a layout that the
 * momentum, helicity and amplitude code share and that has to change in all of them together.
 */
#include "LCME/LCMEZZZ.h"

#include <typeinfo>

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEZZZ)

namespace lcme {

// Starts with electron exchange alone, so the Higgs diagrams contribute only after SetDiagrams has
// asked for them.
LCMEZZZ::LCMEZZZ()
   : LCMEBase(), fZ1DecayMode(0), fZ2DecayMode(0), fZDecayMode(0), fZ1ModePtr(nullptr),
     fZ2ModePtr(nullptr), fZModePtr(nullptr), f1Ptr(nullptr), f2Ptr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr),
     f5Ptr(nullptr), f6Ptr(nullptr), fZ1BosonPtr(NewBoson<GENPDTZBoson>()), fZ2BosonPtr(NewBoson<GENPDTZBoson>()), fZBosonPtr(NewBoson<GENPDTZBoson>()),
     fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0, 0, 0}, fM{0., 0., 0., 0., 0., 0.}, fQ2ZZZ(0.), fQ2Z1(0.), fQ2Z2(0.),
     fQ2Z(0.), fQ2ZZ(0.), fCosTheta(0.), fPhi(0.), fCosThetaZ1F(0.), fPhiZ1F(0.), fCosThetaZ2F(0.), fPhiZ2F(0.),
     fCosThetaZ1(0.), fPhiZ1(0.), fCosThetaZF(0.), fPhiZF(0.),
     fDiagrams(kElectronExchange), fNoDecay(0)
{
}

LCMEZZZ::LCMEZZZ(const char *, const char *, Double_t polE, Double_t polP) : LCMEZZZ()
{
   Construct("Init LCMEZZZ ", polE, polP);
}

MIRELTA_LCME_CLASS_IMP(LCMEZZZ)
MIRELTA_LCME_OWN_SUM_BATCH(LCMEZZZ)

void LCMEZZZ::AfterReading()
{
   // fNoDecay indexes the four phase-space factors in DSigmaDX, so a value read back has to lie
   // within 0 to 3.
   RestoreMode(fNoDecay, 0, 3, "the undecayed Z bosons");
   BindDecayChoices("lcme::LCMEZZZ", {Z1Choice(fZ1DecayMode), Z2Choice(fZ2DecayMode), ZChoice(fZDecayMode)});
}

void LCMEZZZ::SetDiagrams(Int_t diagrams)
{
   SelectDiagrams(fDiagrams, diagrams, kComplete, "lcme::LCMEZZZ::SetDiagrams", "1 electron exchange, 2 Higgs exchange, 3 both");
}

void LCMEZZZ::SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2, Int_t iDecayMode3)
{
   SelectDecayModes("lcme::LCMEZZZ::SetZDecayMode",
                    {Z1Choice(iDecayMode1),
                     Z2Choice(iDecayMode2),
                     ZChoice(iDecayMode3)});
}

// Leaves the choice for the third Z as it was, which is enough for SetNoDecay(1), where that Z
// does not decay.
void LCMEZZZ::SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   SelectDecayModes("lcme::LCMEZZZ::SetZDecayMode", {Z1Choice(iDecayMode1), Z2Choice(iDecayMode2)});
}

void LCMEZZZ::SetZDecayMode(Int_t iDecayMode1)
{
   SelectDecayModes("lcme::LCMEZZZ::SetZDecayMode", {Z1Choice(iDecayMode1)});
}

void LCMEZZZ::SetNoDecay(Int_t noDecay)
{
   SetMode(fNoDecay, noDecay, 0, 3, "lcme::LCMEZZZ::SetNoDecay", "a number of undecayed Z bosons (0 to 3)");
}

Bool_t LCMEZZZ::HasChannels() const
{
   const GENPDTEntry *fermions[3] = {f1Ptr, f3Ptr, f5Ptr};
   // An undecayed Z may keep a null fermion pointer, because the colour factor and the currents
   // read it only for a Z that decays.
   for (Int_t n = 0; n < 3; ++n)
      if (!Undecayed(n) && !HasDecayChannels({fermions[n]}, "lcme::LCMEZZZ::GetMatrixElement2", "SetZDecayMode"))
         return kFALSE;
   return kTRUE;
}

void LCMEZZZ::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   if (fNoDecay != 0) {
      KeepEvent(1, IsExactly(*this), [&] {
         // The third Z is undecayed in every nonzero mode. A decaying Z takes two entries and an
         // undecayed one takes one, so with a single undecayed Z the array holds 5 momenta and
         // that Z sits at index 4.
         Int_t at = 0;
         KeepBoson(Undecayed(0), vLortz, at, fLortzZ1, fLortzZ1f1, fLortzZ1f2);
         KeepBoson(Undecayed(1), vLortz, at, fLortzZ2, fLortzZ2f1, fLortzZ2f2);
         KeepBoson(kTRUE, vLortz, at, fLortzZ, fLortzZf1, fLortzZf2);
      });
      return;
   }
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzZ1f1, vLortz[0]);
      Keep(fLortzZ1f2, vLortz[1]);
      Keep(fLortzZ2f1, vLortz[2]);
      Keep(fLortzZ2f2, vLortz[3]);
      Keep(fLortzZf1, vLortz[4]);
      Keep(fLortzZf2, vLortz[5]);
      SetComponents(fLortzZ1, Plain(fLortzZ1f1) + Plain(fLortzZ1f2));
      SetComponents(fLortzZ2, Plain(fLortzZ2f1) + Plain(fLortzZ2f2));
   });
}

void LCMEZZZ::DeriveKinematics(Int_t)
{
   DecayVariables(Undecayed(0), fLortzZ1, fLortzZ1f1, fLortzZ1f2, fQ2Z1, fCosThetaZ1F, fPhiZ1F);
   DecayVariables(Undecayed(1), fLortzZ2, fLortzZ2f1, fLortzZ2f2, fQ2Z2, fCosThetaZ2F, fPhiZ2F);
   const hel::Momentum zz = Plain(fLortzZ1) + Plain(fLortzZ2);
   RestFrameVariables(Plain(fLortzZ1), Plain(fLortzZ2), fQ2ZZ, fCosThetaZ1, fPhiZ1);
   // Summed from the daughters because SetMomentumFinal does not write fLortzZ when all three Z
   // bosons decay.
   const hel::Momentum z = Plain(fLortzZf1) + Plain(fLortzZf2);
   DecayVariables(Undecayed(2), fLortzZ, fLortzZf1, fLortzZf2, fQ2Z, fCosThetaZF, fPhiZF);
   // The Z1 Z2 pair is given first, so fCosTheta and fPhi describe that pair and not the third Z.
   RestFrameVariables(zz, z, fQ2ZZZ, fCosTheta, fPhi);
   const TLorentzVector *kept[6] = {&fLortzZ1f1, &fLortzZ1f2, &fLortzZ2f1, &fLortzZ2f2, &fLortzZf1, &fLortzZf2};
   for (Int_t i = 0; i < 6; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2ZZZ, fK);
}

// vHel[0]: electron helicity; vHel[1..3]: helicities a, b, c of f1, f3, f5,
// their antifermions getting the opposite ones; otherwise (-1, -1, -1). An
// undecayed Z takes its own helicity (-1, 0, +1) in its fermion's place.
void LCMEZZZ::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   Bool_t listed = kTRUE;
   // All three values are checked before any is used, because one unlisted value resets them all.
   // With every Z decaying, {+1, -1, +1, -1} gives final helicities -1, +1, +1, -1, -1, +1, while
   // {+1, -1, +1, 0} gives -1, +1 for each pair.
   for (Int_t n = 0; n < 3; ++n)
      listed = listed && (Undecayed(n) ? IsVectorHelicity(vHel[n + 1]) : IsFermionHelicity(vHel[n + 1]));
   for (Int_t n = 0; n < 3; ++n) {
      const Int_t h = listed ? vHel[n + 1] : -1;
      if (Undecayed(n)) {
         fHelFinal[2 * n] = h;
         fHelFinal[2 * n + 1] = 0;
      } else {
         OppositeHelicities(h, fHelFinal + 2 * n);
      }
   }
}

Double_t LCMEZZZ::GetMatrixElement2()
{
   if (!HasChannels()) return 0.;
   // The third axis is a vector one in every nonzero mode. With two beam combinations, one
   // undecayed Z gives 2 x 2 x 2 x 3 = 24 terms and three give 2 x 3 x 3 x 3 = 54.
   if (fNoDecay != 0)
      return SumOverHelicities(kAnnihilation, kPerCombination,
                               {Undecayed(0) ? kVectorAxis : kFermionAxis, Undecayed(1) ? kVectorAxis : kFermionAxis,
                                kVectorAxis});
   if (HasOwnSum()) {
      const hel::Momentum p[6] = {Plain(fLortzZ1f1), Plain(fLortzZ1f2), Plain(fLortzZ2f1),
                                  Plain(fLortzZ2f2), Plain(fLortzZf1),  Plain(fLortzZf2)};
      Double_t sigma;
      // sigma is used only if ExactUnchecked accepts the one-pass result; otherwise the
      // term-by-term sum below gives the answer.
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kPerCombination, {kFermionAxis, kFermionAxis, kFermionAxis});
}

Double_t LCMEZZZ::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasChannels()) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEZZZ::DSigmaDX()
{
   UpdateKinematics();
   // Computed once per event, as nothing in it depends on helicity. An undecayed Z enters with
   // velocity 1, which passes the phase-space test and leaves the product unchanged.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaz1f = Undecayed(0) ? 1. : Beta(fM[0] * fM[0] / fQ2Z1, fM[1] * fM[1] / fQ2Z1);
      if (betaz1f <= 0.) return {};
      Double_t betaz2f = Undecayed(1) ? 1. : Beta(fM[2] * fM[2] / fQ2Z2, fM[3] * fM[3] / fQ2Z2);
      if (betaz2f <= 0.) return {};
      Double_t betaz1 = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
      if (betaz1 <= 0.) return {};
      Double_t betazf = Undecayed(2) ? 1. : Beta(fM[4] * fM[4] / fQ2Z, fM[5] * fM[5] / fQ2Z);
      if (betazf <= 0.) return {};
      Double_t betazz = Beta(fQ2ZZ / fQ2ZZZ, fQ2Z / fQ2ZZZ);
      if (betazz <= 0.) return {};
      // Five two-body splittings lead to six fermions: ZZ + Z, Z1 + Z2 and three decays. Each
      // undecayed Z removes one, down to 2 when none decays.
      static const Double_t kFact[4] = {PhaseSpaceFactor(5), PhaseSpaceFactor(4), PhaseSpaceFactor(3),
                                        PhaseSpaceFactor(2)};
      const GENPDTEntry *fermions[3] = {f1Ptr, f3Ptr, f5Ptr};
      Double_t color = 1.;
      for (Int_t n = 0; n < 3; ++n) color = color * (Undecayed(n) ? 1. : fermions[n]->GetColor());
      return {kTRUE, fQ2ZZZ, BeamVelocity(fQ2ZZZ), kFact[fNoDecay] * betazz * betaz1 * betaz1f * betaz2f * betazf,
              color};
   });
   if (!k.fInside) return 0.;

   Double_t amp2 = Modulus2(FullAmplitude()) * k.fColor;
   return CrossSection(1. / 6., k.fS, k.fBetaE, amp2, k.fDPhase); // three identical Z bosons
}

Complex_t LCMEZZZ::FullAmplitude()
{
   UpdateKinematics();
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const GENPDTEntry *fermions[3] = {f1Ptr, f3Ptr, f5Ptr};
   hel::Vector z[3];
   Int_t slots[3];
   // The cached vectors are copied into one array because both diagram sets index the three bosons
   // by number. The mass and width of fZBosonPtr serve all three currents.
   for (Int_t n = 0; n < 3; ++n) {
      const Int_t hf = fHelFinal[2 * n], hfb = fHelFinal[2 * n + 1];
      slots[n] = Undecayed(n) ? VectorSlot(hf) : PairSlot(hf, hfb);
      z[n] = Reuse(fZ[n], slots[n], [&] {
         if (Undecayed(n)) return hel::ExternalVector(Plain(fP[2 * n]), fM[2 * n], hf, +1);
         hel::Fermion f = OutgoingFermion(Plain(fP[2 * n]), fM[2 * n], hf);
         hel::Fermion fb = OutgoingAntiFermion(Plain(fP[2 * n + 1]), fM[2 * n + 1], hfb);
         return PairCurrent(fb, f, ZCouplings(fermions[n]), mz, gamz);
      });
   }
   if (fDiagrams == kHiggsExchange) return HiggsExchange(z);
   if (fDiagrams == kElectronExchange) return AmpEEtoZZZ(z, slots);
   // The two sets are added as amplitudes, before DSigmaDX squares them, so their interference is
   // included.
   return AmpEEtoZZZ(z, slots) + HiggsExchange(z);
}

// The s-channel Z radiates one of the three Z bosons and an off-shell Higgs
// that turns into the other two, for each choice of the radiated one.
Complex_t LCMEZZZ::HiggsExchange(const hel::Vector *z)
{
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   // fEm and fEp are shared with AmpEEtoZZZ under the same slots. Whichever method runs first
   // fills them, so both must build the beam wave functions in the same way.
   const hel::Vector &zs = Reuse(fZs, PairSlot(he, hp), [&] {
      return PairCurrent(Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); }),
                         Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); }),
                         ElectronZCouplings(), mz, gamz);
   });
   const hel::Vector *zp[3] = {&z[0], &z[1], &z[2]};
   return HiggsDiagrams(zs, zp, [&](Int_t a, Int_t b) { return HiggsLine(z[a], z[b]); });
}

// One Z on the electron, one on the positron and one at the middle vertex,
// in all six orders.
Complex_t LCMEZZZ::AmpEEtoZZZ(const hel::Vector *z, const Int_t *slots)
{
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   const Int_t se = FermionSlot(he), sp = FermionSlot(hp);
   // Combines a beam slot 0 or 1 with a Z slot 0 to 3 into one key, so s = 1, sz = 2 gives 6. If
   // either is negative the key is -1, as s = 1, sz = -1 would otherwise give 3 and collide with s
   // = 0, sz = 3.
   auto slot = [](Int_t s, Int_t sz) { return s < 0 || sz < 0 ? -1 : 4 * s + sz; };
   // The electron and the positron after emitting Z number n.
   auto emz = [&](Int_t n) -> const hel::Fermion & {
      return Reuse(fEmZ[n], slot(se, slots[n]), [&] {
         return AfterEmitting(Reuse(fEm, se, [&] { return IncomingElectron(Plain(fK[0]), he); }), z[n]);
      });
   };
   auto epz = [&](Int_t n) -> const hel::Fermion & {
      return Reuse(fEpZ[n], slot(sp, slots[n]), [&] {
         return AfterEmitting(Reuse(fEp, sp, [&] { return IncomingPositron(Plain(fK[1]), hp); }), z[n]);
      });
   };
   const hel::Vector *zp[3] = {&z[0], &z[1], &z[2]};
   // Choosing a for the electron and b for the positron fixes the middle Z: a = 0, b = 2 leaves
   // z[1]. The 3 x 2 = 6 orders need only three electron and three positron lines, which the
   // caches supply again when a number recurs.
   return SixOrders<Double_t>([&](Int_t a, Int_t b) { return LineProducts(emz(a), epz(b), ElectronZCouplings()); },
                              zp);
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass that replaces
// the amplitude, missing channels or a caller collecting the helicity terms
// take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEZZZ::HasOwnSum() const
{
   // The one-pass sum is handed six daughter momenta, so every Z has to decay in a chosen channel.
   // A new setting that changes the amplitude must be handled by that sum or excluded here.
   return IsExactly(*this) && fNoDecay == 0 && f1Ptr && f3Ptr && f5Ptr && !IsRecordingTerms();
}

} // namespace lcme
