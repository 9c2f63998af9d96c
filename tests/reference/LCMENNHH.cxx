/*
 * Evaluates e+e- to two neutrinos and two Higgs bosons. DSigmaDX takes the kinematics as a
 * neutrino pair recoiling against a Higgs pair, fills fP, fM and fK, and gets the amplitude from
 * FullAmplitude. AmpEEtoNNHH builds one W current per beam and reuses both in every diagram.
 */
#include "reference/LCMENNHH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMENNHH::DSigmaDX()
{
   fP[2] = fLortzH1;
   fM[2] = fP[2].GetMass();
   fP[3] = fLortzH2;
   fM[3] = fP[3].GetMass();
   Double_t betah = Beta(fM[2] * fM[2] / fQ2HH, fM[3] * fM[3] / fQ2HH);
   if (betah <= 0.) return 0.;
   fP[0] = fLortzN1;
   fP[1] = fLortzN2;
   fM[0] = fM[1] = 0.;
   Double_t betaf = 1.;
   Double_t betax = Beta(fQ2NN / fQ2NNHH, fQ2HH / fQ2NNHH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2NNHH;
   Double_t betae = BeamVelocity(s);
   // FullAmplitude builds the beam spinors from fK, so this must precede it.
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      Complex_t p2 = GetHiggsPropagator(fM[3] * fM[3]);
      Complex_t p1 = GetHiggsPropagator(fM[2] * fM[2]);
      amp = amp * (p1 * p2);
   }

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betax * betaf * betah;
   return CrossSection(0.5, s, betae, Modulus2(amp), dPhase); // identical Higgs bosons
}

Complex_t LCMENNHH::FullAmplitude()
{
   HELFermion em  = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  h1(fP[2], +1);
   HELScalar  h2(fP[3], +1);
   HELFermion ne  = HelOutgoingFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion neb = HelOutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
   return AmpEEtoNNHH(em, ep, ne, neb, h1, h2);
}

Complex_t LCMENNHH::AmpEEtoNNHH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne,
                                const HELFermion &neb, const HELScalar &h1, const HELScalar &h2)
{
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass();
   const Double_t gamw = fWBosonPtr->GetWidth();
   const Double_t mh = fMass;
   const Double_t gamh = 0.;
   const Double_t gwwh = kGw * mw;
   const Double_t gwwhh = kGw * kGw / 2.;
   const Double_t v = 2. * mw / kGw;
   // With mw 80, kGw 0.65 and mh 125, v is about 246 and ghhh about -190.
   const Double_t ghhh = ((-3. * mh) * mh) / v;

   HELVector w1 = HelPairCurrent(em, ne, gw, mw, gamw);
   HELVector w2 = HelPairCurrent(neb, ep, gw, mw, gamw);
   // Triple-Higgs diagram.
   HELScalar hh(h1, h2, ghhh, mh, gamh);
   // Two Higgs bosons of mass mh have a pair mass of at least 2 mh, so the zero-width hh stays
   // above its pole.
   HELVertex amp1(w1, w2, hh, gwwh);
   // W W H H contact term.
   HELVertex amp2(w1, w2, h1, h2, gwwhh);
   // W exchange between the two Higgs emissions, both orders.
   HELVector w1h1(w1, h1, gwwh, mw, gamw);
   Complex_t amp3 = HELVertex(w1h1, w2, h2, gwwh);
   HELVector w1h2(w1, h2, gwwh, mw, gamw);
   // Adding the swapped order keeps the sum symmetric under exchange of h1 and h2, as identical
   // bosons require.
   amp3 = amp3 + HELVertex(w1h2, w2, h1, gwwh);
   return (amp1 + amp2) + amp3;
}

} // namespace mirelta_reference
