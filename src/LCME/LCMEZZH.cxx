/*
 * Computes the polarised cross section of e+e- to two Z bosons and a Higgs, one event at a time.
 * SetMomentumFinal stores the momenta, DeriveKinematics turns them into invariants, angles, masses
 * and beam momenta, and GetMatrixElement2 sums DSigmaDX over helicities or, where HasOwnSum allows
 * it, takes the result of UncheckedSum. A decaying Z needs a chosen channel, or the result is 0.
 * fNoDecay decides how the momentum and helicity arrays are read, and wave functions are cached
 * per event by helicity slot.
 */
#include "LCME/LCMEZZH.h"

#include "LCME/LCMEBatch.h"

#include <iostream>

ClassImp(lcme::LCMEZZH)

namespace lcme {

LCMEZZH::LCMEZZH()
   : LCMEBase(), fZ1DecayMode(0), fZ2DecayMode(0), fZ1ModePtr(nullptr), fZ2ModePtr(nullptr),
     f1Ptr(nullptr), f2Ptr(nullptr), f3Ptr(nullptr), f4Ptr(nullptr), fZ1BosonPtr(NewBoson<GENPDTZBoson>()), fZ2BosonPtr(NewBoson<GENPDTZBoson>()),
     fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0, 0}, fM{0., 0., 0., 0., 0.}, fMass(0.), fQ2ZZH(0.), fQ2Z1(0.),
     fQ2Z2(0.), fQ2ZZ(0.), fQ2H(0.), fCosTheta(0.), fPhi(0.), fCosThetaZ1F(0.), fPhiZ1F(0.), fCosThetaZ2F(0.),
     fPhiZ2F(0.), fCosThetaZ(0.), fPhiZ(0.), fPropagator(kFALSE), fNoDecay(0)
{
}

LCMEZZH::LCMEZZH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMEZZH()
{
   Construct("Init LCMEZZH ", polE, polP);
   SetMass(massHiggs);
}

MIRELTA_LCME_CLASS_IMP(LCMEZZH)
MIRELTA_LCME_OWN_SUM_BATCH(LCMEZZH)

void LCMEZZH::AfterReading()
{
   RestoreMode(fNoDecay, 0, 2, "the undecayed Z bosons");
   // The mode and particle pointers are transient for ROOT, so they are rebuilt from the stored
   // mode numbers after an object is read.
   BindDecayChoices("lcme::LCMEZZH", {Z1Choice(fZ1DecayMode), Z2Choice(fZ2DecayMode)});
}

void LCMEZZH::SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   SelectDecayModes("lcme::LCMEZZH::SetZDecayMode",
                    {Z1Choice(iDecayMode1),
                     Z2Choice(iDecayMode2)});
}

void LCMEZZH::SetZDecayMode(Int_t iDecayMode1)
{
   SelectDecayModes("lcme::LCMEZZH::SetZDecayMode", {Z1Choice(iDecayMode1)});
}

void LCMEZZH::SetNoDecay(Int_t noDecay)
{
   SetMode(fNoDecay, noDecay, 0, 2, "lcme::LCMEZZH::SetNoDecay",
           "a mode (0 both Z decay, 1 Z2 undecayed, 2 neither decays)");
}

// vLortz is read in the layout of the current fNoDecay, so SetNoDecay has to come before this
// call. It must hold 5 momenta in mode 0, 4 in mode 1 and 3 in mode 2, with the Higgs last each
// time.
void LCMEZZH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   if (fNoDecay != 0) {
      KeepEvent(1, IsExactly(*this), [&] {
         Int_t at = 0;
         KeepBoson(fNoDecay == 2, vLortz, at, fLortzZ1, fLortzZ1f1, fLortzZ1f2);
         KeepBoson(kTRUE, vLortz, at, fLortzZ2, fLortzZ2f1, fLortzZ2f2);
         Keep(fLortzH, vLortz[at]);
      });
      return;
   }
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzZ1f1, vLortz[0]);
      Keep(fLortzZ1f2, vLortz[1]);
      Keep(fLortzZ2f1, vLortz[2]);
      Keep(fLortzZ2f2, vLortz[3]);
      Keep(fLortzH, vLortz[4]);
      // Building each Z from its daughters makes fQ2Z1 and fQ2Z2 the pair masses squared of this
      // event, which may lie off the Z pole.
      SetComponents(fLortzZ1, Plain(fLortzZ1f1) + Plain(fLortzZ1f2));
      SetComponents(fLortzZ2, Plain(fLortzZ2f1) + Plain(fLortzZ2f2));
   });
}

void LCMEZZH::DeriveKinematics(Int_t)
{
   DecayVariables(fNoDecay == 2, fLortzZ1, fLortzZ1f1, fLortzZ1f2, fQ2Z1, fCosThetaZ1F, fPhiZ1F);
   DecayVariables(fNoDecay >= 1, fLortzZ2, fLortzZ2f1, fLortzZ2f2, fQ2Z2, fCosThetaZ2F, fPhiZ2F);
   const hel::Momentum zz = Plain(fLortzZ1) + Plain(fLortzZ2);
   RestFrameVariables(Plain(fLortzZ1), Plain(fLortzZ2), fQ2ZZ, fCosThetaZ, fPhiZ);
   RestFrameVariables(Plain(fLortzH), zz, fQ2ZZH, fCosTheta, fPhi);
   fQ2H = fLortzH.Mag2();

   // fP starts with the Higgs although the input array ends with it, so daughters 0 to 3 go to
   // fP[1] to fP[4]. fM follows the order of fP.
   SetComponents(fP[0], Plain(fLortzH));
   // An undecayed Z is in its fermion's place (KeepBoson).
   const TLorentzVector *kept[4] = {&fLortzZ1f1, &fLortzZ1f2, &fLortzZ2f1, &fLortzZ2f2};
   for (Int_t i = 0; i < 4; ++i) SetComponents(fP[i + 1], Plain(*kept[i]));
   for (Int_t i = 0; i < 5; ++i) fM[i] = fP[i].GetMass();
   // Has to follow the frame variables, which set fQ2ZZH.
   SetBeamMomenta(fQ2ZZH, fK);
}

// vHel[0]: electron helicity; vHel[1], vHel[2]: helicities a, b of f1 and
// f3, their antifermions getting -a and -b; unlisted pairs give (-1, -1).
// An undecayed Z takes its own helicity (-1, 0, +1) in its fermion's place.
void LCMEZZH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   const Bool_t undecayed[2] = {fNoDecay == 2, fNoDecay >= 1};
   Bool_t listed = kTRUE;
   // Both values are checked before either is used, because one unlisted value resets both. With
   // two decaying Z bosons, {-1, 0, +1} gives fHelFinal {0, -1, +1, -1, +1}, as 0 is no fermion
   // helicity.
   for (Int_t z = 0; z < 2; ++z)
      listed = listed && (undecayed[z] ? IsVectorHelicity(vHel[z + 1]) : IsFermionHelicity(vHel[z + 1]));
   fHelFinal[0] = 0;
   for (Int_t z = 0; z < 2; ++z) {
      const Int_t h = listed ? vHel[z + 1] : -1;
      if (undecayed[z]) {
         fHelFinal[1 + 2 * z] = h;
         fHelFinal[2 + 2 * z] = 0;
      } else {
         OppositeHelicities(h, fHelFinal + 1 + 2 * z);
      }
   }
}

Bool_t LCMEZZH::HasChannels() const
{
   const char *caller = "lcme::LCMEZZH::GetMatrixElement2";
   if (fNoDecay == 0) return HasDecayChannels({f1Ptr, f3Ptr}, caller, "SetZDecayMode");
   if (fNoDecay == 1) return HasDecayChannels({f1Ptr}, caller, "SetZDecayMode(mode1)");
   return kTRUE;
}

Double_t LCMEZZH::GetMatrixElement2()
{
   if (!HasChannels()) return 0.;
   // Z2 is undecayed in both nonzero modes, so its axis runs over -1, 0 and +1. With two beam
   // combinations this makes 2 x 2 x 3 = 12 terms in mode 1 and 2 x 3 x 3 = 18 in mode 2.
   if (fNoDecay != 0)
      return SumOverHelicities(kAnnihilation, kGroupedByBeams,
                               {fNoDecay == 2 ? kVectorAxis : kFermionAxis, kVectorAxis});
   if (HasOwnSum()) {
      const hel::Momentum p[5] = {Plain(fLortzZ1f1), Plain(fLortzZ1f2), Plain(fLortzZ2f1), Plain(fLortzZ2f2),
                                  Plain(fLortzH)};
      Double_t sigma;
      if (ExactUnchecked(p, {}, [&] { return UncheckedSum(p); }, sigma)) return sigma;
   }
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis, kFermionAxis});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude, the Higgs line shape (which
// reports every call) or a caller collecting the helicity terms take the
// sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEZZH::HasOwnSum() const
{
   // The one-pass sum reads both fermion entries without a null check and expects four daughters,
   // so an unchosen channel or an undecayed Z must be excluded here.
   return IsExactly(*this) && !fPropagator && fNoDecay == 0 && f1Ptr && f3Ptr && !IsRecordingTerms();
}

Double_t LCMEZZH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasChannels()) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMEZZH::DSigmaDX()
{
   UpdateKinematics();
   // These factors do not depend on helicity, so one slot serves the whole event. A velocity that
   // is not positive puts the event outside phase space: the factors stay empty and 0 is returned
   // before any amplitude is computed.
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      const Bool_t z1Decays = fNoDecay < 2, z2Decays = fNoDecay < 1;
      Double_t betaz1f = z1Decays ? Beta(fM[1] * fM[1] / fQ2Z1, fM[2] * fM[2] / fQ2Z1) : 1.;
      if (betaz1f <= 0.) return {};
      Double_t betaz2f = z2Decays ? Beta(fM[3] * fM[3] / fQ2Z2, fM[4] * fM[4] / fQ2Z2) : 1.;
      if (betaz2f <= 0.) return {};
      Double_t betaz = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
      if (betaz <= 0.) return {};
      Double_t betah = Beta(fQ2H / fQ2ZZH, fQ2ZZ / fQ2ZZH);
      if (betah <= 0.) return {};
      // The argument counts two-body splittings: H + ZZ, Z1 + Z2 and two Z decays make 4, and each
      // undecayed Z removes one. Its velocity and colour are set to 1 so that the products stay
      // unchanged.
      static const Double_t kFact[3] = {PhaseSpaceFactor(4), PhaseSpaceFactor(3), PhaseSpaceFactor(2)};
      const Double_t color = (z1Decays ? f1Ptr->GetColor() : 1.) * (z2Decays ? f3Ptr->GetColor() : 1.);
      return {kTRUE, fQ2ZZH, BeamVelocity(fQ2ZZH), kFact[fNoDecay] * betah * betaz * betaz1f * betaz2f, color};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   // The line shape is taken at the mass squared of the event's Higgs, not at the mass given to
   // the constructor.
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   Double_t amp2 = Modulus2(amp) * k.fColor;
   return CrossSection(0.5, k.fS, k.fBetaE, amp2, k.fDPhase); // identical Z bosons
}

Complex_t LCMEZZH::FullAmplitude()
{
   UpdateKinematics();
   const Double_t gamz = fZ1BosonPtr->GetWidth();
   const Int_t hp = fHelInitial[1];
   const Int_t *h = fHelFinal;
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
   const Bool_t z1Decays = fNoDecay < 2, z2Decays = fNoDecay < 1;
   const Int_t slot1 = z1Decays ? PairSlot(h[1], h[2]) : VectorSlot(h[1]);
   const Int_t slot2 = z2Decays ? PairSlot(h[3], h[4]) : VectorSlot(h[3]);
   const hel::Vector &z1 = Reuse(fZ1, slot1, [&] {
      if (!z1Decays) return hel::ExternalVector(Plain(fP[1]), fM[1], h[1], +1);
      return PairCurrent(OutgoingAntiFermion(Plain(fP[2]), fM[2], h[2]), OutgoingFermion(Plain(fP[1]), fM[1], h[1]),
                         ZCouplings(f1Ptr), MassZ(), gamz);
   });
   const hel::Vector &z2 = Reuse(fZ2, slot2, [&] {
      if (!z2Decays) return hel::ExternalVector(Plain(fP[3]), fM[3], h[3], +1);
      return PairCurrent(OutgoingAntiFermion(Plain(fP[4]), fM[4], h[4]), OutgoingFermion(Plain(fP[3]), fM[3], h[3]),
                         ZCouplings(f3Ptr), MassZ(), gamz);
   });
   return AmpEEtoZZH(ep, z1, z2, OutgoingScalar(Plain(fP[0])), slot1, slot2);
}

// Z-pair production by electron exchange with the Higgs radiated off one Z:
// z1star and z2star are the Z bosons before they radiate it.
Complex_t LCMEZZH::AmpEEtoZZH(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2,
                              const hel::Scalar &hs, Int_t slot1, Int_t slot2)
{
   const ChiralCouplings ge = ElectronZCouplings();
   const Double_t gamz = fZ1BosonPtr->GetWidth();
   const Double_t gzzh = Gz() * MassZ();
   // The Higgs carries no helicity, so the Z before radiating it can use the slot of the Z after
   // it.
   const hel::Vector &z2star = Reuse(fZ2Star, slot2, [&] { return hel::VectorScalarCurrent(z2, hs, gzzh, MassZ(), gamz); });
   const hel::Vector &z1star = Reuse(fZ1Star, slot1, [&] { return hel::VectorScalarCurrent(z1, hs, gzzh, MassZ(), gamz); });
   const Int_t he = fHelInitial[0], se = FermionSlot(he);
   // The electron after emitting x (cache k, slot s of x), with the positron.
   auto line = [&](Int_t k, const hel::Vector &x, Int_t s) {
      // The key maps electron slot 0 or 1 and Z slot 0 to 3 onto the 8 entries of fEmX[k]: se = 1,
      // s = 2 gives 6. A negative slot is passed on as -1, since se = 1, s = -1 would otherwise
      // give 3, the key of another combination.
      const hel::Fermion &emx = Reuse(fEmX[k], se < 0 || s < 0 ? -1 : 4 * se + s, [&] {
         return ElectronAfter(Reuse(fEm, se, [&] { return IncomingElectron(Plain(fK[0]), he); }), x, ge, kM_e);
      });
      return LineProducts(emx, ep, ge);
   };
   // The order must match Diagrams, which closes these four lines with z2star, z1star, z2 and z1,
   // so that each diagram contains the Higgs exactly once.
   return Diagrams(line(0, z1, slot1), line(1, z2, slot2), line(2, z1star, slot1), line(3, z2star, slot2), z1, z2,
                   z1star, z2star);
}

// Each electron line closed by the positron emitting the other boson.

} // namespace lcme
