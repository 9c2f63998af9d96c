/*
 * Evaluates the production of three decaying Z bosons for one helicity combination. DSigmaDX
 * leaves with zero as soon as a velocity factor is not positive, then sets the beams and combines
 * the squared amplitude with colour and phase space. FullAmplitude makes one current per fermion
 * pair, and AmpEEtoZZZ attaches the three currents to the electron line in every order.
 */
#include "reference/LCMEZZZ.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEZZZ::DSigmaDX()
{
   Double_t betaz1f = Beta(fM[0] * fM[0] / fQ2Z1, fM[1] * fM[1] / fQ2Z1);
   if (betaz1f <= 0.) return 0.;
   Double_t betaz2f = Beta(fM[2] * fM[2] / fQ2Z2, fM[3] * fM[3] / fQ2Z2);
   if (betaz2f <= 0.) return 0.;
   Double_t betaz1 = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
   if (betaz1 <= 0.) return 0.;
   Double_t betazf = Beta(fM[4] * fM[4] / fQ2Z, fM[5] * fM[5] / fQ2Z);
   if (betazf <= 0.) return 0.;
   // The tree first splits into a Z pair and a single Z, and the pair then splits again. With
   // three Z decays that is five splits, matching PhaseSpaceFactor(5) and the five factors in
   // dPhase.
   Double_t betazz = Beta(fQ2ZZ / fQ2ZZZ, fQ2Z / fQ2ZZZ);
   if (betazz <= 0.) return 0.;
   Double_t s = fQ2ZZZ;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor() * f5Ptr->GetColor();
   Double_t amp2 = Modulus2(FullAmplitude()) * color;

   static const Double_t kFact = PhaseSpaceFactor(5);
   Double_t dPhase = kFact * betazz * betaz1 * betaz1f * betaz2f * betazf;
   return CrossSection(1. / 6., s, betae, amp2, dPhase); // three identical Z bosons
}

Complex_t LCMEZZZ::FullAmplitude()
{
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   // The order here must follow the pairs in fP: entry n supplies the couplings for slots 2n and
   // 2n + 1, so n = 2 joins f5Ptr with slots 4 and 5.
   const GENPDTEntry *fermions[3] = {f1Ptr, f3Ptr, f5Ptr};
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELVector z[3];
   for (Int_t n = 0; n < 3; ++n) {
      HELFermion f  = HelOutgoingFermion(fP[2 * n], fM[2 * n], fHelFinal[2 * n]);
      HELFermion fb = HelOutgoingAntiFermion(fP[2 * n + 1], fM[2 * n + 1], fHelFinal[2 * n + 1]);
      z[n] = HelPairCurrent(fb, f, ZCouplings(fermions[n]), mz, gamz);
   }
   return AmpEEtoZZZ(em, ep, z[0], z[1], z[2]);
}

// One Z on the electron, one on the positron and one at the middle vertex,
// in all six orders.
Complex_t LCMEZZZ::AmpEEtoZZZ(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2,
                              const HELVector &zf)
{
   const ChiralCouplings g = ElectronZCouplings();
   const Double_t me = kMass[0][1][0];
   const Double_t game = 0.;
   // Attaching each Z once to either end gives six partial lines. Each of them serves two
   // diagrams, so none has to be built twice.
   HELFermion emz1(em, z1, g.fL, g.fR, me, game), emz2(em, z2, g.fL, g.fR, me, game), emzf(em, zf, g.fL, g.fR, me, game);
   HELFermion epz1(ep, z1, g.fL, g.fR, me, game), epz2(ep, z2, g.fL, g.fR, me, game), epzf(ep, zf, g.fL, g.fR, me, game);
   // The vertex closes the line with whichever Z is on neither end. Every term must name z1, z2
   // and zf once each; a repeated one would count a boson twice and lose another.
   HELVertex amp01(emz1, epz2, zf, g.fL, g.fR);
   HELVertex amp02(emz1, epzf, z2, g.fL, g.fR);
   HELVertex amp03(emz2, epz1, zf, g.fL, g.fR);
   HELVertex amp04(emz2, epzf, z1, g.fL, g.fR);
   HELVertex amp05(emzf, epz1, z2, g.fL, g.fR);
   HELVertex amp06(emzf, epz2, z1, g.fL, g.fR);
   return ((((amp01 + amp02) + amp03) + amp04) + amp05) + amp06;
}

} // namespace mirelta_reference
