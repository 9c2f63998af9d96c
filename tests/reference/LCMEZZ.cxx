/*
 * Evaluates the production of a Z pair for one helicity combination, with none, one or both of the
 * bosons decaying to fermions. DSigmaDX turns the stored invariant masses into velocity factors,
 * gives up with zero when one is not positive, and only then asks FullAmplitude for the complex
 * amplitude, which it squares and weights. FullAmplitude reads the beam and final-state slots,
 * whose meaning shifts with fNoDecay, and passes two Z wave functions to AmpEEtoZZ. Both methods
 * must therefore read fNoDecay the same way.
 */
#include "reference/LCMEZZ.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEZZ::DSigmaDX()
{
   Double_t betaz1f = 1.;
   // At fNoDecay 2 slots 0 and 1 hold the Z bosons themselves, not daughters of the first one, so
   // this factor stays 1.
   if (fNoDecay != 2) {
      betaz1f = Beta(fM[0] * fM[0] / fQ2Z1, fM[1] * fM[1] / fQ2Z1);
      if (betaz1f <= 0.) return 0.;
   }
   Double_t betaz2f = 1.;
   if (fNoDecay == 0) {
      betaz2f = Beta(fM[2] * fM[2] / fQ2Z2, fM[3] * fM[3] / fQ2Z2);
      if (betaz2f <= 0.) return 0.;
   }
   Double_t betaz = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
   if (betaz <= 0.) return 0.;
   Double_t s = fQ2ZZ;
   Double_t betae = BeamVelocity(s);

   Double_t color = 1.;
   if (fNoDecay == 1)
      color = f1Ptr->GetColor();
   else if (fNoDecay <= 0)
      color = f1Ptr->GetColor() * f3Ptr->GetColor();

   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      // A decayed Z already received its mass and width in HelPairCurrent. Only undecayed ones
      // take a factor here: the second Z at fNoDecay 1, both at 2.
      if (fNoDecay > 0) amp = amp * GetBosonPropagator(fQ2Z2, kM_z, fZ2Width);
      if (fNoDecay > 1) amp = amp * GetBosonPropagator(fQ2Z1, kM_z, fZ1Width);
   }
   Double_t amp2 = Modulus2(amp) * color;

   // One phase-space constant per number of two-body splits.
   static const Double_t kFact[3] = {PhaseSpaceFactor(1), PhaseSpaceFactor(2), PhaseSpaceFactor(3)};
   // The pair itself is one split and each decaying Z adds another, so fNoDecay 2, 1 and 0 give 1,
   // 2 and 3; kFact is indexed one lower.
   Int_t nbr = fNoDecay > 1 ? 1 : (fNoDecay == 1 ? 2 : 3);
   Double_t dPhase = kFact[nbr - 1] * betaz * betaz1f * betaz2f;
   return CrossSection(0.5, s, betae, amp2, dPhase); // identical Z bosons
}

Complex_t LCMEZZ::FullAmplitude()
{
   Double_t mz = fZ1BosonPtr->GetMass();
   Double_t gamz = fZ1BosonPtr->GetWidth();
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   if (fNoDecay == 0) {
      HELFermion f1  = HelOutgoingFermion(fP[0], fM[0], fHelFinal[0]);
      HELFermion f1b = HelOutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
      // The antifermion comes first because HelPairCurrent takes the line flowing into the vertex
      // before the one flowing out.
      HELVector  z1  = HelPairCurrent(f1b, f1, ZCouplings(f1Ptr), mz, gamz);
      HELFermion f2  = HelOutgoingFermion(fP[2], fM[2], fHelFinal[2]);
      HELFermion f2b = HelOutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
      HELVector  z2  = HelPairCurrent(f2b, f2, ZCouplings(f3Ptr), mz, gamz);
      return AmpEEtoZZ(em, ep, z1, z2);
   }
   if (fNoDecay == 1) {
      HELFermion f1  = HelOutgoingFermion(fP[0], fM[0], fHelFinal[0]);
      HELFermion f1b = HelOutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
      HELVector  z1  = HelPairCurrent(f1b, f1, ZCouplings(f1Ptr), mz, gamz);
      HELVector  z2(fP[2], fM[2], fHelFinal[2], +1);
      return AmpEEtoZZ(em, ep, z1, z2);
   }
   if (fNoDecay == 2) {
      HELVector z1(fP[0], fM[0], fHelFinal[0], +1);
      HELVector z2(fP[1], fM[1], fHelFinal[1], +1);
      return AmpEEtoZZ(em, ep, z1, z2);
   }
   return Complex_t(0., 0.);
}

// The two electron-exchange diagrams; the exchange of the two Z bosons is
// the second of them.
Complex_t LCMEZZ::AmpEEtoZZ(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2)
{
   const ChiralCouplings ge = ElectronZCouplings();
   const Double_t me = kMass[0][1][0];
   // The third argument couples to the electron first and the fourth closes the line on the
   // positron. Both orders are summed before squaring, so they interfere.
   Complex_t amp01 = HelTwoBosonLine(em, ep, z1, z2, ge, me);
   Complex_t amp02 = HelTwoBosonLine(em, ep, z2, z1, ge, me);
   return amp01 + amp02;
}

} // namespace mirelta_reference
