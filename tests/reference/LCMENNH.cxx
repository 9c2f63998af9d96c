/*
 * Evaluates e+e- to two neutrinos and a Higgs through W fusion. DSigmaDX loads the event into fP,
 * fM and fK, and the amplitude methods read it from there, so the loading must come first. The
 * squared amplitude is then combined with the beam and phase-space factors.
 */
#include "reference/LCMENNH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMENNH::DSigmaDX()
{
   fP[0] = fLortzH;
   fM[0] = fP[0].GetMass();
   fP[1] = fLortzN1;
   fP[2] = fLortzN2;
   fM[1] = fM[2] = 0.;

   // Massless neutrinos leave the pair split without a velocity suppression, hence the constant 1.
   Double_t betaf = 1.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2NNH, fQ2NN / fQ2NNH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2NNH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, Modulus2(amp), dPhase);
}

Complex_t LCMENNH::FullAmplitude()
{
   HELFermion em  = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   HELFermion ne  = HelOutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELFermion neb = HelOutgoingAntiFermion(fP[2], fM[2], fHelFinal[2]);
   return AmpEEtoNNH(em, ep, ne, neb, hs);
}

Complex_t LCMENNH::AmpEEtoNNH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne,
                              const HELFermion &neb, const HELScalar &hs)
{
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass();
   const Double_t gamw = fWBosonPtr->GetWidth();
   const Double_t gwwh = kGw * mw;
   HELVector w1 = HelPairCurrent(em, ne, gw, mw, gamw);
   // The antineutrino is in the incoming-fermion place and the positron in the outgoing one,
   // following fermion flow.
   HELVector w2 = HelPairCurrent(neb, ep, gw, mw, gamw);
   return HELVertex(w1, w2, hs, gwwh);
}

} // namespace mirelta_reference
